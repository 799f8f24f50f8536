"""What the demonstration's viewports show of their drawings, in each format.

Runs `qim-sheet demo`, renders its sheets as SVG, PDF and DXF, and checks:
  - SVG, rasterised by rsvg-convert: each viewport's content has ink inside
    its viewport and none outside it (a copy keeps only the content);
  - PDF, rasterised by pdftoppm: the same viewports hold about as much ink
    as in the SVG, and pdftotext finds the rooms' names;
  - DXF, read by ezdxf: the entities of the layer "content" lie inside the
    viewports' rectangles, the walls keep their 0.5 mm line weight.

    ViewportContentTest.py <qim-sheet> <work folder>
Needs /usr/bin/python3 with PIL and ezdxf, rsvg-convert and poppler-utils.
"""
import copy
import os
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET

import ezdxf
from ezdxf.lldxf.encoding import decode_dxf_unicode
from PIL import Image

SVG = "{http://www.w3.org/2000/svg}"
PX_PER_MM = 4
INK = 160
ROOMS = ("客厅", "卧室", "厨房")
ET.register_namespace("", SVG[1:-1])
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def run(*command, cwd):
    done = subprocess.run(command, cwd=cwd, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"{' '.join(command)}: exit {done.returncode}\n{done.stdout}\n{done.stderr}")
    return done.stdout


def viewports(root):
    """(x0, y0, x1, y1) of each viewport with content, in picture millimetres from the viewBox's corner."""
    vx, vy = (float(v) for v in root.get("viewBox").split()[:2])
    boxes = []
    for group in root.iter(SVG + "g"):
        if group.get("class") != "viewport-content":
            continue
        rect = group.find(SVG + "clipPath").find(SVG + "rect")
        x, y, w, h = (float(rect.get(a)) for a in ("x", "y", "width", "height"))
        boxes.append((x - vx, y - vy, x - vx + w, y - vy + h))
    return boxes


def ink(image, box=None):
    """The count of ink pixels in the box (millimetres), or all of them."""
    grey = image.convert("L")
    if box:
        grey = grey.crop(tuple(round(v * PX_PER_MM) for v in box))
    return sum(1 for p in grey.getdata() if p < INK)


def raster_svg(svg, png, root):
    width, height = (float(root.get(a).rstrip("m")) for a in ("width", "height"))
    subprocess.run(["rsvg-convert", "-b", "white", "-w", str(round(width * PX_PER_MM)), "-h",
                    str(round(height * PX_PER_MM)), "-o", png, svg], check=True)
    return Image.open(png)


def content_only(root):
    """A copy of the picture that keeps only what viewports show of their drawings."""
    kept = copy.deepcopy(root)
    for child in list(kept):
        if not (child.tag == SVG + "g" and child.get("class") == "viewport-content"):
            kept.remove(child)
    return kept


def check_svg_and_pdf(work, name, page):
    svg = os.path.join(work, "svg", name + ".svg")
    root = ET.parse(svg).getroot()
    boxes = viewports(root)
    check(boxes, f"{name}: no viewport shows a drawing")
    only = os.path.join(work, name + "-content.svg")
    ET.ElementTree(content_only(root)).write(only, encoding="utf-8", xml_declaration=True)
    content = raster_svg(only, os.path.join(work, name + "-content.png"), root)
    whole = raster_svg(svg, os.path.join(work, name + ".png"), root)
    # One pixel of anti-aliasing past the clip.
    slack = 1.0 / PX_PER_MM
    inside = sum(ink(content, (x0 - slack, y0 - slack, x1 + slack, y1 + slack)) for x0, y0, x1, y1 in boxes)
    total = ink(content)
    check(total > 0, f"{name}: the drawings leave no ink")
    check(inside == total, f"{name}: {total - inside} pixels of drawing ink outside the viewports")
    subprocess.run(["pdftoppm", "-r", str(round(PX_PER_MM * 25.4)), "-f", str(page), "-l", str(page), "-png",
                    "-singlefile", os.path.join(work, "pdf", "set.pdf"), os.path.join(work, name + "-pdf")],
                   check=True)
    pdf = Image.open(os.path.join(work, name + "-pdf.png"))
    for box in boxes:
        # Inside the border's lines: the drawing's ink only.
        inner = (box[0] + 1, box[1] + 1, box[2] - 1, box[3] - 1)
        ours, theirs = ink(pdf, inner), ink(whole, inner)
        # The renderers smooth thin lines apart; a drawing left out or cut away shows as far less.
        check(theirs > 0 and 0.5 * theirs <= ours <= 2 * theirs,
              f"{name}: the PDF has {ours} ink pixels in the viewport at {box}, the SVG {theirs}")


def check_dxf(work):
    doc = ezdxf.readfile(os.path.join(work, "dxf", "建施-01.dxf"))
    boxes = []
    for entity in doc.modelspace().query("LWPOLYLINE[layer=='viewports']"):
        xs, ys = zip(*[p[:2] for p in entity.get_points()])
        boxes.append((min(xs), min(ys), max(xs), max(ys)))
    inside = lambda x, y: any(x0 - 1e-6 <= x <= x1 + 1e-6 and y0 - 1e-6 <= y <= y1 + 1e-6
                              for x0, y0, x1, y1 in boxes)
    content = list(doc.modelspace().query("*[layer=='content']"))
    check(len(content) > 50, f"the DXF sheet holds {len(content)} entities of the content layer")
    weights = set()
    for entity in content:
        kind = entity.dxftype()
        if kind == "LINE":
            points = [entity.dxf.start, entity.dxf.end]
            weights.add(entity.dxf.lineweight)
        elif kind == "ARC":
            c, r = entity.dxf.center, entity.dxf.radius
            points = [c + ezdxf.math.Vec3.from_deg_angle(a, r) for a in (entity.dxf.start_angle, entity.dxf.end_angle)]
        elif kind == "CIRCLE":
            c, r = entity.dxf.center, entity.dxf.radius
            points = [c + ezdxf.math.Vec3.from_deg_angle(a, r) for a in (0, 90, 180, 270)]
        elif kind == "TEXT":
            points = [entity.dxf.insert]
        else:
            failures.append(f"a {kind} on the content layer")
            continue
        for p in points:
            check(inside(p.x, p.y), f"a {kind} of the content layer reaches ({p.x:.2f}, {p.y:.2f}) outside the viewports")
    texts = [decode_dxf_unicode(t.dxf.text) for t in content if t.dxftype() == "TEXT"]
    check(all(room in texts for room in ROOMS), f"the DXF's content texts are {texts}")
    check(50 in weights, f"no wall keeps its 0.5 mm: line weights {sorted(weights)}")


def main():
    qim_sheet, work = sys.argv[1], sys.argv[2]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    run(qim_sheet, "demo", cwd=work)
    run(qim_sheet, "render", "demo.qimdoc", "svg", cwd=work)
    run(qim_sheet, "render", "demo.qimdoc", "pdf", "--format", "pdf", cwd=work)
    os.rename(os.path.join(work, "pdf", "demo.pdf"), os.path.join(work, "pdf", "set.pdf"))
    run(qim_sheet, "render", "demo.qimdoc", "dxf", "--format", "dxf", cwd=work)
    for page, name in enumerate(("建施-01", "建施-02", "建施-03"), start=1):
        check_svg_and_pdf(work, name, page)
    text = subprocess.run(["pdftotext", "-f", "1", "-l", "1", os.path.join(work, "pdf", "set.pdf"), "-"],
                          capture_output=True, text=True, check=True).stdout
    check(all(room in text for room in ROOMS), f"pdftotext finds no rooms' names on the first page: {text!r}")
    check_dxf(work)
    if failures:
        sys.exit("\n".join(failures))
    shutil.rmtree(work)


if __name__ == "__main__":
    main()
