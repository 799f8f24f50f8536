"""Every DXF file of Debian's librecad-data through read-dxf-files: each is
opened or refused with a message naming it, nothing crashes, the sheet
templates and plan symbols all open, and what they hold is what ezdxf (a
second reader) counts in them.

usage: LibreCadFilesTest.py <read-dxf-files> <folder>"""
import collections
import os
import re
import subprocess
import sys

from ezdxf import recover

KINDS = {"LINE": "lines", "ARC": "arcs", "CIRCLE": "arcs", "POLYLINE": "polylines", "LWPOLYLINE": "polylines",
         "TEXT": "texts", "MTEXT": "texts", "INSERT": "inserts"}
# The folders whose files must open: the A0-A4 sheet templates, the empty
# template and the plan symbols.
MUST_OPEN = ("library/sheets/", "library/templates/", "library/plan/")


def dxf_files(folder):
    found = []
    for root, _, names in os.walk(folder):
        found += [os.path.join(root, n) for n in names if n.lower().endswith(".dxf")]
    return sorted(found)


def ezdxf_counts(path):
    try:
        doc, _ = recover.readfile(path)
    except Exception:  # noqa: BLE001 -- a file ezdxf cannot read is left uncompared
        return None
    counts = collections.Counter()
    for layout in doc.layouts:
        for entity in layout:
            if entity.dxftype() in KINDS:
                counts[KINDS[entity.dxftype()]] += 1
    return counts


def main():
    tool, folder = sys.argv[1], sys.argv[2]
    files = dxf_files(folder)
    if not files:
        sys.exit(f"no DXF files under {folder}: is librecad-data installed?")
    run = subprocess.run([tool, folder], capture_output=True, text=True, errors="replace", timeout=540)
    if run.returncode != 0:
        sys.exit(f"read-dxf-files exited {run.returncode}:\n{run.stderr[-2000:]}")
    lines = run.stdout.splitlines()
    failures = []
    seen = {}
    for line in lines[:-1]:
        match = re.match(r"(opened|refused) (.+?\.dxf): (.*)$", line, re.IGNORECASE)
        if not match:
            failures.append(f"a line that names no file: {line!r}")
            continue
        seen[match.group(2)] = (match.group(1), match.group(3))
    missing = [f for f in files if f not in seen]
    failures += [f"{f}: no line says whether it opened" for f in missing]
    opened = [f for f, (verdict, _) in seen.items() if verdict == "opened"]
    if lines[-1] != f"{len(files)} DXF files: {len(opened)} opened, {len(files) - len(opened)} refused":
        failures.append(f"summary {lines[-1]!r}")
    compared = 0
    for path in files:
        verdict, detail = seen.get(path, ("missing", ""))
        must = any(part in path for part in MUST_OPEN)
        if must and verdict != "opened":
            failures.append(f"{path}: {verdict} {detail}")
            continue
        if not must or verdict != "opened":
            continue
        ours = {k: int(v) for k, v in re.findall(r"(lines|arcs|polylines|texts|inserts) (\d+)", detail)}
        theirs = ezdxf_counts(path)
        if theirs is None:
            continue
        compared += 1
        for kind in ("lines", "arcs", "polylines", "texts", "inserts"):
            if ours.get(kind, -1) != theirs[kind]:
                failures.append(f"{path}: {kind} {ours.get(kind)} read, ezdxf counts {theirs[kind]}")
    print(f"{lines[-1]}; {compared} sheet, template and plan files counted alike by ezdxf")
    if failures:
        print("\n".join(failures[:40]))
        sys.exit(1)


main()
