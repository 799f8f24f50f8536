"""qim-sheet serve in a real browser (headless Chromium through Selenium) on the
demonstration's document: selecting, the panel, a rename and a refused one,
dragging a title, its viewport and a frame, undo and redo, two tabs, saving,
and the file read back by list, params and render; then what the server
refuses: requests without the token, from another origin or host, bad bodies,
unknown ids, huge bodies and a client that stops half-way.

usage: EditorBrowserTest.py --qim-sheet <program> --work <empty folder> [--screenshot <png>]
"""
import argparse
import concurrent.futures
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request
from urllib.parse import urlsplit

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED: " + what, file=sys.stderr)
    return condition


class Api:
    """The server's JSON API as a non-browser client sees it."""

    def __init__(self, base, token):
        self.base = base
        self.token = token

    def call(self, method, path, body=None, headers=None, raw=None):
        data = raw if raw is not None else (json.dumps(body).encode() if body is not None else b"")
        request = urllib.request.Request(self.base + path, data=data if method == "POST" else None, method=method)
        request.add_header("Content-Type", "application/json")
        for name, value in (headers if headers is not None else {"X-Qim-Token": self.token}).items():
            request.add_header(name, value)
        try:
            with urllib.request.urlopen(request, timeout=30) as response:
                return response.status, json.loads(response.read() or b"{}")
        except urllib.error.HTTPError as error:
            text = error.read()
            try:
                return error.code, json.loads(text)
            except ValueError:
                return error.code, {"raw": text.decode(errors="replace")}

    def get(self, path):
        status, body = self.call("GET", path)
        assert status == 200, (path, status, body)
        return body

    def post(self, path, body=None):
        return self.call("POST", path, body if body is not None else {})

    def elements(self, sheet):
        return {e["id"]: e for e in self.get("/api/sheets/%d" % sheet)["elements"]}


def run(program, *arguments, cwd):
    done = subprocess.run([program, *arguments], cwd=cwd, capture_output=True, text=True, timeout=120)
    if done.returncode != 0:
        raise SystemExit("%s %s failed: %s%s" % (program, " ".join(arguments), done.stdout, done.stderr))
    return done.stdout


def demo_ids(output):
    """The first sheet's first viewport and title and its frame, as the demonstration reports them."""
    viewport = re.search(r"viewport element (\d+) code 1: 一层平面图 1:100, title element (\d+)", output)
    frame = re.search(r"frame element (\d+): number 1/3", output)
    if not viewport or not frame:
        raise SystemExit("the demonstration does not report its first viewport, title and frame:\n" + output)
    return int(viewport.group(1)), int(viewport.group(2)), int(frame.group(1))


def command_line_checks(program, work):
    """Wrong command lines exit 2 with the usage, a document or port that cannot be had exits 1."""
    taken = socket.socket()
    taken.bind(("127.0.0.1", 0))
    taken.listen(1)
    port = str(taken.getsockname()[1])
    cases = [
        ((), 2, "usage: qim-sheet serve"),
        (("demo.qimdoc", "--port"), 2, "usage: qim-sheet serve"),
        (("demo.qimdoc", "--port", "70000"), 2, "usage: qim-sheet serve"),
        (("demo.qimdoc", "--port", "-1"), 2, "usage: qim-sheet serve"),
        (("demo.qimdoc", "other.qimdoc"), 2, "usage: qim-sheet serve"),
        (("missing.qimdoc",), 1, "missing.qimdoc"),
        (("demo.qimdoc", "--port", port), 1, "cannot listen on 127.0.0.1:" + port),
    ]
    for arguments, code, message in cases:
        done = subprocess.run([program, "serve", *arguments], cwd=work, capture_output=True, text=True, timeout=30)
        check(done.returncode == code and message in done.stderr and done.stdout == "",
              "serve %s: exit %d, stderr %r" % (" ".join(arguments), done.returncode, done.stderr))
    taken.close()


def start_server(program, work):
    server = subprocess.Popen([program, "serve", "demo.qimdoc", "--port", "0"], cwd=work, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True)
    line = server.stdout.readline()
    match = re.search(r"(http://127\.0\.0\.1:(\d+))/\?token=([0-9a-f]{32})", line)
    if not match:
        server.kill()
        raise SystemExit("qim-sheet serve printed no address with a token: %r %s" % (line, server.stderr.read()))
    return server, match.group(0), match.group(1), match.group(3)


def browser(work):
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    for flag in ("--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--window-size=1500,900",
                 "--user-data-dir=" + tempfile.mkdtemp(prefix="chromium-", dir=work)):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    service = Service(executable_path=shutil.which("chromedriver") or "/usr/bin/chromedriver")
    return webdriver.Chrome(service=service, options=options)


def wait_for(driver, condition, what, timeout=30):
    try:
        return WebDriverWait(driver, timeout).until(lambda d: condition())
    except Exception:  # the wait's own timeout
        check(False, "timed out waiting for " + what)
        return None


def synced(driver, api, what):
    """Waits until the page shows the document's current version and is done redrawing."""
    version = str(api.get("/api/state")["version"])
    wait_for(driver, lambda: driver.execute_script(
        "return !document.body.dataset.busy && document.body.dataset.shownVersion === arguments[0];", version),
        "the page showing " + what)


def sheet_svg(driver):
    # Read in one script: a redraw between finding the element and reading it would leave it stale.
    return driver.execute_script("const s = document.querySelector('#sheet svg'); return s ? s.outerHTML : '';")


def mm_per_pixel(driver):
    return driver.execute_script(
        "const s = document.querySelector('#sheet svg'); return s.viewBox.baseVal.width / s.getBoundingClientRect().width;")


def hit(driver, element_id):
    return driver.find_element(By.CSS_SELECTOR, '.hit[data-id="%d"]' % element_id)


def select(driver, element_id):
    def selected():
        return driver.execute_script(
            "const h = document.querySelector('#panel h2');"
            "return !!document.querySelector('#outline') && !!h && h.textContent.endsWith(arguments[0]);",
            " %d" % element_id)
    # A redraw that replaces the sheet between finding the element and the click
    # loses the click: click again, a few times, before calling it a fault.
    for _ in range(3):
        try:
            hit(driver, element_id).click()
            WebDriverWait(driver, 10).until(lambda d: selected())
            return
        except Exception:  # stale element or the wait's own timeout
            pass
    wait_for(driver, selected, "element %d selected" % element_id)


def drag(driver, api, element_id, dx_px, dy_px):
    """Drags the element by whole screen pixels; answers the displacement in sheet millimetres the page sent."""
    version = api.get("/api/state")["version"]
    scale = mm_per_pixel(driver)
    ActionChains(driver).click_and_hold(hit(driver, element_id)).move_by_offset(dx_px // 2, dy_px // 2) \
        .move_by_offset(dx_px - dx_px // 2, dy_px - dy_px // 2).release().perform()
    wait_for(driver, lambda: api.get("/api/state")["version"] > version, "the drag of element %d" % element_id)
    synced(driver, api, "the drag of element %d" % element_id)
    return dx_px * scale, -dy_px * scale


def field(driver, name):
    return driver.find_element(By.CSS_SELECTOR, '#panel input[data-name="%s"]' % name)


def enter(driver, name, value):
    box = field(driver, name)
    box.send_keys(Keys.CONTROL, "a")
    box.send_keys(Keys.DELETE)
    box.send_keys(value, Keys.ENTER)


def edit(driver, api, name, value):
    """An accepted edit in the panel, waited for until the page shows it."""
    version = api.get("/api/state")["version"]
    enter(driver, name, value)
    wait_for(driver, lambda: api.get("/api/state")["version"] > version, "the edit of " + name)
    synced(driver, api, "the edit of " + name)


def box_width(driver, element_id):
    return driver.execute_script(
        "return document.querySelector('#sheet g[data-element=\"%d\"]').getBBox().width;" % element_id)


def close(a, b, tolerance=1e-6):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def browser_checks(driver, api, url, viewport, title, frame, work, screenshot):
    driver.get(url)
    wait_for(driver, lambda: driver.find_elements(By.CSS_SELECTOR, "#tabs button.tab"), "the sheet tabs")
    synced(driver, api, "the document")
    tabs = [t.text for t in driver.find_elements(By.CSS_SELECTOR, "#tabs button.tab")]
    check(tabs == ["建施-01", "建施-02", "建施-03"], "the tabs are the three sheets: %s" % tabs)
    check("token" not in driver.current_url, "the token is taken out of the address bar")
    sheet = api.get("/api/sheets")["sheets"][0]["id"]

    # Selecting a title shows its panel: the name editable, the ratio greyed.
    wait_for(driver, lambda: driver.find_elements(By.CSS_SELECTOR, '.hit[data-id="%d"]' % title), "the title's target")
    select(driver, title)
    check(field(driver, "标题名称").get_attribute("value") == "一层平面图", "the panel shows the title's name")
    check(not field(driver, "比例").is_enabled() and field(driver, "比例").get_attribute("value") == "1:100",
          "the ratio is shown read-only")
    check(driver.find_elements(By.CSS_SELECTOR, "#grip"), "the selected title shows its grip handle")
    groups = [h.text for h in driver.find_elements(By.CSS_SELECTOR, "#panel h3")]
    check(groups == ["标题内容", "标题定位"], "the panel groups the title's parameters: %s" % groups)

    # A longer name: the sheet shows it and the title's box grows.
    width_before = box_width(driver, title)
    box_before = api.elements(sheet)[title]["box"]
    edit(driver, api, "标题名称", "一层平面布置图")
    wait_for(driver, lambda: "一层平面布置图" in sheet_svg(driver), "the renamed title drawn")
    check(box_width(driver, title) > width_before, "the drawn title grows with its name")
    box_after = api.elements(sheet)[title]["box"]
    check(box_after[2] - box_after[0] > box_before[2] - box_before[0], "the title's box grows with its name")

    # The empty name is refused beside the field and changes nothing.
    version = api.get("/api/state")["version"]
    enter(driver, "标题名称", "")
    message = wait_for(driver, lambda: driver.find_element(By.CSS_SELECTOR, "#panel .message").text,
                       "the refusal's message")
    check(message and "validator" in message, "the refusal names the validator: %r" % message)
    check(api.get("/api/state")["version"] == version, "a refused edit changes nothing")
    check("一层平面布置图" in sheet_svg(driver), "the name stays after the refusal")

    # A title dragged by 20 mm keeps its offset when its viewport moves.
    scale = mm_per_pixel(driver)
    before = api.elements(sheet)
    dx, dy = drag(driver, api, title, round(20 / scale), 0)
    moved = api.elements(sheet)
    check(abs(dx - 20) < scale, "the drag is 20 mm within a pixel: %.3f" % dx)
    check(close([moved[title]["box"][0], moved[title]["box"][1]],
                [before[title]["box"][0] + dx, before[title]["box"][1] + dy], 1e-3),
          "the title moved by the drag: %s -> %s" % (before[title]["box"], moved[title]["box"]))

    def offset(elements):
        return [elements[title]["box"][0] - elements[viewport]["box"][0],
                elements[title]["box"][1] - elements[viewport]["box"][1]]

    select(driver, viewport)
    check(field(driver, "视口编号").is_enabled(), "the viewport's panel shows its code")
    vdx, vdy = drag(driver, api, viewport, -40, 30)
    after = api.elements(sheet)
    check(close(after[viewport]["box"][:2], [moved[viewport]["box"][0] + vdx, moved[viewport]["box"][1] + vdy], 1e-3),
          "the viewport moved by the drag")
    check(close(offset(after), offset(moved), 1e-6), "the title keeps its offset from the moved viewport: %s %s" %
          (offset(moved), offset(after)))

    # A frame drags every viewport of its sheet along.
    select(driver, frame)
    fdx, fdy = drag(driver, api, frame, 25, -15)
    framed = api.elements(sheet)
    for element in (e for e in framed.values() if e["kind"] in ("viewport", "title")):
        was = after[element["id"]]["box"]
        check(close(element["box"][:2], [was[0] + fdx, was[1] + fdy], 1e-3),
              "element %d follows the frame: %s -> %s" % (element["id"], was, element["box"]))

    # Undo takes the frame's move back, redo makes it again.
    driver.find_element(By.ID, "undo").click()
    wait_for(driver, lambda: close(api.elements(sheet)[viewport]["box"], after[viewport]["box"], 1e-6),
             "undo of the frame's move")
    synced(driver, api, "the undo")
    driver.find_element(By.ID, "redo").click()
    wait_for(driver, lambda: close(api.elements(sheet)[viewport]["box"], framed[viewport]["box"], 1e-6),
             "redo of the frame's move")
    synced(driver, api, "the redo")

    # The frame's name is the sheet's: the tab follows.
    edit(driver, api, "图纸名称", "建施-01改")
    wait_for(driver, lambda: driver.find_element(By.CSS_SELECTOR, "#tabs button.current").text == "建施-01改",
             "the renamed sheet's tab")

    # A second tab sees the first one's edit.
    first = driver.current_window_handle
    driver.switch_to.new_window("tab")
    driver.get(url)
    wait_for(driver, lambda: "一层平面布置图" in sheet_svg(driver), "the second tab's sheet")
    second = driver.current_window_handle
    driver.switch_to.window(first)
    select(driver, title)
    edit(driver, api, "标题名称", "一层平面图（改）")
    driver.switch_to.window(second)
    wait_for(driver, lambda: "一层平面图（改）" in sheet_svg(driver), "the second tab following the first")
    driver.close()
    driver.switch_to.window(first)

    select(driver, title)
    driver.save_screenshot(screenshot)
    driver.find_element(By.ID, "save").click()
    wait_for(driver, lambda: driver.find_element(By.ID, "status").text == "saved", "the save")
    check(not api.get("/api/state")["dirty"], "saved: nothing left unsaved")

    errors = [entry for entry in driver.get_log("browser") if entry["level"] == "SEVERE"]
    # The refused rename answers 409, which the browser logs as a failed resource: expected, nothing else is.
    unexpected = [e for e in errors if not ("/edit" in e["message"] and "409" in e["message"])]
    check(not unexpected, "the page's console has no errors: %s" % unexpected)
    return sheet, sheet_svg(driver)


def concurrent_moves(api, sheet, title):
    """Edits at once are applied one after the other: twenty moves of 1 mm make 20 mm."""
    before = api.elements(sheet)[title]["box"]
    with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
        answers = list(pool.map(lambda _: api.post("/api/elements/%d/move" % title, {"dx": 1, "dy": 0})[0], range(20)))
    after = api.elements(sheet)[title]["box"]
    check(answers == [200] * 20, "every concurrent move answered: %s" % answers)
    check(abs(after[0] - before[0] - 20) < 1e-6, "no concurrent move was lost: %s -> %s" % (before, after))
    for _ in range(20):
        api.post("/api/undo")
    check(close(api.elements(sheet)[title]["box"], before), "undone one by one")


def raw_exchange(base, data, timeout=15):
    """Sends bytes, then waits for the answer or the close; answers what came back and how long it took."""
    parts = urlsplit(base)
    start = time.monotonic()
    with socket.create_connection((parts.hostname, parts.port), timeout=timeout) as connection:
        connection.sendall(data)
        received = b""
        try:
            while True:
                chunk = connection.recv(4096)
                if not chunk:
                    break
                received += chunk
        except socket.timeout:
            received += b"<no close>"
    return received, time.monotonic() - start


def safety_checks(api, base, title):
    """What the server refuses; none of it changes the document."""
    state = api.get("/api/state")
    edit = "/api/elements/%d/edit" % title
    origin = {"X-Qim-Token": api.token, "Origin": "http://evil.example"}
    cases = [
        ("edit without the token", "POST", edit, {"parameter": 1, "value": "x"}, {}, None, 403),
        ("edit with a wrong token", "POST", edit, {"parameter": 1, "value": "x"}, {"X-Qim-Token": "0" * 32}, None, 403),
        ("reading without the token", "GET", "/api/sheets", None, {}, None, 403),
        ("edit from another origin", "POST", edit, {"parameter": 1, "value": "x"}, origin, None, 403),
        ("a foreign Host (DNS rebinding)", "GET", "/api/state", None,
         {"X-Qim-Token": api.token, "Host": "evil.example"}, None, 403),
        ("bad JSON", "POST", edit, None, None, b"{\"parameter\": ", 400),
        ("JSON that is no object", "POST", edit, None, None, b"[1, 2]", 400),
        ("an edit without value", "POST", edit, {"parameter": 1}, None, None, 400),
        ("invalid UTF-8", "POST", edit, None, None, b"{\"parameter\": 1, \"value\": \"\xff\xfe\"}", 400),
        ("an unknown element", "POST", "/api/elements/987654/edit", {"parameter": 1, "value": "x"}, None, None, 404),
        ("an unknown parameter", "POST", edit, {"parameter": 987654, "value": "x"}, None, None, 404),
        ("a huge element id", "GET", "/api/elements/99999999999999999999999/panel", None, None, None, 404),
        ("a move of something that is no title, viewport or frame", "POST", "/api/elements/7/move",
         {"dx": 1, "dy": 0}, None, None, 409),
        ("a move too far", "POST", "/api/elements/%d/move" % title, {"dx": 1e12, "dy": 0}, None, None, 400),
        ("a move given as text", "POST", "/api/elements/%d/move" % title, {"dx": "1", "dy": 0}, None, None, 400),
        ("a body of 1 MB", "POST", edit, None, None, b"{\"value\": \"" + b"x" * (1 << 20) + b"\"}", 413),
        ("the document by name", "GET", "/demo.qimdoc", None, None, None, 404),
        ("a path out of the page", "GET", "/../demo.qimdoc", None, None, None, 404),
        ("another method", "DELETE", "/api/state", None, None, None, 404),
    ]
    for what, method, path, body, headers, raw, expected in cases:
        status, answer = api.call(method, path, body, headers, raw)
        check(status == expected, "%s: HTTP %d, expected %d (%s)" % (what, status, expected, answer))
    # The ratio is read-only: refused with a reason.
    ratio = next(p for p in api.get("/api/elements/%d/panel" % title)["parameters"] if p["readOnly"])
    status, answer = api.post(edit, {"parameter": ratio["id"], "value": "1:1"})
    check(status == 409 and "read-only" in answer.get("error", ""), "a read-only parameter: %s %s" % (status, answer))

    # A client that stops half-way is dropped after the read timeout and changes nothing.
    host = urlsplit(base).netloc
    partial = ("POST %s HTTP/1.1\r\nHost: %s\r\nX-Qim-Token: %s\r\nContent-Type: application/json\r\n"
               "Content-Length: 40\r\n\r\n{\"parameter\"" % (edit, host, api.token)).encode()
    received, took = raw_exchange(base, partial)
    check(b"<no close>" not in received and took < 12, "a stalled client is dropped (after %.1f s): %r" % (took, received))
    check(api.get("/api/state") == state, "nothing the server refused changed the document")


def saved_file_checks(program, work, title, served_svg):
    listed = run(program, "list", "demo.qimdoc", "--csv", cwd=work)
    check("建施-01改" in listed and "建施-01," not in listed, "list shows the renamed sheet:\n" + listed)
    params = run(program, "params", "demo.qimdoc", str(title), cwd=work)
    check("= 一层平面图（改）" in params, "params shows the renamed title:\n" + params)
    run(program, "render", "demo.qimdoc", "reopened", cwd=work)
    with open(os.path.join(work, "reopened", "建施-01改.svg"), encoding="utf-8") as picture:
        drawn = picture.read()
    # The browser's outerHTML spells the same picture differently; the drawn coordinates must agree.
    def numbers(text):
        body = re.sub(r'<g id="overlay".*', "", text.split("</title>", 1)[-1], flags=re.S)
        return re.findall(r'\s(?:x|y|d|width|height)="([^"]*)"', body)

    check(numbers(drawn) == numbers(served_svg), "the reopened file draws what the editor showed")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--qim-sheet", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--screenshot")
    arguments = parser.parse_args()
    work = arguments.work
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    program = os.path.abspath(arguments.qim_sheet)
    viewport, title, frame = demo_ids(run(program, "demo", cwd=work))
    command_line_checks(program, work)
    server, url, base, token = start_server(program, work)
    api = Api(base, token)
    driver = None
    try:
        safety_checks(api, base, title)
        driver = browser(work)
        sheet, served = browser_checks(driver, api, url, viewport, title, frame, work,
                                       arguments.screenshot or os.path.join(work, "editor.png"))
        concurrent_moves(api, sheet, title)
        check(api.post("/api/save")[0] == 200, "the last save")
    finally:
        if driver:
            driver.quit()
        server.send_signal(signal.SIGINT)
        out, err = server.communicate(timeout=30)
    check(server.returncode == 0 and "unsaved" not in err, "the server stops cleanly: %d %s" % (server.returncode, err))
    saved_file_checks(program, work, title, served)
    if failures:
        print("%d checks failed" % len(failures), file=sys.stderr)
        return 1
    print("the editor passed its browser and safety checks")
    return 0


if __name__ == "__main__":
    sys.exit(main())
