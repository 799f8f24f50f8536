"""The demonstration's sheets as two real renderers draw them.

Runs `qim-sheet demo` and `qim-sheet render` in a fresh folder, rasterises
every sheet with rsvg-convert and with headless Chromium at a fixed size and
checks, in both rasters:
  - the ink of every title text (name, ratio, tag number) lies inside the box
    the host measured for it (the text's data-box);
  - the name's ink lies above its upper rule line;
  - the two rasters of a sheet differ on at most MAX_DIFFERENT of its pixels.
Each check looks at a copy of the sheet that keeps only the texts of one kind,
so that no other ink is taken for theirs.

    TitleRasterTest.py <qim-sheet> <work folder> [--picture <folder>]

With --picture it also writes title-rsvg.png and title-chromium.png, one
title zoomed as each renderer draws it (the README's pictures).
Needs /usr/bin/python3 with PIL (python3-pil), rsvg-convert and chromium.
"""

import copy
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

from PIL import Image, ImageChops, ImageDraw

SVG = "{http://www.w3.org/2000/svg}"
PX_PER_MM = 5  # a 5 mm name is 25 pixels high
INK = 128  # a pixel darker than this is ink
SLACK_PX = 1  # anti-aliasing may reach one pixel past a box's edge
DIFFERENT = 64  # two pixels differ when their grey levels are further apart
# The largest share of a sheet's pixels that may differ (0.1%): the renderers
# smooth glyph edges apart, so the share grows with the text a sheet holds
# (0.02% with the frame data alone, 0.06% with the office fields).
MAX_DIFFERENT = 0.001
ZOOM_PX_PER_MM = 16

ET.register_namespace("", SVG[1:-1])


def chromium_binary():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    sys.exit("TitleRasterTest: chromium is not installed")


def rasterise(svg_path, png_path, width, height, renderer, profile):
    if renderer == "rsvg":
        subprocess.run(["rsvg-convert", "-b", "white", "-w", str(width), "-h", str(height),
                        "-o", png_path, svg_path], check=True)
    else:
        command = [chromium_binary(), "--headless", "--disable-gpu", "--no-first-run",
                   "--disable-background-networking", "--disable-component-update", "--disable-sync",
                   "--hide-scrollbars", "--force-device-scale-factor=1", "--user-data-dir=" + profile,
                   "--window-size=%d,%d" % (width, height), "--screenshot=" + png_path,
                   "file://" + os.path.abspath(svg_path)]
        if os.geteuid() == 0:
            command.insert(1, "--no-sandbox")
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
    image = Image.open(png_path).convert("L")
    if image.size != (width, height):
        raise AssertionError("%s drew %s at %s, not %dx%d" % (renderer, svg_path, image.size, width, height))
    return image


def numbers(text):
    return [float(v) for v in text.replace(",", " ").split()]


class Sheet:
    """A drawn sheet: its picture extent and its titles' texts and rule lines."""

    def __init__(self, path):
        self.path = path
        self.tree = ET.parse(path)
        root = self.tree.getroot()
        self.x0, self.y0, self.w, self.h = numbers(root.get("viewBox"))
        self.titles = []
        for group in root.iter(SVG + "g"):
            texts = group.findall(SVG + "text")
            name = [t for t in texts if t.get("data-node") == "10000"]
            if not name:
                continue
            lines = [p for p in group.findall(SVG + "path") if p.get("class") == "line"]
            upper = min(lines, key=lambda p: numbers(p.get("d").replace("M", "").replace("L", ""))[1])
            self.titles.append({
                "element": group.get("data-element"),
                "name": name[0],
                "ratio": [t for t in texts if t.get("data-node") == "10001"][0],
                "tag": [t for t in texts if t.get("class") == "text"],
                "upper": upper,
            })
        if not self.titles:
            raise AssertionError("%s holds no title" % path)

    def size(self, px_per_mm):
        return round(self.w * px_per_mm), round(self.h * px_per_mm)

    def box_px(self, text, px_per_mm):
        x, y, w, h = numbers(text.get("data-box"))
        s = px_per_mm
        return ((x - self.x0) * s, (y - self.y0) * s, (x + w - self.x0) * s, (y + h - self.y0) * s)

    def texts(self, kind):
        if kind == "tag":
            return [t for title in self.titles for t in title["tag"]]
        return [title[kind] for title in self.titles]

    def variant(self, path, px_per_mm, keep=None):
        """The sheet at a pixel size; with `keep`, only those text elements."""
        tree = copy.deepcopy(self.tree)
        root = tree.getroot()
        width, height = self.size(px_per_mm)
        root.set("width", str(width))
        root.set("height", str(height))
        if keep is not None:
            wanted = {(t.get("data-box"), t.text) for t in keep}
            for parent in list(root.iter()):
                for child in list(parent):
                    if child.tag == SVG + "g":
                        continue
                    if child.tag != SVG + "text" or (child.get("data-box"), child.text) not in wanted:
                        parent.remove(child)
        tree.write(path, encoding="UTF-8", xml_declaration=True)
        return path


def ink_outside(image, boxes):
    """The bounding box of the ink outside the boxes (each widened by the slack), or None."""
    mask = image.point(lambda v: 255 if v < INK else 0)
    draw = ImageDraw.Draw(mask)
    for x0, y0, x1, y1 in boxes:
        draw.rectangle([x0 - SLACK_PX, y0 - SLACK_PX, x1 + SLACK_PX, y1 + SLACK_PX], fill=0)
    return mask.getbbox()


def ink_of(image, box):
    """The ink's bounding box within a box (widened by the slack), in sheet pixels, or None."""
    x0, y0, x1, y1 = [round(v) for v in box]
    region = (x0 - SLACK_PX - 2, y0 - SLACK_PX - 2, x1 + SLACK_PX + 2, y1 + SLACK_PX + 2)
    found = image.crop(region).point(lambda v: 255 if v < INK else 0).getbbox()
    if not found:
        return None
    return (found[0] + region[0], found[1] + region[1], found[2] + region[0], found[3] + region[1])


def check_sheet(sheet, folder, profile, failures):
    base = os.path.join(folder, os.path.splitext(os.path.basename(sheet.path))[0])
    width, height = sheet.size(PX_PER_MM)
    s = PX_PER_MM
    for title in sheet.titles:
        # The host's boxes agree with the rule lines, which are drawn without any font.
        name_box = numbers(title["name"].get("data-box"))
        line = numbers(title["upper"].get("d").replace("M", "").replace("L", ""))
        if abs(name_box[1] + name_box[3] - line[1]) > 1e-3 or abs(name_box[0] - line[0]) > 1e-3 \
                or abs(name_box[0] + name_box[2] - line[2]) > 1e-3:
            failures.append("%s: title %s: the name's box %s does not stand on its rule line %s"
                            % (sheet.path, title["element"], name_box, line))
    rasters = {}
    for renderer in ("rsvg", "chromium"):
        rasters[renderer] = rasterise(sheet.variant(base + ".svg", s), "%s-%s.png" % (base, renderer),
                                      width, height, renderer, profile)
        for kind in ("name", "ratio", "tag"):
            texts = sheet.texts(kind)
            if not texts:
                continue
            image = rasterise(sheet.variant("%s-%s.svg" % (base, kind), s, texts),
                              "%s-%s-%s.png" % (base, kind, renderer), width, height, renderer, profile)
            boxes = [sheet.box_px(t, s) for t in texts]
            outside = ink_outside(image, boxes)
            if outside:
                failures.append("%s, %s: ink of the %s texts outside their boxes at pixels %s"
                                % (sheet.path, renderer, kind, outside))
            for text, box in zip(texts, boxes):
                ink = ink_of(image, box)
                if not ink:
                    failures.append("%s, %s: no ink for %r" % (sheet.path, renderer, text.text))
                    continue
                if kind != "name":
                    continue
                title = [t for t in sheet.titles if t["name"] is text][0]
                line = numbers(title["upper"].get("d").replace("M", "").replace("L", ""))
                stroke = float(title["upper"].get("stroke-width", "0"))
                line_top = (line[1] - stroke / 2 - sheet.y0) * s
                if ink[3] > line_top:
                    failures.append("%s, %s: the name %r reaches down to pixel row %d, below the top %.1f of its "
                                    "rule line" % (sheet.path, renderer, text.text, ink[3], line_top))
                else:
                    print("%s, %s: %s ink ends %.1f px above its rule line"
                          % (os.path.basename(sheet.path), renderer, text.text, line_top - ink[3]))
    diff = ImageChops.difference(rasters["rsvg"], rasters["chromium"]).point(lambda v: 255 if v > DIFFERENT else 0)
    share = diff.histogram()[255] / float(width * height)
    print("%s: %dx%d pixels, %.4f%% differ between rsvg-convert and Chromium (at most %.2f%%)"
          % (os.path.basename(sheet.path), width, height, 100 * share, 100 * MAX_DIFFERENT))
    if share > MAX_DIFFERENT:
        failures.append("%s: %.4f%% of the pixels differ between the renderers, more than %.2f%%"
                        % (sheet.path, 100 * share, 100 * MAX_DIFFERENT))


def write_pictures(sheet, folder, profile, out):
    """One title zoomed, as each renderer draws it."""
    title = sheet.titles[-1]
    members = [title["name"], title["ratio"]] + title["tag"]
    boxes = [sheet.box_px(t, ZOOM_PX_PER_MM) for t in members]
    margin = 4 * ZOOM_PX_PER_MM
    crop = (round(min(b[0] for b in boxes)) - margin, round(min(b[1] for b in boxes)) - margin,
            round(max(b[2] for b in boxes)) + margin, round(max(b[3] for b in boxes)) + margin)
    width, height = sheet.size(ZOOM_PX_PER_MM)
    svg = sheet.variant(os.path.join(folder, "zoomed.svg"), ZOOM_PX_PER_MM)
    for renderer, name in (("rsvg", "title-rsvg.png"), ("chromium", "title-chromium.png")):
        image = rasterise(svg, os.path.join(folder, "zoomed-" + name), width, height, renderer, profile)
        image.crop(crop).save(os.path.join(out, name), optimize=True)
        print("wrote", os.path.join(out, name))


def main(argv):
    if len(argv) not in (3, 5) or (len(argv) == 5 and argv[3] != "--picture"):
        sys.exit(__doc__)
    program, work = os.path.abspath(argv[1]), os.path.abspath(argv[2])
    os.makedirs(work, exist_ok=True)
    folder = tempfile.mkdtemp(prefix="raster-", dir=work)
    profile = tempfile.mkdtemp(prefix="chromium-", dir=folder)
    try:
        subprocess.run([program, "demo"], cwd=folder, check=True, stdout=subprocess.DEVNULL)
        subprocess.run([program, "render", "demo.qimdoc", "drawn"], cwd=folder, check=True,
                       stdout=subprocess.DEVNULL)
        drawn = os.path.join(folder, "drawn")
        sheets = [Sheet(os.path.join(drawn, f)) for f in sorted(os.listdir(drawn)) if f.endswith(".svg")]
        if len(sheets) != 3:
            sys.exit("TitleRasterTest: the demonstration drew %d sheets, not 3" % len(sheets))
        if len(argv) == 5:
            write_pictures(sheets[1], folder, profile, os.path.abspath(argv[4]))
            return 0
        failures = []
        for sheet in sheets:
            check_sheet(sheet, folder, profile, failures)
        for failure in failures:
            print("FAILED:", failure)
        return 1 if failures else 0
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
