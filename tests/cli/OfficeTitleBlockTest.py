"""An office's own title block from a DXF template, end to end.

Builds examples/office-set.toml from a copy whose template is deleted after
the build (the document keeps the block), then checks every sheet:
  - SVG: each attribute's value at its definition's place in the template,
    the template's extent's lower-right corner at the frame border's, the
    viewports clear of the block's extent;
  - PDF: pdftotext finds each sheet's values on its own page;
  - DXF: ezdxf's audit finds no error, the block "title-block" has the
    template's filled tags as ATTDEFs, its insert's ATTRIBs carry the values.
The title-block command gives one sheet of the demonstration the template
and takes it back with --none. Then every template librecad-data installs is built or refused naming the
file, and a file that is no DXF is refused; nothing crashes.

    OfficeTitleBlockTest.py <qim-sheet> <examples folder> <work folder>
"""
import glob
import os
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET

import ezdxf
from ezdxf import bbox
from ezdxf.lldxf.encoding import decode_dxf_unicode

SVG = "{http://www.w3.org/2000/svg}"
SHEETS = {"建施-01": "1/3", "建施-02": "2/3", "建施-03": "3/3"}
PROJECT = {"PROJECT": "示例住宅楼", "STAGE": "施工图", "DESIGNED": "王工", "DRAWN": "李工",
           "CHECKED": "赵工", "APPROVED": "陈工", "DATE": "2026-12"}

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def run(qim_sheet, work, *arguments):
    return subprocess.run([qim_sheet, *arguments], cwd=work, capture_output=True, text=True)


def expected_values(sheet):
    values = dict(PROJECT)
    values["TITLE"] = sheet
    values["NUMBER"] = SHEETS[sheet]
    return values


def border_corner(path):
    """The lower-right corner of the frame's border: 10 mm in from A0-A2 paper's edge, 5 mm on A3 and A4."""
    paper = next(r for r in ET.parse(path).getroot().iter(SVG + "rect") if r.get("class") == "paper")
    width, height = float(paper.get("width")), float(paper.get("height"))
    margin = 10.0 if max(width, height) >= 594 else 5.0
    return width - margin, margin


def check_svg(path, sheet, definitions, extent):
    (xmin, ymin), (xmax, ymax) = extent
    corner = border_corner(path)
    dx, dy = corner[0] - xmax, corner[1] - ymin
    texts = {}
    for text in ET.parse(path).getroot().iter(SVG + "text"):
        x, top, width, height = (float(v) for v in text.get("data-box").split())
        texts.setdefault(text.text, []).append((x, -top - height / 2))
    for tag, value in expected_values(sheet).items():
        x, y = definitions[tag]
        want = (x + dx, y + dy)
        found = texts.get(value, [])
        check(any(abs(fx - want[0]) < 0.05 and abs(fy - want[1]) < 0.05 for fx, fy in found),
              f"{path}: {tag} {value!r} not at {want}; found at {found}")
    block = (xmin + dx, ymin + dy, xmax + dx, ymax + dy)
    for rect in ET.parse(path).getroot().iter(SVG + "rect"):
        if rect.get("class") != "viewport":
            continue
        x, w, h = float(rect.get("x")), float(rect.get("width")), float(rect.get("height"))
        y = -float(rect.get("y")) - h
        clear = x + w <= block[0] or x >= block[2] or y >= block[3] or y + h <= block[1]
        check(clear, f"{path}: viewport {x},{y} {w}x{h} covers the title block {block}")


def check_pdf(path):
    for page, sheet in enumerate(sorted(SHEETS), start=1):
        text = subprocess.run(["pdftotext", "-f", str(page), "-l", str(page), path, "-"],
                              capture_output=True, text=True).stdout
        for value in expected_values(sheet).values():
            check(value in text, f"{path} page {page}: no {value!r}")


def check_dxf(path, sheet, tags):
    doc = ezdxf.readfile(path)
    check(not doc.audit().has_errors, f"{path}: audit errors")
    block = doc.blocks.get("title-block")
    check(block is not None, f"{path}: no block title-block")
    if block is None:
        return
    defined = {e.dxf.tag for e in block if e.dxftype() == "ATTDEF"}
    check(defined == tags, f"{path}: block defines {sorted(defined)}, the template fills {sorted(tags)}")
    inserts = [e for e in doc.modelspace() if e.dxftype() == "INSERT" and e.dxf.name == "title-block"]
    check(len(inserts) == 1, f"{path}: {len(inserts)} inserts of the title block")
    values = {a.dxf.tag: decode_dxf_unicode(a.dxf.text) for insert in inserts for a in insert.attribs}
    for tag, value in expected_values(sheet).items():
        check(values.get(tag) == value, f"{path}: ATTRIB {tag} is {values.get(tag)!r}, not {value!r}")


def attribute_nodes(path):
    """The texts of the SVG drawn for a template's attributes (their node ids start at 20001)."""
    return [t for t in ET.parse(path).getroot().iter(SVG + "text") if int(t.get("data-node", "-1")) > 20000]


def check_command(qim_sheet, work, template):
    def must(*arguments):
        done = run(qim_sheet, work, *arguments)
        check(done.returncode == 0, f"qim-sheet {' '.join(arguments)}: exit {done.returncode}\n{done.stderr}")
    must("demo")
    must("title-block", "demo.qimdoc", template, "--sheet", "建施-02")
    must("render", "demo.qimdoc", "demo-svg")
    check(len(attribute_nodes(os.path.join(work, "demo-svg", "建施-02.svg"))) == 10, "title-block: 建施-02 has no template")
    check(not attribute_nodes(os.path.join(work, "demo-svg", "建施-01.svg")), "title-block: 建施-01 took the template")
    must("title-block", "demo.qimdoc", "--none")
    must("render", "demo.qimdoc", "demo-svg")
    check(not attribute_nodes(os.path.join(work, "demo-svg", "建施-02.svg")), "title-block --none: 建施-02 kept it")
    done = run(qim_sheet, work, "title-block", "demo.qimdoc", os.path.join(work, "not-a-dxf.dxf"))
    check(done.returncode == 1 and "not-a-dxf.dxf" in done.stderr, f"title-block on no DXF: {done.stderr}")


def check_librecad_templates(qim_sheet, work):
    templates = sorted(glob.glob("/usr/share/librecad/library/templates/*.dxf"))
    check(templates, "librecad-data installs no templates")
    for file in templates + [os.path.join(work, "not-a-dxf.dxf")]:
        description = os.path.join(work, "librecad.toml")
        with open(description, "w", encoding="utf-8") as out:
            out.write(f'[project]\ntitle_block = "{file}"\n\n[[sheet]]\nname = "S"\nnumber = 1\n')
        done = run(qim_sheet, work, "build", description, "-o", os.path.join(work, "librecad.qimdoc"))
        check(done.returncode in (0, 1), f"{file}: build exited {done.returncode}\n{done.stderr}")
        if done.returncode == 1:
            check(file in done.stderr and "title_block" in done.stderr, f"{file}: refused without naming it: {done.stderr}")


def main(qim_sheet, examples, work):
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    for name in ("office-set.toml", "office-block.dxf"):
        shutil.copy(os.path.join(examples, name), work)
    with open(os.path.join(work, "not-a-dxf.dxf"), "w") as out:
        out.write("no drawing here\n")
    template = ezdxf.readfile(os.path.join(work, "office-block.dxf"))
    definitions = {e.dxf.tag: (e.dxf.insert.x, e.dxf.insert.y) for e in template.modelspace().query("ATTDEF")}
    box = bbox.extents(template.modelspace())
    # The CLIENT tag is no frame value: its default text stays as text.
    filled = set(definitions) - {"CLIENT"}
    for step in (["build", "office-set.toml", "-o", "office.qimdoc"],):
        done = run(qim_sheet, work, *step)
        if done.returncode != 0:
            sys.exit(f"qim-sheet {' '.join(step)}: exit {done.returncode}\n{done.stderr}")
    os.remove(os.path.join(work, "office-block.dxf"))
    for format in ("svg", "pdf", "dxf"):
        done = run(qim_sheet, work, "render", "office.qimdoc", format, "--format", format)
        if done.returncode != 0:
            sys.exit(f"render --format {format}: exit {done.returncode}\n{done.stderr}")
    for sheet in SHEETS:
        check_svg(os.path.join(work, "svg", sheet + ".svg"), sheet, definitions,
                  ((box.extmin.x, box.extmin.y), (box.extmax.x, box.extmax.y)))
        check_dxf(os.path.join(work, "dxf", sheet + ".dxf"), sheet, filled)
    check_pdf(os.path.join(work, "pdf", "office.pdf"))
    check_librecad_templates(qim_sheet, work)
    check_command(qim_sheet, work, os.path.join(examples, "office-block.dxf"))
    for failure in failures:
        print("FAIL:", failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main(*sys.argv[1:4])
