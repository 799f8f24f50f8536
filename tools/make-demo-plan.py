#!/usr/bin/python3
"""Writes examples/demo-plan.dxf: the demonstration's small flat, walls and
door swings of its own, its furniture as empty blocks named after plan
symbols of Debian's librecad-data, which qim-sheet finds in the symbol
folder the description names. Needs Debian's python3-ezdxf."""
import math
import sys

import ezdxf

OUT = sys.argv[1] if len(sys.argv) > 1 else "examples/demo-plan.dxf"

doc = ezdxf.new("R2000", setup=False)
doc.header["$INSUNITS"] = 4  # millimetres
doc.layers.add("WALL", lineweight=50)
doc.layers.add("DOOR", lineweight=18)
doc.layers.add("FURNITURE", lineweight=18)
doc.layers.add("TEXT", lineweight=18)
msp = doc.modelspace()

W, H, T, I = 12000, 8000, 240, 120  # the flat, its outer and inner walls

def band(x0, y0, x1, y1, gaps=()):
    """A wall from (x0, y0) to (x1, y1) as its two faces, broken at the door gaps (from, to along it)."""
    horizontal = abs(y1 - y0) < abs(x1 - x0)
    start, end = (x0, x1) if horizontal else (y0, y1)
    cuts = [start] + [v for g in sorted(gaps) for v in g] + [end]
    for a, b in zip(cuts[0::2], cuts[1::2]):
        if horizontal:
            msp.add_lwpolyline([(a, y0), (b, y0), (b, y1), (a, y1)], close=True, dxfattribs={"layer": "WALL"})
        else:
            msp.add_lwpolyline([(x0, a), (x1, a), (x1, b), (x0, b)], close=True, dxfattribs={"layer": "WALL"})

# Outer walls; the entrance in the bottom wall of the living room.
band(0, 0, W, T, gaps=[(2000, 3000)])
band(0, H - T, W, H)
band(0, T, T, H - T)
band(W - T, T, W - T + T, H - T)
# Inner walls: living room | the rest at x = 6000; bedroom above y = 3500; bath | kitchen at x = 9000.
band(6000, T, 6000 + I, H - T, gaps=[(5000, 5900), (1200, 2100)])
band(6000 + I, 3500, W - T, 3500 + I, gaps=[(10200, 11100)])
band(9000, T, 9000 + I, 3500, gaps=[])

def door(hinge, leaf, start_deg):
    """A door leaf `leaf` long at the hinge, open at start_deg, its swing a quarter arc."""
    x, y = hinge
    a = math.radians(start_deg)
    msp.add_line((x, y), (x + leaf * math.cos(a), y + leaf * math.sin(a)), dxfattribs={"layer": "DOOR"})
    msp.add_arc((x, y), leaf, start_deg - 90, start_deg, dxfattribs={"layer": "DOOR"})

door((2000, T), 1000, 90)               # entrance, opening in
door((6000 + I, 5000), 900, 90)         # bedroom
door((6000 + I, 1200), 900, 90)         # bath
door((10200, 3500), 900, 0)             # kitchen, from the bedroom side down

def symbol(name, at, degrees=0, scale=1.0):
    if name not in doc.blocks:
        doc.blocks.new(name=name)  # empty: the symbol folder gives what it holds
    msp.add_blockref(name, at, dxfattribs={"layer": "FURNITURE", "rotation": degrees,
                                            "xscale": scale, "yscale": scale})

symbol("Chair-sofa-V", (3000, H - T))                 # against the top wall of the living room
symbol("Table-coffee-V", (3000, 5600))
symbol("Table-dining-E", (1200, 3200))
symbol("Bed-double-E", (W - T, 5800), 180)           # its head against the right wall
symbol("Wardrobe-E", (8600, H - T))
symbol("Bathroom-bath-E", (6400, 3500 - 380))
symbol("Bathroom-toilet-E", (8200, T), 180)
symbol("Bathroom-basin-V", (7200, T), 180)
symbol("Kitchen-sink-E", (10500, T), 180)
symbol("Kitchen-cooker-V", (W - T, 1500), -90)

for text, at in [("客厅", (3000, 3800)), ("卧室", (9000, 4600)), ("卫生间", (7500, 1800)), ("厨房", (10500, 2600))]:
    msp.add_text(text, dxfattribs={"layer": "TEXT", "height": 350}).set_placement(
        at, align=ezdxf.enums.TextEntityAlignment.MIDDLE_CENTER)

doc.saveas(OUT)
