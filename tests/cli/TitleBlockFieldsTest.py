"""The office fields of the title block, from the command line.

Builds the example description, edits a field with `qim-sheet set`, and
checks what `qim-sheet render` draws: every field's name and value in a cell
of each sheet's title block, beside the frame data's cells. Then builds a
changed description and checks that the user's edit stays while the changed
field is written, and that `set` refuses a value no field takes.

    TitleBlockFieldsTest.py <qim-sheet> <examples/demo-set.toml> <work folder>
"""

import os
import shutil
import subprocess
import sys
import tomllib
import xml.etree.ElementTree as ET

SVG = "{http://www.w3.org/2000/svg}"
# The description's project keys and the fields they fill.
FIELDS = [("name", "项目名称"), ("stage", "设计阶段"), ("designed_by", "设计"), ("drawn_by", "制图"),
          ("checked_by", "校对"), ("approved_by", "审定"), ("date", "日期"), ("revision", "版本")]
LABEL_TO_VALUE = 16.0  # millimetres from a field's name to its value
FIELDS_WIDTH = 112.0  # the fields' cells, left of the frame data's
BLOCK_HEIGHT = 32.0
EPSILON = 0.01

failures = []


def run(program, work, *args, code=0):
    done = subprocess.run([program, *args], cwd=work, capture_output=True, text=True)
    if done.returncode != code:
        failures.append("qim-sheet %s: exit %d, expected %d\n  %s%s" % (" ".join(args), done.returncode, code,
                                                                          done.stdout, done.stderr))
    return done.stdout + done.stderr


def texts(path):
    """Each text of the sheet as (content, x, top) of its measured box."""
    found = []
    for node in ET.parse(path).getroot().iter(SVG + "text"):
        box = node.get("data-box")
        if box:
            x, top = (float(v) for v in box.split()[:2])
            found.append(("".join(node.itertext()), x, top))
    return found


def check_sheet(path, values):
    drawn = texts(path)

    def find(content):
        return [t for t in drawn if t[0] == content]

    sheet = os.path.basename(path)
    frame_name = find("图纸名称")
    if len(frame_name) != 1:
        failures.append("%s: the frame data's name cell is not drawn once" % sheet)
        return
    _, data_left, block_top = frame_name[0]
    left, right = data_left - FIELDS_WIDTH, data_left
    for label, value in values.items():
        labels = [t for t in find(label) if left <= t[1] < right]
        if len(labels) != 1:
            failures.append("%s: the field %s is not drawn once in the block's field cells" % (sheet, label))
            continue
        _, x, top = labels[0]
        if not block_top - EPSILON <= top <= block_top + BLOCK_HEIGHT:
            failures.append("%s: the field %s lies outside the block's rows" % (sheet, label))
        beside = [t for t in find(value) if abs(t[1] - x - LABEL_TO_VALUE) < EPSILON and abs(t[2] - top) < EPSILON]
        if len(beside) != 1:
            failures.append("%s: the field %s does not show %s in its cell" % (sheet, label, value))


def render(program, work, folder):
    shutil.rmtree(os.path.join(work, folder), ignore_errors=True)
    run(program, work, "render", "set.qimdoc", folder)
    return os.path.join(work, folder)


def main():
    program, example, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    with open(example, "rb") as f:
        description = tomllib.load(f)
    project = description["project"]
    sheets = sorted(description["sheet"], key=lambda s: s["number"])
    values = {label: project[key] for key, label in FIELDS}
    if any(not v for v in values.values()):
        failures.append("the example gives no value to some field: %s" % values)
    shutil.copy(example, os.path.join(work, "set.toml"))
    shutil.copy(os.path.join(os.path.dirname(example), "demo-plan.dxf"), work)
    run(program, work, "build", "set.toml", "-o", "set.qimdoc")

    # The user signs the second sheet; a value no field takes changes nothing.
    run(program, work, "set", "set.qimdoc", "A2/frame", "设计", "张三")
    out = run(program, work, "set", "set.qimdoc", "A2/frame", "制图", "字" * 201, code=1)
    if "longer than 200" not in out:
        failures.append("a too long field is refused without its reason: " + out)
    out = run(program, work, "params", "set.qimdoc", "A2/frame")
    if "设计\tPD - TitleBlockDesignedBy\t[图签]\t= 张三\tvisible, modifiable" not in out:
        failures.append("the panel does not show the edited field under 图签:\n" + out)

    folder = render(program, work, "first")
    for sheet in sheets:
        expected = dict(values, **({"设计": "张三"} if sheet["number"] == 2 else {}))
        check_sheet(os.path.join(folder, sheet["name"] + ".svg"), expected)

    # The description's revision changes: every sheet takes it, the user's signature stays.
    with open(os.path.join(work, "set.toml"), encoding="utf-8") as f:
        text = f.read()
    old = 'revision = "%s"' % project["revision"]
    if old not in text:
        failures.append("the example writes its revision otherwise than " + old)
    with open(os.path.join(work, "set.toml"), "w", encoding="utf-8") as f:
        f.write(text.replace(old, 'revision = "C"'))
    out = run(program, work, "build", "set.toml", "-o", "set.qimdoc")
    if out.count("版本 to C") != len(sheets):
        failures.append("the changed revision is not reported once per sheet:\n" + out)
    folder = render(program, work, "second")
    for sheet in sheets:
        expected = dict(values, **{"版本": "C"}, **({"设计": "张三"} if sheet["number"] == 2 else {}))
        check_sheet(os.path.join(folder, sheet["name"] + ".svg"), expected)

    for failure in failures:
        print("FAILED: " + failure)
    print("%d sheets checked twice, %d failures" % (len(sheets), len(failures)))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
