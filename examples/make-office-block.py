#!/usr/bin/python3
"""Writes office-block.dxf, an office's title block as a CAD program would
make one: a 180 x 40 mm block of ruled cells, the office's mark, fixed labels
as TEXT and the values as ATTDEFs whose tags qim-sheet fills from a frame.

    /usr/bin/python3 examples/make-office-block.py examples/office-block.dxf
"""
import sys

import ezdxf

WIDTH, HEIGHT, ROW = 180.0, 40.0, 8.0
TEXT_HEIGHT = 3.0

# (label, tag, column's left edge, row from the top)
CELLS = [
    ("项目", "PROJECT", 40, 0), ("阶段", "STAGE", 120, 0),
    ("图名", "TITLE", 40, 1), ("比例", "SCALE", 120, 1),
    ("设计", "DESIGNED", 40, 2), ("制图", "DRAWN", 120, 2),
    ("校对", "CHECKED", 40, 3), ("审定", "APPROVED", 120, 3),
    ("日期", "DATE", 40, 4), ("图号", "NUMBER", 120, 4),
]
LABEL_WIDTH = 14


def main(path):
    doc = ezdxf.new("R2000", setup=False)
    doc.header["$INSUNITS"] = 4
    doc.styles.new("office", dxfattribs={"font": "simhei.ttf"})
    msp = doc.modelspace()
    msp.add_lwpolyline([(0, 0), (WIDTH, 0), (WIDTH, HEIGHT), (0, HEIGHT)], close=True)
    for row in range(1, 5):
        msp.add_line((40, row * ROW), (WIDTH, row * ROW))
    for x in (40, 40 + LABEL_WIDTH, 120, 120 + LABEL_WIDTH):
        msp.add_line((x, 0), (x, HEIGHT))
    # The office's mark: a ring with an arc inside, and its name under it.
    msp.add_circle((20, 26), 9)
    msp.add_arc((20, 26), 5, 200, 340)
    msp.add_text("示例设计院", height=3.5, dxfattribs={"style": "office"}).set_placement(
        (20, 8), align=ezdxf.enums.TextEntityAlignment.MIDDLE_CENTER)
    for label, tag, left, row in CELLS:
        middle = HEIGHT - (row + 0.5) * ROW
        msp.add_text(label, height=TEXT_HEIGHT, dxfattribs={"style": "office"}).set_placement(
            (left + 2, middle), align=ezdxf.enums.TextEntityAlignment.MIDDLE_LEFT)
        definition = msp.add_attdef(tag, insert=(left + LABEL_WIDTH + 2, middle), text=tag.lower(),
                                    dxfattribs={"height": TEXT_HEIGHT, "style": "office", "prompt": label})
        definition.set_placement((left + LABEL_WIDTH + 2, middle), align=ezdxf.enums.TextEntityAlignment.MIDDLE_LEFT)
    # A tag no frame value fills keeps its default text.
    msp.add_attdef("CLIENT", insert=(2, 1.5), text="业主：示例置业",
                   dxfattribs={"height": 2.5, "style": "office", "prompt": "业主"})
    doc.saveas(path)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "office-block.dxf")
