#!/usr/bin/env python3
"""Writes resources/defaultsymlib.sym, the editor's default symbol library.

The named symbols are drawn one by one. The topographic ranges (the codes that the MapInfo
style mapping pairs with the topographic fonts) are built from a frame that tells the family
(hydrography, forest, industry ...) and an inner mark that tells the symbol, so that every code
has a look of its own. Format: engine/LIBRARIES.md.
"""

import math
import os
import sys


def num(v):
    v = round(v, 1)
    if v == int(v):
        return str(int(v))
    return f"{v:.1f}"


def pts(points):
    return " ".join(f"{num(x)} {num(y)}" for x, y in points)


def poly(n, r, start=90.0, cx=0.0, cy=0.0):
    return [(cx + r * math.cos(math.radians(start + i * 360.0 / n)),
             cy + r * math.sin(math.radians(start + i * 360.0 / n))) for i in range(n)]


def star(n, r_out, r_in, cx=0.0, cy=0.0):
    out = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(90 + i * 180.0 / n)
        out.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return out


def square(h, cx=0.0, cy=0.0):
    return [(cx - h, cy - h), (cx + h, cy - h), (cx + h, cy + h), (cx - h, cy + h)]


# ------------------------------------------------------------------------------------------
# Inner marks: small signs drawn around (cx, cy), s = scale (1 fills a circle of radius ~20).

def mark(k, cx=0.0, cy=0.0, s=1.0):
    def p(x, y):
        return (cx + x * s, cy + y * s)

    def P(*xy):
        return pts([p(x, y) for x, y in zip(xy[0::2], xy[1::2])])

    r = lambda v: num(v * s)
    c = f"{num(cx)} {num(cy)}"
    marks = [
        [f"FILLCIRCLE {c} {r(7)}"],                                       # dot
        [f"LINE {P(-18, 0, 18, 0)}", f"LINE {P(0, -18, 0, 18)}"],         # plus
        [f"LINE {P(-14, -14, 14, 14)}", f"LINE {P(-14, 14, 14, -14)}"],   # cross
        [f"LINE {P(-18, 0, 18, 0)}"],                                     # bar
        [f"LINE {P(0, -18, 0, 18)}"],                                     # upright
        [f"CIRCLE {c} {r(12)}"],                                          # ring
        [f"FILLPOLYGON {P(-10, -10, 10, -10, 10, 10, -10, 10)}"],         # block
        [f"FILLPOLYGON {P(0, 14, -13, -9, 13, -9)}"],                     # tooth
        [f"FILLCIRCLE {pts([p(-10, 0)])} {r(5)}",                         # two dots
         f"FILLCIRCLE {pts([p(10, 0)])} {r(5)}"],
        [f"FILLCIRCLE {pts([p(0, 10)])} {r(4.5)}",                        # three dots
         f"FILLCIRCLE {pts([p(-10, -7)])} {r(4.5)}",
         f"FILLCIRCLE {pts([p(10, -7)])} {r(4.5)}"],
        [f"LINE {P(-18, -3, -12, 5, -6, -3, 0, 5, 6, -3, 12, 5, 18, -3)}"],  # wave
        [f"LINE {P(-16, -8, 0, 10, 16, -8)}"],                            # chevron
        [f"LINE {P(-16, 6, 16, 6)}", f"LINE {P(-16, -6, 16, -6)}"],       # equals
        [f"POLYGON {P(-11, -11, 11, -11, 11, 11, -11, 11)}"],             # hollow block
        [f"LINE {P(0, -16, 0, 16)}", f"LINE {P(-9, 6, 0, 16, 9, 6)}"],    # arrow
        [f"LINE {P(-16, 0, 16, 0)}", f"LINE {P(-8, -14, 8, 14)}",         # asterisk
         f"LINE {P(-8, 14, 8, -14)}"],
    ]
    return marks[k]


MARK_COUNT = 16


# ------------------------------------------------------------------------------------------
# Frames: (commands, mark centre x, y, mark scale, marks on paper)

def frame_circle():
    return ["CIRCLE 0 0 42"], 0, 0, 1.0, False


def frame_square():
    return [f"POLYGON {pts(square(38))}"], 0, 0, 1.0, False


def frame_triangle():
    return [f"POLYGON {pts(poly(3, 46, 90, 0, -6))}"], 0, -8, 0.75, False


def frame_diamond():
    return [f"POLYGON {pts(poly(4, 46, 90))}"], 0, 0, 0.85, False


def frame_hexagon():
    return [f"POLYGON {pts(poly(6, 44, 90))}"], 0, 0, 1.0, False


def frame_triangle_down():
    return [f"POLYGON {pts(poly(3, 46, -90, 0, 6))}"], 0, 8, 0.75, False


def frame_pentagon():
    return [f"POLYGON {pts(poly(5, 44, 90))}"], 0, -2, 0.95, False


def frame_octagon():
    return [f"POLYGON {pts(poly(8, 44, 22.5))}"], 0, 0, 1.0, False


def frame_double_circle():
    return ["CIRCLE 0 0 44", "WIDTH 4", "CIRCLE 0 0 34", "WIDTH 6"], 0, 0, 0.9, False


def frame_double_square():
    return [f"POLYGON {pts(square(42))}", "WIDTH 4", f"POLYGON {pts(square(32))}",
            "WIDTH 6"], 0, 0, 0.9, False


def frame_disc():
    return ["FILLCIRCLE 0 0 42"], 0, 0, 1.0, True


def frame_block():
    return [f"FILLPOLYGON {pts(square(38))}"], 0, 0, 1.0, True


def frame_round_tree():
    return ["CIRCLE 0 12 30", "LINE 0 -18 0 -46", "LINE -14 -46 14 -46"], 0, 12, 0.85, False


def frame_conifer():
    return [f"POLYGON 0 46 -30 -22 30 -22", "LINE 0 -22 0 -46", "LINE -12 -46 12 -46"], \
        0, 2, 0.7, False


def frame_bush():
    return ["CIRCLE -20 -8 18", "CIRCLE 20 -8 18", "CIRCLE 0 18 20", "LINE -40 -40 40 -40"], \
        0, 18, 0.55, False


def frame_road():
    return ["LINE -48 14 48 14", "LINE -48 -14 48 -14"], 0, 0, 0.6, False


def frame_shield():
    return [f"POLYGON -36 40 36 40 36 0 0 -44 -36 0"], 0, 8, 0.9, False


def frame_waves():
    wave = lambda y: "LINE " + pts([(-42 + 14 * i, y + (5 if i % 2 else -5)) for i in range(7)])
    return [wave(-30), wave(-44)], 0, 12, 1.0, False


def frame_drop():
    outline = [(0, 46)] + [(22 * math.cos(math.radians(a)), -10 + 22 * math.sin(math.radians(a)))
                           for a in range(20, -201, -20)]
    return [f"POLYGON {pts(outline)}"], 0, -8, 0.7, False


def frame_circle_wave():
    wave = "LINE " + pts([(-30 + 10 * i, -18 + (4 if i % 2 else -4)) for i in range(7)])
    return ["CIRCLE 0 0 44", wave], 0, 10, 0.8, False


def frame_square_waves():
    wave = "LINE " + pts([(-36 + 12 * i, -46 + (4 if i % 2 else -4)) for i in range(7)])
    return [f"POLYGON -34 -30 34 -30 34 38 -34 38", wave], 0, 4, 0.85, False


def frame_swamp():
    return ["LINE -44 -30 -14 -30", "LINE 14 -30 44 -30", "LINE -40 -44 40 -44",
            "LINE -6 -30 -14 -14", "LINE 0 -30 0 -10", "LINE 6 -30 14 -14"], 0, 18, 1.0, False


def frame_factory():
    return ["POLYGON -40 -38 40 -38 40 14 -40 14", "POLYGON 18 14 18 44 30 44 30 14"], \
        0, -12, 0.8, False


def frame_reservoir():
    return ["CIRCLE 0 8 32", "LINE -44 -38 44 -38", "LINE -20 -16 -28 -38",
            "LINE 20 -16 28 -38"], 0, 8, 0.8, False


def frame_tower():
    return ["POLYGON -16 -44 16 -44 16 20 -16 20", "POLYGON -24 20 24 20 0 46"], \
        0, -12, 0.6, False


def frame_gear():
    cmds = [f"POLYGON {pts(poly(8, 34, 22.5))}"]
    for x, y in poly(8, 34, 0):
        cmds.append(f"LINE {num(x)} {num(y)} {num(x * 1.32)} {num(y * 1.32)}")
    return cmds, 0, 0, 0.85, False


def frame_mast():
    return ["LINE -30 -46 0 46 30 -46", "LINE -20 -16 20 -16", "LINE -10 16 10 16"], \
        0, -34, 0.5, False


def frame_tuft():
    return ["LINE -40 -44 40 -44", "LINE 0 -44 0 2", "LINE -4 -44 -26 -4",
            "LINE 4 -44 26 -4"], 0, 24, 0.8, False


def frame_sapling():
    return ["LINE 0 -46 0 -4", "CIRCLE 0 14 18", "LINE -18 -46 18 -46"], 0, 14, 0.6, False


def frame_mound():
    return ["ARC 0 -30 42 0 180", "LINE -46 -30 46 -30"], 0, -6, 0.8, False


def frame_house():
    return ["POLYGON -34 -40 34 -40 34 10 0 44 -34 10"], 0, -10, 0.9, False


def frame_house_filled():
    return ["FILLPOLYGON -34 -40 34 -40 34 10 0 44 -34 10"], 0, -10, 0.9, True


FAMILIES = [
    # (MapInfo font, code ranges, frames)
    ("UZ10000", [(60001, 60094), (60129, 60222)],
     [frame_circle, frame_square, frame_triangle, frame_diamond, frame_hexagon,
      frame_triangle_down, frame_pentagon, frame_octagon, frame_double_circle,
      frame_double_square, frame_disc, frame_block]),
    ("UZ10000les", [(60224, 60268)], [frame_round_tree, frame_conifer, frame_bush]),
    ("UZdorogi", [(60271, 60284)], [frame_road]),
    ("ROvovezovu", [(60287, 60297)], [frame_shield]),
    ("UZgidrografia", [(60301, 60353)],
     [frame_waves, frame_drop, frame_circle_wave, frame_square_waves]),
    ("UZgrunt_bolota", [(60356, 60369)], [frame_swamp]),
    ("UZprom_obiekt", [(60372, 60442)],
     [frame_factory, frame_reservoir, frame_tower, frame_gear, frame_mast]),
    ("UZrastenie", [(60445, 60480)], [frame_tuft, frame_bush, frame_sapling]),
    ("UZrelief", [(60482, 60491)], [frame_mound]),
    ("UZstroenie_zdanie", [(60494, 60522)], [frame_house, frame_house_filled]),
]

# MapInfo character of the first code of each range, for the entry names.
FIRST_CHAR = {60001: 33, 60129: 161, 60224: 65, 60271: 33, 60287: 33, 60301: 33, 60356: 33,
              60372: 33, 60445: 33, 60482: 33, 60494: 33}


def family_entries():
    entries = {}
    for font, ranges, frames in FAMILIES:
        codes = [c for lo, hi in ranges for c in range(lo, hi + 1)]
        assert len(codes) <= len(frames) * MARK_COUNT, font
        index = 0
        for lo, hi in ranges:
            for code in range(lo, hi + 1):
                frame_cmds, mx, my, ms, paper = frames[index // MARK_COUNT]()
                cmds = ["WIDTH 6"] + frame_cmds + ["WIDTH 5"]
                if paper:
                    cmds.append("PAPER")
                cmds += mark(index % MARK_COUNT, mx, my, ms)
                name = f"{font}, знак {FIRST_CHAR[lo] + code - lo}"
                entries[code] = (name, cmds)
                index += 1
    return entries


def map_symbols():
    """The codes paired with MapInfo's "Map Symbols" 32..67 (100015..100050)."""
    shapes = {
        "square": square(36),
        "diamond": poly(4, 44, 90),
        "star": star(5, 46, 19),
        "triangle": poly(3, 46, 90, 0, -6),
        "triangle_down": poly(3, 46, -90, 0, 6),
    }

    def shadowed(points):
        shifted = [(x + 8, y - 8) for x, y in points]
        moved = [(x - 3, y + 3) for x, y in points]
        return [f"FILLPOLYGON {pts(shifted)}", "PAPER", f"FILLPOLYGON {pts(moved)}", "INK",
                f"POLYGON {pts(moved)}"]

    glyphs = [
        ("Квадрат", [f"FILLPOLYGON {pts(shapes['square'])}"]),
        ("Ромб", [f"FILLPOLYGON {pts(shapes['diamond'])}"]),
        ("Круг", ["FILLCIRCLE 0 0 40"]),
        ("Звезда", [f"FILLPOLYGON {pts(shapes['star'])}"]),
        ("Треугольник", [f"FILLPOLYGON {pts(shapes['triangle'])}"]),
        ("Треугольник вниз", [f"FILLPOLYGON {pts(shapes['triangle_down'])}"]),
        ("Квадрат, контур", [f"POLYGON {pts(shapes['square'])}"]),
        ("Ромб, контур", [f"POLYGON {pts(shapes['diamond'])}"]),
        ("Круг, контур", ["CIRCLE 0 0 40"]),
        ("Звезда, контур", [f"POLYGON {pts(shapes['star'])}"]),
        ("Треугольник, контур", [f"POLYGON {pts(shapes['triangle'])}"]),
        ("Треугольник вниз, контур", [f"POLYGON {pts(shapes['triangle_down'])}"]),
        ("Квадрат с тенью", shadowed(square(30))),
        ("Ромб с тенью", shadowed(poly(4, 38, 90))),
        ("Круг с тенью", ["FILLCIRCLE 5 -5 36", "PAPER", "FILLCIRCLE -3 3 34", "INK",
                          "CIRCLE -3 3 34"]),
        ("Звезда с тенью", shadowed(star(5, 40, 16))),
        ("Треугольник с тенью", shadowed(poly(3, 40, 90, 0, -4))),
        ("Плюс", ["WIDTH 10", "LINE -42 0 42 0", "LINE 0 -42 0 42"]),
        ("Косой крест", ["WIDTH 10", "LINE -32 -32 32 32", "LINE -32 32 32 -32"]),
        ("Снежинка", ["WIDTH 8", "LINE -42 0 42 0", "LINE -21 -36 21 36", "LINE -21 36 21 -36"]),
        ("Круг с косым крестом", ["CIRCLE 0 0 42", "LINE -28 -28 28 28", "LINE -28 28 28 -28"]),
        ("Квадрат с косым крестом", [f"POLYGON {pts(square(38))}", "LINE -38 -38 38 38",
                                     "LINE -38 38 38 -38"]),
        ("Квадрат с плюсом", [f"POLYGON {pts(square(38))}", "LINE -38 0 38 0", "LINE 0 -38 0 38"]),
        ("Флаг", ["LINE -24 -46 -24 46", "FILLPOLYGON -24 46 34 30 -24 14"]),
        ("Булавка", ["FILLCIRCLE 0 18 24", "FILLPOLYGON -20 6 20 6 0 -46", "PAPER",
                     "FILLCIRCLE 0 18 9"]),
        ("Дом", ["FILLPOLYGON -34 -40 34 -40 34 8 0 42 -34 8"]),
        ("Храм", [f"POLYGON -28 -44 28 -44 28 4 -28 4", "LINE 0 4 0 46", "LINE -14 32 14 32"]),
        ("Стрелка вверх", ["FILLPOLYGON 0 46 -30 8 -12 8 -12 -44 12 -44 12 8 30 8"]),
        ("Стрелка вправо", ["FILLPOLYGON 46 0 8 30 8 12 -44 12 -44 -12 8 -12 8 -30"]),
        ("Кольцо", ["WIDTH 12", "CIRCLE 0 0 34"]),
        ("Круг, половина", ["CIRCLE 0 0 40", "PIE 0 0 40 90 180"]),
        ("Квадрат, половина", [f"POLYGON {pts(square(36))}", "FILLPOLYGON -36 -36 36 -36 -36 36"]),
        ("Шестиугольник, контур", [f"POLYGON {pts(poly(6, 44, 90))}"]),
        ("Шестиугольник", [f"FILLPOLYGON {pts(poly(6, 44, 90))}"]),
        ("Роза ветров", [f"FILLPOLYGON {pts(star(4, 48, 10))}", f"POLYGON {pts(star(4, 30, 8))}",
                         "CIRCLE 0 0 22"]),
        ("Квадрат в квадрате", [f"POLYGON {pts(square(42))}", f"FILLPOLYGON {pts(square(20))}"]),
    ]
    assert len(glyphs) == 36
    return {100015 + i: (f"{name} (Map Symbols {32 + i})", cmds)
            for i, (name, cmds) in enumerate(glyphs)}


def digit_marker(points):
    return ["CIRCLE 0 0 44", "WIDTH 8", f"LINE {pts(points)}"]


NAMED = {
    0: ("Точка", ["FILLCIRCLE 0 0 14"]),
    31: ("Стрелка севера", ["POLYGON 0 30 14 -44 0 -30 -14 -44", "FILLPOLYGON 0 30 -14 -44 0 -30",
                            "WIDTH 5", "LINE -8 36 -8 49 8 36 8 49"]),
    36: ("Колодец", ["CIRCLE 0 0 42", "CIRCLE 0 0 24", "FILLCIRCLE 0 0 7"]),
    84: ("Дерево", ["CIRCLE 0 14 30", "LINE 0 -16 0 -46", "LINE -16 -46 16 -46",
                    "FILLCIRCLE 0 14 6"]),
    342: ("Столб, опора", [f"POLYGON {pts(square(30))}", "FILLCIRCLE 0 0 14"]),
    1300: ("Пикет", ["LINE -46 0 -14 0", "LINE 14 0 46 0", "LINE 0 -46 0 -14", "LINE 0 14 0 46",
                     "CIRCLE 0 0 9", "FILLCIRCLE 0 0 3"]),
    2360: ("Точечный объект", ["CIRCLE 0 0 40", "LINE -22 0 22 0", "LINE 0 -22 0 22"]),
    100001: ("Опорная точка", [f"POLYGON {pts(poly(3, 46, 90, 0, -4))}", "FILLCIRCLE 0 0 7"]),
    100004: ("Первая точка построения", digit_marker([(-12, 16), (4, 30), (4, -30)]) +
             ["LINE -12 -30 18 -30"]),
    100005: ("Вторая точка построения",
             digit_marker([(-16, 18), (-8, 28), (8, 28), (16, 18), (16, 8), (-16, -30),
                           (18, -30)])),
    100006: ("Третья точка построения",
             digit_marker([(-16, 28), (16, 28), (0, 4), (12, -2), (16, -14), (8, -28),
                           (-8, -30), (-18, -22)])),
    # A door swing among the building signs: the leaf and its quarter circle.
    60494: ("UZstroenie_zdanie, знак 33: дверь",
            ["LINE -40 -40 44 -40", "WIDTH 8", "LINE -40 -40 -40 44", "WIDTH 4",
             "ARC -40 -40 84 0 90"]),
}


def main():
    entries = {}
    entries.update(family_entries())
    entries.update(map_symbols())
    entries.update(NAMED)
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "resources",
                                                                 "defaultsymlib.sym")
    with open(target, "w", encoding="utf-8", newline="\n") as out:
        out.write("# Point symbols of the editor (format: engine/LIBRARIES.md).\n")
        out.write("# Made by scripts/make_symbol_library.py; edit the script, not this file.\n")
        out.write("KVZLIB SYMBOLS 1\n")
        for code in sorted(entries):
            name, cmds = entries[code]
            out.write(f"\nENTRY {code} {name}\n")
            for cmd in cmds:
                out.write(f"  {cmd}\n")
            out.write("END\n")
    print(f"{len(entries)} symbols written to {target}")


if __name__ == "__main__":
    main()
