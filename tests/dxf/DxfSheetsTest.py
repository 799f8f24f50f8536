"""The demonstration's sheets as DXF, read back by ezdxf (a reader made
elsewhere), and qim-sheet publish on them.

Runs `qim-sheet demo`, then `render` as SVG and as DXF, and checks every DXF:
  - ezdxf reads it and its audit finds no error; units are millimetres;
  - the layers by kind exist, and what lies on them is what the SVG of the
    same sheet shows: every line and arc at the same points, the paper's and
    the viewports' rectangles, every text with its content, at the left end
    of its measured box, as long and as high, in a text style named after the
    SVG's font family (what viewports show of their views, cut to their
    boxes on the layer "content", is checked by ViewportContentTest.py);
  - the title block is the block "title-block", inserted once, whose
    attributes carry the block's values and match its attribute definitions.
Then `publish` of two copies and a damaged file with two jobs: each copy's
files are byte for byte the render's, in its own folder; the damaged file is
reported and the exit is 1; without a terminal, a plain line per document.

    DxfSheetsTest.py <qim-sheet> <work folder>
"""
import math
import os
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET

import ezdxf
from ezdxf.lldxf.encoding import decode_dxf_unicode

SVG = "{http://www.w3.org/2000/svg}"
LAYERS = {"frame", "title-block", "viewports", "titles", "text", "content"}
TOLERANCE = 0.01  # mm

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def run(qim_sheet, work, *arguments, expect=0):
    done = subprocess.run([qim_sheet, *arguments], cwd=work, capture_output=True, text=True)
    if done.returncode != expect:
        sys.exit(f"qim-sheet {' '.join(arguments)}: exit {done.returncode}\n{done.stdout}\n{done.stderr}")
    return done


def segment(a, b):
    return tuple(sorted([(a[0], a[1]), (b[0], b[1])]))


def near(a, b):
    flat = lambda v: [x for part in v for x in (part if isinstance(part, tuple) else (part,))]
    return all(abs(x - y) < TOLERANCE for x, y in zip(flat(a), flat(b)))


def unmatched(ours, theirs):
    """What of either list has no counterpart within the tolerance in the other."""
    left = list(theirs)
    missing = []
    for item in ours:
        match = next((i for i, other in enumerate(left) if near(item, other)), None)
        if match is None:
            missing.append(item)
        else:
            left.pop(match)
    return missing + left


def svg_shapes(path):
    """Lines, arcs (their end points), rectangles and texts of an SVG sheet, in sheet coordinates (Y up)."""
    root = ET.parse(path).getroot()
    # The frame's element is the group holding the title block's labels.
    in_frame = set()
    for group in root.iter(SVG + "g"):
        group_texts = [t.text for t in group.iter(SVG + "text")]
        if "图号" in group_texts:
            in_frame.update(id(t) for t in group.iter(SVG + "text"))
    shown = set()
    for group in root.iter(SVG + "g"):
        if group.get("class") == "viewport-content":
            shown.update(id(e) for e in group.iter())
    lines, arcs, rects, texts = [], [], {}, []
    for element in root.iter():
        if id(element) in shown:
            continue
        kind = element.get("class")
        if element.tag == SVG + "path":
            numbers = [float(n) for n in re.findall(r"-?[\d.]+(?:e-?\d+)?", element.get("d"))]
            start, end = (numbers[0], -numbers[1]), (numbers[-2], -numbers[-1])
            (lines if kind == "line" else arcs).append(segment(start, end))
        elif element.tag == SVG + "rect":
            x, y, w, h = (float(element.get(a)) for a in ("x", "y", "width", "height"))
            rects.setdefault(kind, []).append((x, -y - h, x + w, -y))
        elif element.tag == SVG + "text":
            x, top, w, h = (float(n) for n in element.get("data-box").split())
            texts.append({"text": element.text or "", "x": x, "bottom": -top - h, "width": w, "height": h,
                          "family": element.get("font-family"), "frame": id(element) in in_frame})
    return lines, arcs, rects, texts


def dxf_text(entity, layer):
    insert, align = entity.dxf.insert, entity.dxf.align_point
    return {"text": decode_dxf_unicode(entity.dxf.text), "x": insert.x, "y": insert.y, "end": align.x,
            "height": entity.dxf.height, "style": entity.dxf.style, "layer": layer}


def dxf_shapes(doc):
    """The same of a DXF file, the title block's entities placed where it is inserted."""
    lines, arcs, rects, texts = [], [], {}, []
    entities = []
    for entity in doc.modelspace():
        if entity.dxftype() == "INSERT":
            entities += [(e, e.dxf.layer) for e in entity.virtual_entities()
                         if e.dxftype() != "ATTDEF"]
            entities += [(a, a.dxf.layer) for a in entity.attribs]
        else:
            entities.append((entity, entity.dxf.layer))
    for entity, layer in entities:
        if layer == "content":
            continue
        kind = entity.dxftype()
        if kind == "LINE":
            lines.append(segment(entity.dxf.start.vec2, entity.dxf.end.vec2))
        elif kind in ("ARC", "CIRCLE"):
            c, r = entity.dxf.center, entity.dxf.radius
            a0 = math.radians(entity.dxf.get("start_angle", 0))
            a1 = math.radians(entity.dxf.get("end_angle", 360))
            arcs.append(segment((c.x + r * math.cos(a0), c.y + r * math.sin(a0)),
                                (c.x + r * math.cos(a1), c.y + r * math.sin(a1))))
        elif kind == "LWPOLYLINE":
            points = [p[:2] for p in entity.get_points()]
            xs, ys = [p[0] for p in points], [p[1] for p in points]
            check(entity.closed and len(points) == 4, f"{layer} polyline is not a closed rectangle")
            rects.setdefault(layer, []).append((min(xs), min(ys), max(xs), max(ys)))
        elif kind in ("TEXT", "ATTRIB"):
            texts.append(dxf_text(entity, layer))
    return lines, arcs, rects, texts


def check_title_block(name, doc):
    inserts = [e for e in doc.modelspace() if e.dxftype() == "INSERT"]
    check(len(inserts) == 1 and inserts[0].dxf.name == "title-block",
          f"{name}: not one insert of the title block: {[i.dxf.name for i in inserts]}")
    if not inserts:
        return
    block = doc.blocks.get("title-block")
    definitions = {e.dxf.tag: e for e in block if e.dxftype() == "ATTDEF"}
    attributes = {a.dxf.tag: decode_dxf_unicode(a.dxf.text) for a in inserts[0].attribs}
    check(attributes and set(attributes) == set(definitions),
          f"{name}: attributes {sorted(attributes)} against definitions {sorted(definitions)}")
    labels = [decode_dxf_unicode(e.dxf.text) for e in block if e.dxftype() == "TEXT"]
    prompts = [decode_dxf_unicode(d.dxf.prompt) for d in definitions.values()]
    check(sorted(prompts) == sorted(labels), f"{name}: prompts {prompts} are not the labels {labels}")
    check(any(v.startswith("建施") for v in attributes.values()), f"{name}: no sheet name among {attributes}")
    # Each value prompted by its own label: the nearest label left of it on its row
    # (the frame data's rows hold one pair, the office fields' rows two).
    label_texts = [e for e in block if e.dxftype() == "TEXT"]
    for tag, definition in definitions.items():
        at = definition.dxf.insert
        left = [t for t in label_texts if abs(t.dxf.insert.y - at.y) < TOLERANCE and t.dxf.insert.x < at.x]
        own = max(left, key=lambda t: t.dxf.insert.x, default=None)
        prompt = decode_dxf_unicode(definition.dxf.prompt)
        check(own is not None and decode_dxf_unicode(own.dxf.text) == prompt,
              f"{name}: {tag} ({attributes.get(tag)!r}) is prompted by {prompt!r}, not the label left of it")
    by_prompt = {decode_dxf_unicode(d.dxf.prompt): attributes.get(tag) for tag, d in definitions.items()}
    for label, value in (("图纸名称", name), ("设计", "王工"), ("日期", "2026-12")):
        check(by_prompt.get(label) == value, f"{name}: the attribute of {label} is {by_prompt.get(label)!r}, not {value!r}")


def check_sheet(name, svg_path, dxf_path):
    try:
        doc = ezdxf.readfile(dxf_path)
    except (IOError, ezdxf.DXFError) as error:
        failures.append(f"{name}: ezdxf cannot read it: {error}")
        return
    auditor = doc.audit()
    check(not auditor.errors, f"{name}: audit errors {[e.message for e in auditor.errors]}")
    check(doc.header.get("$INSUNITS") == 4, f"{name}: units {doc.header.get('$INSUNITS')}, not millimetres")
    check(LAYERS <= {layer.dxf.name for layer in doc.layers}, f"{name}: layers {[l.dxf.name for l in doc.layers]}")
    svg_lines, svg_arcs, svg_rects, svg_texts = svg_shapes(svg_path)
    lines, arcs, rects, texts = dxf_shapes(doc)
    for kind, ours, theirs in (("lines", lines, svg_lines), ("arcs", arcs, svg_arcs),
                               ("paper", rects.get("frame", []), svg_rects.get("paper", [])),
                               ("viewports", rects.get("viewports", []), svg_rects.get("viewport", []))):
        differ = unmatched(ours, theirs)
        check(not differ, f"{name}: {kind} differ: {differ[:6]}")
        check(theirs or kind == "arcs", f"{name}: the SVG shows no {kind}")
    check(len(texts) == len(svg_texts), f"{name}: {len(texts)} texts, the SVG shows {len(svg_texts)}")
    for shown in svg_texts:
        found = [t for t in texts if t["text"] == shown["text"] and abs(t["x"] - shown["x"]) < TOLERANCE]
        if not found:
            failures.append(f"{name}: no text {shown['text']!r} at x {shown['x']}")
            continue
        t = min(found, key=lambda t: abs(t["y"] - shown["bottom"]))
        check(abs(t["end"] - t["x"] - shown["width"]) < TOLERANCE, f"{name}: {shown['text']!r} is not as long")
        check(abs(t["height"] - shown["height"]) < TOLERANCE, f"{name}: {shown['text']!r} is not as high")
        check(shown["bottom"] - TOLERANCE <= t["y"] <= shown["bottom"] + shown["height"],
              f"{name}: {shown['text']!r} baseline {t['y']} outside its box")
        layer = "title-block" if shown["frame"] else "titles"
        check(t["layer"] == layer, f"{name}: {shown['text']!r} on layer {t['layer']}, not {layer}")
        style = doc.styles.get(t["style"])
        family = style.get_extended_font_data()[0] if style is not None else None
        check(family == shown["family"], f"{name}: {shown['text']!r} in style {t['style']} of {family}")
    check_title_block(name, doc)


def check_publish(qim_sheet, work, dxf_folder):
    shutil.copy(os.path.join(work, "demo.qimdoc"), os.path.join(work, "copy.qimdoc"))
    with open(os.path.join(work, "damaged.qimdoc"), "w") as f:
        f.write("not a document\n")
    done = run(qim_sheet, work, "publish", "demo.qimdoc", "damaged.qimdoc", "copy.qimdoc", "--out", "published",
               "--format", "dxf", "--jobs", "2", expect=1)
    check("damaged.qimdoc" in done.stderr, f"publish does not name the damaged file: {done.stderr}")
    for document in ("demo.qimdoc", "damaged.qimdoc", "copy.qimdoc"):
        check(re.search(r"^\[\d/3\] " + re.escape(document) + ": ", done.stdout, re.M),
              f"publish says no plain line of {document}:\n{done.stdout}")
        check(re.search("^" + re.escape(document) + r"\s+\d+\s+\d+\s+[\d.]+ s\s+(ok|failed)$", done.stdout, re.M),
              f"the summary has no row of {document}:\n{done.stdout}")
    check("3 documents, 6 files drawn as dxf" in done.stdout and "1 failed" in done.stdout,
          f"publish's summary:\n{done.stdout}")
    for folder in ("demo", "copy"):
        published = sorted(os.listdir(os.path.join(work, "published", folder)))
        check(published == sorted(os.listdir(dxf_folder)), f"published/{folder} holds {published}")
        for file in published:
            with open(os.path.join(work, "published", folder, file), "rb") as a, \
                    open(os.path.join(dxf_folder, file), "rb") as b:
                check(a.read() == b.read(), f"published/{folder}/{file} is not the render's")
    check(not os.path.exists(os.path.join(work, "published", "damaged")), "the damaged file got a folder")
    # One document, three jobs: its sheets drawn in shares by three workers, written together.
    run(qim_sheet, work, "publish", "demo.qimdoc", "--out", "shared", "--format", "dxf", "--jobs", "3")
    shared = sorted(os.listdir(os.path.join(work, "shared", "demo")))
    check(shared == sorted(os.listdir(dxf_folder)), f"shared/demo holds {shared}")
    for file in shared:
        with open(os.path.join(work, "shared", "demo", file), "rb") as a, open(os.path.join(dxf_folder, file), "rb") as b:
            check(a.read() == b.read(), f"shared/demo/{file} is not the render's")


def main():
    qim_sheet, work = os.path.abspath(sys.argv[1]), sys.argv[2]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    run(qim_sheet, work, "demo")
    run(qim_sheet, work, "render", "demo.qimdoc", "svg")
    run(qim_sheet, work, "render", "demo.qimdoc", "dxf", "--format", "dxf")
    svgs = sorted(f for f in os.listdir(os.path.join(work, "svg")) if f.endswith(".svg"))
    dxfs = sorted(f for f in os.listdir(os.path.join(work, "dxf")))
    check(svgs and [f[:-4] for f in dxfs] == [f[:-4] for f in svgs], f"DXF files {dxfs} against SVG files {svgs}")
    for svg in svgs:
        sheet = svg[:-4]
        check_sheet(sheet, os.path.join(work, "svg", svg), os.path.join(work, "dxf", sheet + ".dxf"))
    check_publish(qim_sheet, work, os.path.join(work, "dxf"))
    if failures:
        print("\n".join(failures))
        sys.exit(1)
    print(f"{len(svgs)} sheets: the DXF files show what the SVGs do; publish wrote the same files")


main()
