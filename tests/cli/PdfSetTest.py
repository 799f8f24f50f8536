"""The demonstration's sheet set as one PDF, read back with poppler.

Runs `qim-sheet demo` in a fresh folder, renumbers the sheets so that their
number order is not their creation order ("10/12" after "9/12"), renders the
set as SVG and as PDF, and checks:
  - pdfinfo: a page per sheet, each exactly its paper size in points;
  - the outline lists the sheets in page order, each entry pointing at its page;
  - pdffonts: every font is embedded, the CJK font among them;
  - pdftotext: every text of a sheet's SVG (titles' names and ratios, the
    title block's texts) is on that sheet's page, and its sheet name on no other;
  - pdftoppm: each page's raster agrees with rsvg-convert's raster of the
    sheet's SVG on all but MAX_DIFFERENT of its pixels, and a viewport's
    border lies where its size at its scale puts it (true scale);
  - publish with 1 and with 3 jobs (pages drawn by several workers, in any
    order) writes the render's bytes, but for the creation date.
    Both rasters are smoothed over 3x3 pixels first: poppler snaps thin
    lines to whole pixels where rsvg spreads them over two, which alone
    would part a 1-pixel line everywhere. The outermost EDGE_PX pixels are
    left out: the paper's edge line lies half off the page, where the two
    clip differently.

    PdfSetTest.py <qim-sheet> <work folder>

Needs /usr/bin/python3 with PIL (python3-pil), poppler-utils and rsvg-convert.
"""

import os
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET

from PIL import Image, ImageChops, ImageFilter

SVG = "{http://www.w3.org/2000/svg}"
POINTS_PER_MM = 72 / 25.4
PX_PER_MM = 4
DIFFERENT = 64  # two pixels differ when their grey levels are further apart
MAX_DIFFERENT = 0.0001  # the largest share of a page's pixels that may differ (0.01%)
EDGE_PX = 2
INK = 128
# The paper the demonstration puts each sheet on, in sheet-number order after renumbering.
PAPERS = {"建施-01": (841, 594), "建施-02": (594, 420), "建施-03": (743, 420)}
NUMBERS = {"建施-01": "10/12", "建施-02": "2/12", "建施-03": "9/12"}
ORDER = ["建施-02", "建施-03", "建施-01"]


def run(command, cwd):
    done = subprocess.run(command, cwd=cwd, capture_output=True, text=True)
    if done.returncode != 0:
        raise AssertionError("%s: exit %d\n%s%s" % (command, done.returncode, done.stdout, done.stderr))
    return done.stdout


def squeeze(text):
    return re.sub(r"\s+", "", text)


def sheet_texts(svg_path):
    root = ET.parse(svg_path).getroot()
    return [t.text for t in root.iter(SVG + "text") if t.text and t.text.strip()]


def viewport_boxes(svg_path):
    root = ET.parse(svg_path).getroot()
    return [[float(r.get(k)) for k in ("x", "y", "width", "height")]
            for r in root.iter(SVG + "rect") if r.get("class") == "viewport"]


def check_pages(pdf, failures):
    info = run(["pdfinfo", "-f", "1", "-l", "99", pdf], None)
    pages = int(re.search(r"^Pages:\s+(\d+)", info, re.M).group(1))
    if pages != len(ORDER):
        failures.append("%d pages, not %d" % (pages, len(ORDER)))
    sizes = re.findall(r"^Page\s+(\d+) size:\s+([\d.]+) x ([\d.]+) pts", info, re.M)
    for number, width, height in sizes:
        name = ORDER[int(number) - 1]
        want = [v * POINTS_PER_MM for v in PAPERS[name]]
        if abs(float(width) - want[0]) > 0.01 or abs(float(height) - want[1]) > 0.01:
            failures.append("page %s (%s) is %s x %s pts, not %.2f x %.2f" % (number, name, width, height, *want))


def check_outline(pdf, failures):
    data = open(pdf, "rb").read().decode("latin-1")
    kids = re.search(r"/Type /Pages\s.*?/Kids \[([^\]]*)\]", data, re.S)
    pages = re.findall(r"(\d+) 0 R", kids.group(1)) if kids else []
    entries = re.findall(r"/Title <FEFF([0-9A-Fa-f]*)>.*?/Dest \[(\d+) 0 R", data, re.S)
    titles = [bytes.fromhex(hex_text).decode("utf-16-be") for hex_text, _ in entries]
    if titles != ORDER:
        failures.append("the outline lists %s, not %s" % (titles, ORDER))
    targets = [pages.index(page) + 1 if page in pages else None for _, page in entries]
    if targets != list(range(1, len(ORDER) + 1)):
        failures.append("the outline's entries point at pages %s" % targets)


def check_fonts(pdf, failures):
    rows = run(["pdffonts", pdf], None).splitlines()[2:]
    if not rows:
        failures.append("pdffonts lists no font")
    for row in rows:
        # name type [type] encoding emb sub uni object ID
        fields = row.split()
        if fields[-5] != "yes":
            failures.append("font not embedded: " + row)
    if not any("WenQuanYi" in row for row in rows):
        failures.append("the CJK font is not among %s" % rows)


def check_texts(pdf, svgs, failures):
    for page, name in enumerate(ORDER, start=1):
        text = squeeze(run(["pdftotext", "-f", str(page), "-l", str(page), pdf, "-"], None))
        for wanted in sheet_texts(svgs[name]):
            if squeeze(wanted) not in text:
                failures.append("page %d (%s) lacks %r" % (page, name, wanted))
        for other in ORDER:
            if other != name and other in text:
                failures.append("page %d (%s) shows %s's name" % (page, name, other))


def check_rasters(pdf, svgs, work, failures, figures):
    for page, name in enumerate(ORDER, start=1):
        width, height = (v * PX_PER_MM for v in PAPERS[name])
        stem = os.path.join(work, "page-%d" % page)
        run(["pdftoppm", "-f", str(page), "-l", str(page), "-singlefile", "-png", "-scale-to-x", str(width),
             "-scale-to-y", str(height), pdf, stem], None)
        run(["rsvg-convert", "-b", "white", "-w", str(width), "-h", str(height), "-o", stem + "-svg.png",
             svgs[name]], None)
        from_pdf = Image.open(stem + ".png").convert("L")
        from_svg = Image.open(stem + "-svg.png").convert("L")
        if from_pdf.size != from_svg.size:
            failures.append("page %d is %s pixels, its SVG %s" % (page, from_pdf.size, from_svg.size))
            continue
        raw = differing_share(from_pdf, from_svg)
        inside = (EDGE_PX, EDGE_PX, width - EDGE_PX, height - EDGE_PX)
        share = differing_share(*(i.crop(inside).filter(ImageFilter.BoxBlur(1)) for i in (from_pdf, from_svg)))
        figures.append("%s: %.4f%% of %dx%d pixels differ smoothed, %.4f%% as drawn" %
                       (name, share * 100, width, height, raw * 100))
        if share > MAX_DIFFERENT:
            failures.append("page %d (%s): %.4f%% of its pixels differ from its SVG's" % (page, name, share * 100))
        check_scale(from_pdf, name, svgs[name], failures)


def differing_share(one, other):
    apart = ImageChops.difference(one, other).point(lambda v: 255 if v > DIFFERENT else 0)
    return sum(1 for v in apart.getdata() if v) / (one.size[0] * one.size[1])


# The first viewport's left and right borders in the raster, where its measure puts them.
def check_scale(image, name, svg_path, failures):
    x, y, width, height = viewport_boxes(svg_path)[0]
    paper_top = PAPERS[name][1]
    row = int((paper_top + y + height / 2) * PX_PER_MM)
    for edge in (x, x + width):
        column = int(round(edge * PX_PER_MM))
        dark = min(image.getpixel((c, row)) for c in range(column - 1, column + 2))
        if dark >= INK:
            failures.append("%s: no viewport border at %.1f mm from the paper's left edge" % (name, edge))


def without_date(path):
    with open(path, "rb") as f:
        return re.sub(rb"/CreationDate \(D:[0-9Z+'-]*\)", b"", f.read())


def check_publish(qim_sheet, work, pdf, failures):
    rendered = without_date(pdf)
    for jobs in ("1", "3"):
        out = "published-" + jobs
        run([qim_sheet, "publish", "demo.qimdoc", "--out", out, "--format", "pdf", "--jobs", jobs], work)
        published = os.path.join(work, out, "demo", "demo.pdf")
        if not os.path.exists(published) or without_date(published) != rendered:
            failures.append("publish with %s jobs does not write the render's PDF" % jobs)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    qim_sheet, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    run([qim_sheet, "demo"], work)
    for sheet, number in NUMBERS.items():
        reference = "A%d/frame" % (int(sheet[-1]))
        run([qim_sheet, "set", "demo.qimdoc", reference, "图号", number], work)
    run([qim_sheet, "render", "demo.qimdoc", "svg"], work)
    said = run([qim_sheet, "render", "demo.qimdoc", "pdf", "--format", "pdf"], work)
    pdf = os.path.join(work, "pdf", "demo.pdf")
    if not os.path.exists(pdf):
        sys.exit("PdfSetTest: render --format pdf wrote no %s:\n%s" % (pdf, said))
    svgs = {name: os.path.join(work, "svg", name + ".svg") for name in ORDER}
    failures, figures = [], []
    check_pages(pdf, failures)
    check_outline(pdf, failures)
    check_fonts(pdf, failures)
    check_texts(pdf, svgs, failures)
    check_rasters(pdf, svgs, work, failures, figures)
    check_publish(qim_sheet, work, pdf, failures)
    print("\n".join(figures))
    if failures:
        sys.exit("PdfSetTest:\n  " + "\n  ".join(failures))
    return 0


if __name__ == "__main__":
    sys.exit(main())
