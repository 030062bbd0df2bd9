#!/usr/bin/env python3
"""Writes the pictures of the program's own commands: resources/icons/actions/*.svg.

usage: scripts/make_action_pictures.py [--check]

Every picture is drawn on one 24 x 24 grid with one stroke width and a small palette: the ink
and accents of the program's icon theme (Breeze) and the fill colours of the wall materials,
so that the field commands read as one family beside the theme's generic ones. A picture must
read at 16 px: one main shape, at most one modifier in the lower right corner.

The files are committed; run this after changing a picture. --check only compares.
Only SVG Tiny 1.2 is used (no patterns, clip paths or masks), which is what Qt draws.
"""

import math
import sys
from pathlib import Path

OUT = Path(__file__).resolve().parent.parent / "resources" / "icons" / "actions"

# One stroke width for every line of every picture.
SW = 1.5

# The palette.
INK = "#232629"  # the theme's text colour: outlines and lines
PAPER = "#ffffff"
ACCENT = "#3daee9"  # the theme's highlight: what the command adds or acts on
GREEN = "#27ae60"  # add, create
RED = "#da4453"  # delete, cut, clear
# Wall material fills (the wall thematic colours of the plan).
WALL = "#fbc8b3"  # concrete
BRICK = "#f4ccca"
STONE = "#ffffa4"
GLASS = "#b0d8ff"  # shell rock; the glass of windows and glass doors
GREY = "#dfdfdf"  # material not set; plain shapes
WOOD = "#ffd8b0"  # the stairs' treads

PICTURES = {}


def picture(name):
    def register(fn):
        PICTURES[name] = fn
        return fn

    return register


def badged(base, pictures):
    """One base shape with a modifier each: {picture name: badge}."""
    for name, badge in pictures.items():
        PICTURES[name] = lambda badge=badge: base() + badge()


def f(v):
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if s == "-0" else s


def style(fill="none", stroke=INK, dash=None, opacity=None, cap="round", join="round"):
    parts = [f'fill="{fill}"']
    if stroke:
        parts.append(f'stroke="{stroke}" stroke-width="{f(SW)}"')
        parts.append(f'stroke-linecap="{cap}" stroke-linejoin="{join}"')
        if dash:
            parts.append(f'stroke-dasharray="{dash}"')
    else:
        parts.append('stroke="none"')
    if opacity is not None:
        parts.append(f'fill-opacity="{f(opacity)}"')
    return " ".join(parts)


def rect(x, y, w, h, fill="none", stroke=INK, rx=0, dash=None, opacity=None):
    r = f' rx="{f(rx)}"' if rx else ""
    return (f'<rect x="{f(x)}" y="{f(y)}" width="{f(w)}" height="{f(h)}"{r} '
            f'{style(fill, stroke, dash, opacity, cap="butt", join="miter")}/>')


def line(x1, y1, x2, y2, stroke=INK, dash=None, cap="round"):
    return (f'<line x1="{f(x1)}" y1="{f(y1)}" x2="{f(x2)}" y2="{f(y2)}" '
            f'{style("none", stroke, dash, cap=cap)}/>')


def poly(points, fill="none", stroke=INK, closed=True, dash=None, opacity=None):
    pts = " ".join(f"{f(x)},{f(y)}" for x, y in points)
    tag = "polygon" if closed else "polyline"
    return f'<{tag} points="{pts}" {style(fill, stroke, dash, opacity)}/>'


def path(d, fill="none", stroke=INK, dash=None, evenodd=False, opacity=None):
    rule = ' fill-rule="evenodd"' if evenodd else ""
    return f'<path d="{d}"{rule} {style(fill, stroke, dash, opacity)}/>'


def circle(cx, cy, r, fill="none", stroke=INK, dash=None):
    return f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{f(r)}" {style(fill, stroke, dash)}/>'


def ellipse(cx, cy, rx, ry, fill="none", stroke=INK):
    return (f'<ellipse cx="{f(cx)}" cy="{f(cy)}" rx="{f(rx)}" ry="{f(ry)}" '
            f'{style(fill, stroke)}/>')


def dot(x, y, color=ACCENT, r=2):
    """A node or point: a filled disc without an outline."""
    return circle(x, y, r, fill=color, stroke=None)


def head(x1, y1, x2, y2, color=ACCENT, size=4.5):
    """A filled arrow head at (x2, y2) pointing away from (x1, y1)."""
    a = math.atan2(y2 - y1, x2 - x1)
    left = (x2 - size * math.cos(a - 0.45), y2 - size * math.sin(a - 0.45))
    right = (x2 - size * math.cos(a + 0.45), y2 - size * math.sin(a + 0.45))
    return poly([(x2, y2), left, right], fill=color, stroke=None)


def arrow(x1, y1, x2, y2, color=ACCENT, size=4.5, both=False):
    """A line with a head at its end (and at its start when both)."""
    a = math.atan2(y2 - y1, x2 - x1)
    back = size * 0.8
    sx, sy = (x1 + back * math.cos(a), y1 + back * math.sin(a)) if both else (x1, y1)
    ex, ey = x2 - back * math.cos(a), y2 - back * math.sin(a)
    out = [line(sx, sy, ex, ey, stroke=color, cap="butt"), head(x1, y1, x2, y2, color, size)]
    if both:
        out.append(head(x2, y2, x1, y1, color, size))
    return "".join(out)


def arc_path(cx, cy, r, a1, a2):
    """An arc of the circle from angle a1 to a2 (degrees, counter-clockwise on the screen)."""
    x1, y1 = cx + r * math.cos(math.radians(a1)), cy - r * math.sin(math.radians(a1))
    x2, y2 = cx + r * math.cos(math.radians(a2)), cy - r * math.sin(math.radians(a2))
    large = 1 if abs(a2 - a1) > 180 else 0
    sweep = 0 if a2 > a1 else 1
    return f"M{f(x1)} {f(y1)} A{f(r)} {f(r)} 0 {large} {sweep} {f(x2)} {f(y2)}"


def hatch(x, y, w, h, step=3.0, stroke=INK):
    """Diagonal hatch lines inside a rectangle (no clip paths in SVG Tiny)."""
    out = []
    k = step
    while k < w + h:
        # Line x + y' = const, from the lower-left to the upper-right edge of the box.
        x1, y1 = x + max(0.0, k - h), y + min(h, k)
        x2, y2 = x + min(w, k), y + max(0.0, k - w)
        out.append(line(x1, y1, x2, y2, stroke=stroke, cap="butt"))
        k += step
    return "".join(out)


# --- modifiers in the lower right corner --------------------------------------------------


def badge_disc(color):
    return circle(18, 18, 5.25, fill=color, stroke=None)


def plus_badge():
    return badge_disc(GREEN) + line(18, 15, 18, 21, PAPER) + line(15, 18, 21, 18, PAPER)


def cross_badge():
    return (badge_disc(RED) + line(16, 16, 20, 20, PAPER) + line(20, 16, 16, 20, PAPER))


def check_badge():
    return badge_disc(GREEN) + poly([(15.25, 18.25), (17.25, 20.25), (20.75, 15.75)],
                                    stroke=PAPER, closed=False)


def pencil_badge():
    """A pencil lying from the lower left to the upper right."""
    body = [(13.5, 22.5), (13.5, 19.5), (20, 13), (23, 16), (16.5, 22.5)]
    return (poly(body, fill=STONE, stroke=INK) + line(18.5, 14.5, 21.5, 17.5))


def open_badge():
    """An arrow out of a box: open."""
    return badge_disc(ACCENT) + line(18, 21, 18, 15.5, PAPER) + poly(
        [(15.5, 17.5), (18, 15), (20.5, 17.5)], stroke=PAPER, closed=False)


def eye(cx, cy, w=9.0, h=5.0, stroke=INK):
    d = (f"M{f(cx - w)} {f(cy)} Q{f(cx)} {f(cy - 2 * h)} {f(cx + w)} {f(cy)} "
         f"Q{f(cx)} {f(cy + 2 * h)} {f(cx - w)} {f(cy)} Z")
    return path(d, fill=PAPER, stroke=stroke) + circle(cx, cy, 2.25, fill=ACCENT, stroke=INK)


def gear(cx, cy, r=5.0, teeth=6):
    pts = []
    for i in range(teeth * 2):
        a = math.pi * i / teeth
        rr = r if i % 2 == 0 else r * 0.72
        for d in (-0.22, 0.22):
            pts.append((cx + rr * math.cos(a + d), cy + rr * math.sin(a + d)))
    return poly(pts, fill=GREY, stroke=INK) + circle(cx, cy, r * 0.3, fill=PAPER, stroke=INK)


# --- the plan's elements -------------------------------------------------------------------


def band(x1, x2, y, t=6.0, fill=WALL, dash=None):
    """A straight wall from x1 to x2, its upper side at y, t thick."""
    return rect(x1, y, x2 - x1, t, fill=fill, dash=dash)


def wall_with_gap(y, t, g1, g2, x1=1.5, x2=22.5, fill=WALL):
    """A wall with an opening from g1 to g2: the two pieces and the jambs."""
    return band(x1, g1, y, t, fill) + band(g2, x2, y, t, fill)


def glass(x1, x2, y, t):
    return rect(x1, y, x2 - x1, t, fill=GLASS)


def flight(x, y, w, h, step):
    out = [rect(x, y, w, h, fill=WOOD)]
    k = x + step
    while k < x + w - 0.1:
        out.append(line(k, y, k, y + h, cap="butt"))
        k += step
    return "".join(out)


def layers(y0=2.5, fill_top=WALL, count=3, gap=4.0):
    """Floors: sheets stacked on each other, seen from above at a slant."""
    out = []
    for i in reversed(range(count)):
        y = y0 + i * gap
        out.append(poly([(2, y + 4), (11, y), (20, y + 4), (11, y + 8)],
                        fill=fill_top if i == 0 else PAPER))
    return "".join(out)


def sheet(x, y, w, h, fill=PAPER, fold=4.0):
    """A page with a folded corner."""
    body = [(x, y), (x + w - fold, y), (x + w, y + fold), (x + w, y + h), (x, y + h)]
    return (poly(body, fill=fill) +
            poly([(x + w - fold, y), (x + w - fold, y + fold), (x + w, y + fold)], fill=GREY))


def text_lines(x, y, w, rows, gap=2.5, stroke=INK):
    return "".join(line(x, y + i * gap, x + w * (0.65 if i == rows - 1 else 1), y + i * gap,
                        stroke=stroke, cap="butt") for i in range(rows))


def underlay_tile(x=2.5, y=3.5, w=15.0, h=13.0, opacity=None):
    """An underlay: a raster picture under the plan (the sky, a hill and the sun)."""
    return (rect(x, y, w, h, fill=GLASS, opacity=opacity) +
            poly([(x, y + h), (x + w * 0.4, y + h * 0.45), (x + w * 0.65, y + h * 0.7),
                  (x + w * 0.8, y + h * 0.55), (x + w, y + h * 0.8), (x + w, y + h)], fill=WALL) +
            circle(x + w * 0.75, y + h * 0.28, 1.6, fill=STONE, stroke=INK))


def plan_sketch(x, y, w, h):
    """A small plan inside a frame: an L-shaped outline of walls."""
    return poly([(x + 3, y + h - 3), (x + 3, y + 3), (x + w - 3, y + 3), (x + w - 3, y + h * 0.55),
                 (x + w * 0.5, y + h * 0.55), (x + w * 0.5, y + h - 3)], fill=WALL)


def digit(ch, x, y, s=4.0, stroke=INK):
    """Digits and the few letters drawn with strokes (no fonts in the pictures)."""
    w, h = s * 0.6, s
    shapes = {
        "1": [[(x, y + h * 0.25), (x + w * 0.5, y), (x + w * 0.5, y + h)]],
        "2": [[(x, y + h * 0.2), (x + w * 0.3, y), (x + w, y), (x + w, y + h * 0.4),
               (x, y + h), (x + w, y + h)]],
        "3": [[(x, y), (x + w, y), (x + w * 0.35, y + h * 0.45), (x + w, y + h * 0.6),
               (x + w, y + h), (x, y + h)]],
        "4": [[(x + w * 0.8, y + h), (x + w * 0.8, y), (x, y + h * 0.65), (x + w, y + h * 0.65)]],
        "T": [[(x, y), (x + w, y)], [(x + w / 2, y), (x + w / 2, y + h)]],
        "x": [[(x, y + h * 0.3), (x + w, y + h)], [(x + w, y + h * 0.3), (x, y + h)]],
        "y": [[(x, y + h * 0.3), (x + w / 2, y + h * 0.7)],
              [(x + w, y + h * 0.3), (x + w * 0.2, y + h * 1.2)]],
        "N": [[(x, y + h), (x, y), (x + w, y + h), (x + w, y)]],
        "i": [[(x + w / 2, y + h * 0.4), (x + w / 2, y + h)]],
    }
    if ch == "S":
        # The area's letter, drawn round so that it never reads as a five.
        def pt(px, py):
            return f"{f(x + px * w)} {f(y + py * h)}"

        d = (f"M{pt(1, 0.2)} C{pt(0.85, 0)} {pt(0.6, 0)} {pt(0.5, 0)} "
             f"C{pt(0.2, 0)} {pt(0, 0.1)} {pt(0, 0.27)} C{pt(0, 0.5)} {pt(1, 0.45)} {pt(1, 0.73)} "
             f"C{pt(1, 0.9)} {pt(0.8, 1)} {pt(0.5, 1)} C{pt(0.4, 1)} {pt(0.15, 1)} {pt(0, 0.8)}")
        return path(d, stroke=stroke)
    out = "".join(poly(p, stroke=stroke, closed=False) for p in shapes[ch])
    if ch == "i":
        out += dot(x + w / 2, y + h * 0.05, stroke, r=0.9)
    return out


def house(x, y, s=1.0, fill=BRICK):
    """A small house: walls, roof and a door, s = scale of a 10 x 10 drawing."""

    def p(px, py):
        return (x + px * s, y + py * s)

    return (poly([p(1, 4.5), p(5, 0.5), p(9, 4.5), p(9, 10), p(1, 10)], fill=fill) +
            rect(x + 4 * s, y + 6.5 * s, 2 * s, 3.5 * s, fill=INK, stroke=None))


# --- walls ---------------------------------------------------------------------------------


@picture("wall")
def _():
    return band(1.5, 22.5, 8, 8)


@picture("wall-4side")
def _():
    d = "M3 3 H21 V21 H3 Z M7.5 7.5 V16.5 H16.5 V7.5 Z"
    return path(d, fill=WALL, evenodd=True)


@picture("wall-diffside")
def _():
    return poly([(2, 10.5), (22, 6), (22, 18), (2, 13.5)], fill=WALL)


@picture("wall-round-radius")
def _():
    d = ("M12 2.5 A9.5 9.5 0 1 1 11.99 2.5 Z M12 7 A5 5 0 1 0 12.01 7 Z")
    return path(d, fill=WALL, evenodd=True) + line(12, 12, 21.5, 12, ACCENT) + dot(12, 12)


@picture("wall-round-diameter")
def _():
    d = ("M12 2.5 A9.5 9.5 0 1 1 11.99 2.5 Z M12 7 A5 5 0 1 0 12.01 7 Z")
    return (path(d, fill=WALL, evenodd=True) + line(2.5, 12, 21.5, 12, ACCENT) +
            dot(2.5, 12) + dot(21.5, 12))


@picture("wall-end")
def _():
    return (band(1.5, 12, 8, 8) +
            poly([(12, 4.5), (15.5, 8.5), (11, 12), (15.5, 15.5), (12, 19.5)], closed=False))


def cursor_line(y):
    return line(1.5, y, 22.5, y, ACCENT) + dot(2, y) + dot(22, y)


@picture("wall-pos-up")
def _():
    return band(4, 20, 5, 7) + cursor_line(12)


@picture("wall-pos-down")
def _():
    return band(4, 20, 12, 7) + cursor_line(12)


@picture("wall-pos-center")
def _():
    return band(4, 20, 8.5, 7) + cursor_line(12)


@picture("wall-corner")
def _():
    return (band(2, 13, 14, 7) + rect(14, 2, 7, 11, fill=WALL) +
            rect(14, 14, 7, 7, fill=ACCENT, stroke=INK))


@picture("wall-resize")
def _():
    return (band(2, 22, 12, 7) + glass(13, 19, 13.5, 4) +
            line(2, 5.5, 22, 5.5, INK, dash="2 2", cap="butt") + arrow(7.5, 11, 7.5, 5.5))


@picture("wall-move")
def _():
    return (band(7, 22, 2.5, 6, fill="none", dash="2 2") + band(2, 17, 14.5, 6) +
            glass(9, 14, 15.75, 3.5) + arrow(5, 13, 10.5, 8.5))


@picture("wall-cut")
def _():
    return (band(2, 10, 9) + band(14, 22, 9) + line(16, 3, 8, 21, RED))


@picture("wall-pick")
def _():
    """A pipette taking the parameters of a wall."""
    return (band(2, 22, 15, 6) + line(8, 13.5, 15, 6.5) + line(7.5, 12, 10.5, 15, INK) +
            circle(17.5, 4.5, 3, fill=ACCENT, stroke=INK) + dot(7, 14, INK, 1.2))


@picture("wall-style")
def _():
    return (rect(2, 8, 7, 8, fill=WALL) + rect(9, 8, 6, 8, fill=STONE) +
            rect(15, 8, 7, 8, fill=GLASS))


@picture("wall-to-rect")
def _():
    return (rect(2, 8, 20, 8) + rect(2, 8, 7, 8, fill=WALL) + arrow(10.5, 12, 20, 12))


@picture("rect-to-wall")
def _():
    return (rect(2, 8, 20, 8, fill=WALL) + rect(2, 8, 7, 8, fill=PAPER) +
            arrow(4, 4, 12, 4) + line(2, 4, 4, 4, ACCENT))


# --- doors, windows and empty openings ----------------------------------------------------


@picture("door")
def _():
    return (wall_with_gap(15, 6, 7, 19) + path("M7 3 A12 12 0 0 1 19 15", stroke=ACCENT) +
            line(7, 15, 7, 3, INK))


@picture("door-glass")
def _():
    return (wall_with_gap(15, 6, 7, 19) + path("M9 3 A12 12 0 0 1 19 15", stroke=ACCENT) +
            rect(6, 3, 3, 12, fill=GLASS))


@picture("door-opening")
def _():
    return (wall_with_gap(15, 6, 7, 19) +
            path("M7 3 A12 12 0 0 1 19 15", stroke=ACCENT, dash="2.5 2") +
            line(7, 15, 19, 15, INK, dash="2 2", cap="butt"))


@picture("window")
def _():
    return wall_with_gap(7, 10, 6, 18) + glass(6, 18, 9, 6) + line(6, 12, 18, 12, cap="butt")


@picture("window-double")
def _():
    return (wall_with_gap(7, 10, 6, 18) + glass(6, 18, 8.5, 7) +
            line(6, 10.75, 18, 10.75, cap="butt") + line(6, 13.25, 18, 13.25, cap="butt"))


@picture("window-opening")
def _():
    return (wall_with_gap(7, 10, 6, 18) +
            rect(6, 9, 12, 6, fill="none", stroke=ACCENT, dash="2 1.5"))


@picture("window-thin")
def _():
    return wall_with_gap(10, 4, 6, 18) + glass(6, 18, 10, 4) + line(6, 12, 18, 12, cap="butt")


@picture("opening-invisible")
def _():
    return (wall_with_gap(7, 10, 7, 17) + line(7, 7, 17, 7, INK, dash="2 2", cap="butt") +
            line(7, 17, 17, 17, INK, dash="2 2", cap="butt"))


@picture("opening-arch")
def _():
    """An arch is told by its shape: the wall seen from the front with the arched hole."""
    return path("M2 3 H22 V21 H2 Z M7.5 21 V12 A4.5 4.5 0 0 1 16.5 12 V21 Z", fill=WALL,
                evenodd=True)


@picture("opening-filled")
def _():
    return (wall_with_gap(7, 10, 7, 17) + rect(7, 7, 10, 10, fill=GREY) +
            hatch(7, 7, 10, 10, 3))


# --- stairs -------------------------------------------------------------------------------


@picture("stairs-by-step")
def _():
    return (flight(2, 9, 20, 12, 4) + rect(10, 9, 4, 12, fill=ACCENT) +
            arrow(10, 4.5, 14, 4.5, INK, 2.5, both=True) + line(10, 2.5, 10, 7, cap="butt") +
            line(14, 2.5, 14, 7, cap="butt"))


@picture("stairs-by-count")
def _():
    """The walking line over every step: the flight is laid out by its count of steps."""
    return (flight(2, 6, 20, 14, 4) + dot(4, 13, ACCENT, 1.6) + arrow(4, 13, 22.5, 13, ACCENT, 5))


# --- floors -------------------------------------------------------------------------------


badged(layers, {"floor-add": plus_badge, "floor-delete": cross_badge, "floor-edit": pencil_badge})


@picture("floor-duplicate")
def _():
    return (layers(count=2, gap=4) + poly([(6, 13), (15, 9), (24, 13), (15, 17)], fill=WALL,
                                          dash="2 1.5"))


def scale_bar(x, y, w, h=3.5, parts=4):
    out = [rect(x, y, w, h, fill=PAPER)]
    step = w / parts
    for i in range(0, parts, 2):
        out.append(rect(x + i * step, y, step, h, fill=INK, stroke=None))
    return "".join(out)


@picture("floor-scale")
def _():
    return layers(y0=1.5, count=2, gap=4) + scale_bar(2, 17, 20)


@picture("map-scale")
def _():
    return (digit("1", 6, 3, 8) + dot(12.5, 5.5, INK, 1.1) + dot(12.5, 9.5, INK, 1.1) +
            scale_bar(2, 15, 20, 4))


# --- underlay -----------------------------------------------------------------------------


badged(underlay_tile,
       {"underlay-new": plus_badge, "underlay-open": open_badge, "underlay-close": cross_badge})


@picture("underlay-translucent")
def _():
    return (rect(2.5, 2.5, 13, 11, fill=GLASS) + rect(8.5, 9.5, 13, 11, fill=WALL, opacity=0.55))


@picture("underlay-register")
def _():
    return (underlay_tile() + circle(17.5, 17.5, 4, stroke=ACCENT) +
            line(17.5, 11.5, 17.5, 23, ACCENT, cap="butt") + line(11.5, 17.5, 23, 17.5, ACCENT,
                                                                cap="butt"))


@picture("underlay-entire")
def _():
    corners = "".join(poly(p, closed=False) for p in (
        [(1.5, 6), (1.5, 1.5), (6, 1.5)], [(18, 1.5), (22.5, 1.5), (22.5, 6)],
        [(22.5, 18), (22.5, 22.5), (18, 22.5)], [(6, 22.5), (1.5, 22.5), (1.5, 18)]))
    return corners + underlay_tile(5.5, 6, 13, 12)


# --- free drawing ---------------------------------------------------------------------------


@picture("draw-symbol")
def _():
    return poly([(12, 3), (21, 19), (3, 19)], fill=GREY) + dot(12, 13.5, INK, 2)


@picture("draw-line")
def _():
    return line(4, 20, 20, 4) + dot(4, 20) + dot(20, 4)


@picture("draw-polyline")
def _():
    pts = [(3, 19), (8, 6), (15, 16), (21, 4)]
    return poly(pts, closed=False) + "".join(dot(x, y) for x, y in pts)


@picture("draw-arc")
def _():
    return path("M3 19 A10 10 0 0 1 21 19") + dot(3, 19) + dot(21, 19) + dot(12, 9.1)


@picture("draw-curve")
def _():
    return path("M3 18 C7 2 15 22 21 6") + dot(3, 18) + dot(21, 6)


@picture("draw-parallel")
def _():
    return (line(3, 13, 15, 3) + line(9, 21, 21, 11) + arrow(9, 8, 14.5, 14.5, ACCENT, 3.5))


@picture("draw-rect")
def _():
    return rect(3, 6, 18, 12, fill=GREY)


@picture("draw-rect-round")
def _():
    return rect(3, 6, 18, 12, fill=GREY, rx=4)


@picture("draw-parallelogram")
def _():
    return poly([(2.5, 18), (8, 6), (21.5, 6), (16, 18)], fill=GREY)


@picture("draw-polygon")
def _():
    return poly([(3, 20), (5, 6), (13, 3), (21, 9), (17, 20)], fill=GREY)


@picture("draw-circle-center")
def _():
    return circle(12, 12, 9, fill=GREY) + line(12, 12, 21, 12, ACCENT) + dot(12, 12)


@picture("draw-circle-side")
def _():
    return circle(12, 12, 9, fill=GREY) + line(3, 12, 21, 12, ACCENT) + dot(3, 12) + dot(21, 12)


@picture("draw-ellipse")
def _():
    return ellipse(12, 12, 10, 6.5, fill=GREY)


@picture("draw-text")
def _():
    t = [(4, 3), (20, 3), (20, 8), (18, 8), (17, 6), (14, 6), (14, 18), (16.5, 19), (16.5, 21),
         (7.5, 21), (7.5, 19), (10, 18), (10, 6), (7, 6), (6, 8), (4, 8)]
    return poly(t, fill=INK, stroke=None)


@picture("text-edit")
def _():
    t = [(2, 2), (16, 2), (16, 6.5), (14.5, 6.5), (13.5, 4.5), (11, 4.5), (11, 15), (13, 16),
         (13, 17.5), (5, 17.5), (5, 16), (7, 15), (7, 4.5), (4.5, 4.5), (3.5, 6.5), (2, 6.5)]
    return poly(t, fill=INK, stroke=None) + pencil_badge()


@picture("draw-ortho")
def _():
    return (poly([(3, 21), (3, 3), (12, 3), (12, 12), (21, 12), (21, 21)], fill=GREY) +
            poly([(3, 6.5), (6.5, 6.5), (6.5, 3)], stroke=ACCENT, closed=False) +
            poly([(12, 15.5), (15.5, 15.5), (15.5, 12)], stroke=ACCENT, closed=False))


@picture("draw-direction")
def _():
    return arrow(3, 21, 21, 3, INK, 7)


@picture("draw-leader")
def _():
    return (dot(4, 20, INK, 2.2) + poly([(4, 20), (11, 10), (22, 10)], closed=False) +
            line(12, 6.5, 21, 6.5, ACCENT, cap="butt") + line(12, 3.5, 18, 3.5, ACCENT, cap="butt"))


@picture("draw-distance")
def _():
    return (line(3, 9, 3, 21, cap="butt") + line(21, 9, 21, 21, cap="butt") +
            arrow(3, 15, 21, 15, INK, 4, both=True) + line(9, 10, 15, 10, ACCENT, cap="butt"))


@picture("ruler")
def _():
    body = [(2, 16), (16, 2), (22, 8), (8, 22)]
    ticks = "".join(line(5 + 2.5 * i, 13 - 2.5 * i, 6.75 + 2.5 * i + (1.2 if i % 2 else 0),
                         14.75 - 2.5 * i + (1.2 if i % 2 else 0), cap="butt") for i in range(5))
    return poly(body, fill=STONE) + ticks


# --- object operations ----------------------------------------------------------------------


@picture("geo-size")
def _():
    return (rect(3, 8, 13, 13, fill=GREY) + arrow(3, 4, 16, 4, ACCENT, 3.5, both=True) +
            arrow(20, 8, 20, 21, ACCENT, 3.5, both=True))


@picture("geo-move")
def _():
    return (rect(2.5, 12.5, 9, 9, fill="none", dash="2 1.5") + rect(12.5, 2.5, 9, 9, fill=GREY) +
            arrow(8, 16, 16, 8, ACCENT, 4.5) + line(4, 6, 9, 6, INK, cap="butt") +
            line(4, 4, 4, 8, cap="butt") + line(9, 4, 9, 8, cap="butt"))


@picture("geo-clone")
def _():
    return (rect(2.5, 12.5, 8, 8, fill=GREY) + rect(8, 8, 8, 8, fill=GREY, dash="2 1.5") +
            rect(13.5, 3.5, 8, 8, fill=GREY, dash="2 1.5"))


@picture("geo-rotate-horizontal")
def _():
    return (poly([(4, 14), (15, 5), (18.5, 9.5), (7.5, 18.5)], fill=GREY) +
            line(2, 21.5, 22, 21.5, ACCENT, cap="butt") +
            path("M19 13 A8 8 0 0 1 21 19", stroke=ACCENT) + head(20.5, 16, 21, 19.5, ACCENT, 3.5))


@picture("geo-rotate-3pt")
def _():
    return (path("M5 17 A9 9 0 0 1 17 5", stroke=ACCENT) + head(14, 5.5, 17.5, 5, ACCENT, 4) +
            dot(12, 12, INK, 2) + dot(5, 19) + dot(19, 5) + line(12, 12, 5, 19, INK, dash="2 1.5") +
            line(12, 12, 19, 5, INK, dash="2 1.5"))


@picture("geo-rotate-angle")
def _():
    return (rect(9, 4, 11, 7, fill=GREY) + line(4, 20, 20, 20) + line(4, 20, 14, 10, INK) +
            path(arc_path(4, 20, 9, 0, 45), stroke=ACCENT) + dot(4, 20, INK, 1.8))


@picture("geo-split-line")
def _():
    return (poly([(2, 18), (8, 8), (10.5, 11)], closed=False) +
            poly([(13.5, 13), (16, 16), (22, 5)], closed=False) + dot(12, 12, RED, 2.5))


@picture("geo-info")
def _():
    pts = [(3, 19), (4, 5), (14, 3), (15, 17)]
    return (poly(pts, fill=GREY) + "".join(dot(x, y) for x, y in pts) +
            badge_disc(ACCENT) + line(18, 17.25, 18, 21, PAPER, cap="butt") +
            dot(18, 15.2, PAPER, 1))


@picture("geo-by-coordinates")
def _():
    return (arrow(3, 21, 3, 2.5, INK, 4) + arrow(3, 21, 21.5, 21, INK, 4) +
            line(3, 9, 15, 9, ACCENT, dash="2 1.5", cap="butt") +
            line(15, 21, 15, 9, ACCENT, dash="2 1.5", cap="butt") + dot(15, 9, ACCENT, 2.5))


@picture("geo-dims-inside")
def _():
    return (rect(3, 3, 18, 18, fill=GREY) + arrow(5.5, 9, 18.5, 9, INK, 3.5, both=True) +
            line(8, 13.5, 16, 13.5, ACCENT, cap="butt"))


@picture("geo-dims-outside")
def _():
    return (rect(3, 10, 18, 11, fill=GREY) + arrow(3, 5, 21, 5, INK, 3.5, both=True) +
            line(3, 2, 3, 8.5, cap="butt") + line(21, 2, 21, 8.5, cap="butt"))


@picture("geo-node-numbers")
def _():
    return (poly([(4, 20), (12, 10), (20, 20)], fill=GREY) + dot(4, 20) + dot(12, 10) +
            dot(20, 20) + digit("1", 2, 10.5, 6) + digit("2", 10.5, 1.5, 6) +
            digit("3", 17.5, 10.5, 6))


@picture("geo-side-lengths")
def _():
    return (poly([(3, 21), (3, 9), (21, 9), (21, 21)], fill=GREY) +
            arrow(3, 4.5, 21, 4.5, ACCENT, 3.5, both=True) +
            line(7.5, 15, 16.5, 15, INK, cap="butt"))


@picture("geo-area")
def _():
    return (poly([(3, 20), (4, 5), (14, 3), (21, 12), (16, 20)], fill=STONE) +
            digit("S", 9.5, 8, 7))


@picture("geo-temp-clear")
def _():
    return (line(2, 5, 20, 5, INK, dash="2 2", cap="butt") +
            line(5, 2, 5, 19, INK, dash="2 2", cap="butt") +
            line(3, 16, 15, 4, INK, dash="2 2", cap="butt") + cross_badge())


@picture("geo-temp-save")
def _():
    return (line(2, 5, 20, 5, INK, dash="2 2", cap="butt") +
            line(5, 2, 5, 19, INK, dash="2 2", cap="butt") +
            arrow(2, 10, 14, 10, INK, 3, both=True) + check_badge())


@picture("geo-to-line")
def _():
    pts = [(3, 19), (4, 4), (20, 4), (20, 19)]
    return (poly(pts, closed=False) + line(3, 19, 20, 19, RED, dash="2 2", cap="butt") +
            "".join(dot(x, y) for x, y in pts))


@picture("geo-to-region")
def _():
    pts = [(3, 19), (4, 4), (20, 4), (20, 19)]
    return (poly(pts, fill=GREY, stroke=None) + poly(pts, closed=False) +
            line(3, 19, 20, 19, ACCENT) + dot(3, 19) + dot(20, 19))


@picture("geo-target")
def _():
    return (rect(3, 3, 13, 13, fill=GREY) + circle(15, 15, 6, fill=PAPER, stroke=ACCENT) +
            dot(15, 15) + line(15, 7, 15, 10, ACCENT, cap="butt") +
            line(15, 20, 15, 23, ACCENT, cap="butt") + line(7, 15, 10, 15, ACCENT, cap="butt") +
            line(20, 15, 23, 15, ACCENT, cap="butt"))


@picture("geo-join")
def _():
    return (poly([(3, 3), (14, 3), (14, 10), (21, 10), (21, 21), (10, 21), (10, 14), (3, 14)],
                 fill=GREY) + line(10, 14, 14, 14, ACCENT, dash="1.5 1.5", cap="butt") +
            line(14, 10, 14, 14, ACCENT, dash="1.5 1.5", cap="butt"))


@picture("geo-remove-part")
def _():
    return (poly([(3, 3), (21, 3), (21, 12), (12, 12), (12, 21), (3, 21)], fill=GREY) +
            rect(12, 12, 9, 9, fill="none", stroke=RED, dash="2 1.5"))


@picture("geo-union")
def _():
    return (poly([(2, 12), (7, 3), (12, 12), (17, 3), (22, 12), (17, 21), (7, 21)], fill=GREY) +
            line(7, 21, 12, 12, INK, dash="1.5 1.5") + line(12, 12, 17, 21, INK, dash="1.5 1.5"))


@picture("geo-fix-xy")
def _():
    return (line(4, 20, 18, 3.5, INK, dash="2 2", cap="butt") + line(4, 20, 4, 3, ACCENT) +
            line(4, 20, 21, 20, ACCENT) + poly([(4, 15.5), (8.5, 15.5), (8.5, 20)],
                                               closed=False))


@picture("geo-reverse")
def _():
    return (path("M19 9 A8 8 0 1 0 20 14", stroke=INK) + head(19.5, 11.5, 19.5, 5.5, ACCENT, 5) +
            arrow(9, 12, 15, 12, ACCENT, 3.5, both=True))


@picture("geo-to-typical")
def _():
    return (rect(3, 3, 14, 14, fill=GREY, dash="2 1.5") + rect(7, 7, 14, 14, fill=PAPER) +
            line(7, 7, 21, 21, ACCENT) + line(21, 7, 7, 21, ACCENT))


@picture("geo-delete-duplicates")
def _():
    return rect(3, 3, 12, 12, fill=GREY) + rect(6, 6, 12, 12, fill=GREY, dash="2 1.5") + \
        cross_badge()


# --- reference points -----------------------------------------------------------------------


def station(x, y, color=ACCENT):
    """A reference point: a ring with a dot, as surveyors mark a station."""
    return circle(x, y, 3, fill=PAPER, stroke=color) + dot(x, y, color, 1.25)


@picture("ref-point")
def _():
    return (line(11, 2, 11, 20, INK, cap="butt") + line(2, 11, 20, 11, INK, cap="butt") +
            station(11, 11) + plus_badge())


@picture("ref-point-distance")
def _():
    return (station(4.5, 19.5, INK) + station(19.5, 4.5) +
            arrow(7, 17, 17, 7, INK, 3.5, both=True))


@picture("ref-midpoint")
def _():
    return (line(3, 19, 21, 5, INK) + dot(3, 19, INK) + dot(21, 5, INK) + station(12, 12) +
            line(8.5, 8, 10, 10, cap="butt") + line(14, 14, 15.5, 16, cap="butt"))


@picture("ref-notch-angle")
def _():
    return (line(3, 21, 21, 21) + line(3, 21, 12, 5, INK) + line(21, 21, 12, 5, INK) +
            path(arc_path(3, 21, 6, 0, 60), stroke=ACCENT) +
            path(arc_path(21, 21, 6, 120, 180), stroke=ACCENT) + station(12, 5))


@picture("ref-notch-line")
def _():
    return (line(3, 21, 21, 21) + path(arc_path(3, 21, 15, 20, 75), stroke=INK) +
            path(arc_path(21, 21, 15, 105, 160), stroke=INK) + dot(3, 21, INK) + dot(21, 21, INK) +
            station(12, 9))


@picture("ref-perpendicular")
def _():
    return (line(2, 19, 22, 19) + line(12, 19, 12, 4, ACCENT) + station(12, 5) +
            poly([(12, 15), (16, 15), (16, 19)], closed=False))


@picture("ref-survey")
def _():
    return (line(4, 20, 20, 4, INK) + line(4, 20, 21, 14, INK) + line(4, 20, 10, 3, INK) +
            dot(4, 20, INK, 2.5) + station(20, 4) + dot(21, 14, ACCENT, 1.8) +
            dot(10, 3, ACCENT, 1.8))


@picture("ref-polar")
def _():
    return (line(4, 20, 22, 20) + line(4, 20, 16, 6, INK, dash="2 1.5") +
            path(arc_path(4, 20, 9, 0, 49), stroke=ACCENT) + dot(4, 20, INK, 2) + station(16, 6))


@picture("ref-by-object")
def _():
    pts = [(4, 19), (5, 5), (19, 4), (20, 19)]
    return poly(pts, fill=GREY) + "".join(station(x, y) for x, y in pts)


@picture("ref-previous")
def _():
    return (station(7, 7) + station(16, 14) +
            path("M4 17 A8 8 0 0 0 16 22", stroke=INK) + head(6.5, 20.5, 4, 16.5, INK, 4))


@picture("ref-clear")
def _():
    return station(6, 6) + station(13, 10) + station(6, 15) + cross_badge()


@picture("ref-show")
def _():
    return eye(12, 14, 10, 5) + station(12, 4)


@picture("snap-settings")
def _():
    """The snapping marks of a node and an edge, with the settings' gear."""
    return (line(2, 14, 14, 2, INK) + rect(5, 8, 5, 5, stroke=ACCENT) +
            rect(2.5, 2.5, 5, 5, fill="none", stroke=ACCENT) + gear(17, 17, 5.5))


# --- rooms, measurements, grid frame -------------------------------------------------------


def room(fill=STONE):
    return rect(3, 3, 18, 18, fill=fill)


@picture("room-internal-area")
def _():
    return (path("M2 2 H22 V22 H2 Z M5 5 V19 H19 V5 Z", fill=WALL, evenodd=True) +
            rect(5, 5, 14, 14, fill=STONE) + digit("S", 9.5, 8.5, 7))


@picture("room-area-error")
def _():
    return (room() + rect(6, 6, 12, 12, fill="none", stroke=RED, dash="2 1.5") +
            digit("S", 9.5, 8.5, 7))


@picture("room-materials-copy")
def _():
    return (rect(3, 3, 12, 12, fill=WALL) + rect(3, 3, 12, 4, fill=BRICK) +
            rect(9, 9, 12, 12, fill=PAPER) + rect(9, 9, 12, 4, fill=GLASS))


@picture("room-materials-paste")
def _():
    return (rect(3, 3, 16, 16, fill=WALL) + rect(3, 3, 16, 5, fill=GLASS) +
            arrow(19, 21, 11, 13, ACCENT, 4.5))


@picture("room-dims")
def _():
    return (room() + arrow(5.5, 7.5, 18.5, 7.5, INK, 3.5, both=True) +
            arrow(7.5, 10, 7.5, 18.5, INK, 3.5, both=True))


@picture("room-dims-selected")
def _():
    return (rect(3, 3, 18, 18, fill=STONE, stroke=ACCENT) +
            arrow(5.5, 7.5, 18.5, 7.5, INK, 3.5, both=True) +
            rect(1.5, 1.5, 3, 3, fill=ACCENT, stroke=None) +
            rect(19.5, 19.5, 3, 3, fill=ACCENT, stroke=None))


@picture("room-dims-clear")
def _():
    return room() + arrow(5.5, 7.5, 18.5, 7.5, INK, 3.5, both=True) + cross_badge()


@picture("control-measure")
def _():
    return (room(GREY) + line(3, 21, 21, 3, RED) + dot(3, 21, RED) + dot(21, 3, RED) +
            line(8, 6, 10, 8, RED, cap="butt") + line(14, 16, 16, 18, RED, cap="butt"))


@picture("control-measure-clear")
def _():
    return room(GREY) + line(3, 15, 15, 3, RED) + dot(3, 15, RED) + dot(15, 3, RED) + \
        cross_badge()


def grid_frame():
    out = [rect(5, 5, 16, 16, fill=PAPER)]
    for k in (10.5, 15.5):
        out.append(line(k, 5, k, 21, INK, dash="1.5 1.5", cap="butt"))
        out.append(line(5, k, 21, k, INK, dash="1.5 1.5", cap="butt"))
    out.append(circle(10.5, 2.5, 1.8, fill=PAPER, stroke=ACCENT))
    out.append(circle(2.5, 10.5, 1.8, fill=PAPER, stroke=ACCENT))
    return "".join(out)


badged(grid_frame, {"grid-frame-new": plus_badge, "grid-frame-delete": cross_badge})


# --- passports and reports ------------------------------------------------------------------


def passport(kind):
    """A passport: a bound book with the kind of object on its cover."""
    return rect(3, 1.5, 17.5, 21, fill=PAPER) + line(6.5, 1.5, 6.5, 22.5, cap="butt") + kind


@picture("passport-house")
def _():
    return passport(house(8, 5, 1.15))


@picture("passport-flat")
def _():
    """A block of flats with one flat marked."""
    return passport(rect(9, 4, 9, 16, fill=GREY) + rect(13.5, 9.33, 4.5, 5.33, fill=ACCENT) +
                    line(9, 9.33, 18, 9.33, cap="butt") + line(9, 14.67, 18, 14.67, cap="butt") +
                    line(13.5, 4, 13.5, 20, cap="butt"))


def factory(x, y, s=1.0):
    def p(px, py):
        return (x + px * s, y + py * s)

    return poly([p(0, 14), p(0, 6), p(3.5, 8.5), p(3.5, 6), p(7, 8.5), p(7, 0), p(10, 0),
                 p(10, 14)], fill=GREY)


@picture("passport-nonres-building")
def _():
    return passport(factory(8.5, 5, 1.0))


@picture("passport-nonres-cost")
def _():
    return (passport(factory(8.5, 3.5, 0.8)) + rect(12, 14, 11, 8.5, fill=STONE) +
            line(12, 17, 23, 17, cap="butt") + line(12, 19.75, 23, 19.75, cap="butt") +
            line(17.5, 14, 17.5, 22.5, cap="butt"))


@picture("passport-building")
def _():
    windows = "".join(rect(10.5 + 3.5 * c, 6 + 3.5 * r, 1.75, 2, fill=ACCENT, stroke=None)
                      for r in range(4) for c in range(2))
    return passport(rect(9, 4, 8.5, 16, fill=WALL) + windows)


@picture("passport-linear")
def _():
    pts = [(8.5, 18), (11.5, 8), (15, 14), (18.5, 5)]
    return passport(poly(pts, stroke=ACCENT, closed=False) +
                    "".join(dot(x, y, INK, 1.6) for x, y in pts))


@picture("passport-power-line")
def _():
    return passport(poly([(9, 20), (13, 4), (17, 20)], closed=False) +
                    line(9, 8.5, 17, 8.5, cap="butt") + line(10.25, 14, 15.75, 14, cap="butt") +
                    dot(9, 8.5, ACCENT, 1.5) + dot(17, 8.5, ACCENT, 1.5))


@picture("passport-premise")
def _():
    """One room with its door."""
    return passport(rect(8.5, 5, 10, 14, fill=STONE) + line(11, 19, 15, 19, PAPER, cap="butt") +
                    path("M11 19 A4 4 0 0 1 15 15", stroke=ACCENT))


@picture("report-explication")
def _():
    rows = "".join(line(4, y, 20, y, cap="butt") for y in (8, 12, 16))
    return sheet(4, 2, 16, 20) + rows + line(9, 8, 9, 22, cap="butt") + rect(4, 2, 5, 6,
                                                                               fill=STONE)


@picture("report-composition")
def _():
    return (sheet(4, 2, 16, 20) + house(6.5, 5, 0.8, WALL) + text_lines(7, 15, 10, 3, 2.5))


@picture("house-data")
def _():
    return house(2, 3, 1.6) + pencil_badge()


# --- the print layout ------------------------------------------------------------------------


def map_frame(x=2.5, y=2.5, w=19.0, h=19.0):
    """A map frame on the page: the plan's walls inside a frame."""
    return rect(x, y, w, h, fill=PAPER) + plan_sketch(x, y, w, h)


def lens(cx, cy, sign, r=6.5):
    """The one magnifier of every zoom: a glass with its grip to the lower right, and the sign
    of the zoom (+, - or none) in it."""
    grip = r * 0.71 + 0.5
    out = [circle(cx, cy, r, fill=PAPER, stroke=INK),
           line(cx + grip, cy + grip, 22.5, 22.5, INK, cap="round"),
           line(cx + grip + 1.5, cy + grip + 1.5, 22, 22, INK, cap="round")]
    # The sign in bars a little heavier than a line, so that + and - differ at 16 px.
    arm, bar = r * 0.62, r * 0.3
    if sign in ("+", "-"):
        out.append(rect(cx - arm, cy - bar / 2, 2 * arm, bar, fill=ACCENT, stroke=None))
    if sign == "+":
        out.append(rect(cx - bar / 2, cy - arm, bar, 2 * arm, fill=ACCENT, stroke=None))
    return "".join(out)


@picture("zoom-in")
def _():
    return lens(9.5, 9.5, "+", 7.5)


@picture("zoom-out")
def _():
    return lens(9.5, 9.5, "-", 7.5)


@picture("zoom-actual")
def _():
    """The canvas at its own size: 1:1 in the magnifier."""
    return (lens(9.5, 9.5, None, 7.5) + digit("1", 5.25, 6.5, 6, ACCENT) +
            dot(9.5, 8, ACCENT, 0.9) + dot(9.5, 11.5, ACCENT, 0.9) +
            digit("1", 11.25, 6.5, 6, ACCENT))


@picture("layout-map")
def _():
    return map_frame() + plus_badge()


@picture("layout-map-zoom-in")
def _():
    return map_frame(1.5, 1.5, 14, 14) + lens(14, 14, "+")


@picture("layout-map-zoom-out")
def _():
    return map_frame(1.5, 1.5, 14, 14) + lens(14, 14, "-")


@picture("layout-map-zoom-free")
def _():
    return (map_frame(1.5, 1.5, 16, 16) + rect(9, 9, 13.5, 13.5, fill="none", stroke=ACCENT,
                                                 dash="2 1.5"))


@picture("layout-map-pan")
def _():
    """The plan moved inside its frame."""
    c = 16.75
    arrows = "".join(arrow(c, c, x, y, ACCENT, 3.5) for x, y in ((c, 10.5), (c, 23), (10.5, c),
                                                                (23, c)))
    return map_frame(1.5, 1.5, 14, 14) + rect(10, 10, 13.5, 13.5, fill=PAPER, stroke=None) + arrows


@picture("layout-map-scale")
def _():
    return map_frame(1.5, 1.5, 16, 12) + scale_bar(6, 17.5, 16.5, 4)


@picture("page-setup")
def _():
    """The page's size and orientation."""
    return (sheet(7, 2, 14, 19) + arrow(3, 2, 3, 21, ACCENT, 3.5, both=True) +
            arrow(7, 22.5, 21, 22.5, ACCENT, 3.5, both=True))


@picture("zoom-free")
def _():
    """Zoom to a rectangle drawn on the map: the lens over the dashed frame."""
    return rect(2.5, 2.5, 16, 12, stroke=ACCENT, dash="2 1.5") + lens(14, 14, None)


@picture("north-arrow")
def _():
    return (poly([(12, 2), (17, 20), (12, 16), (7, 20)], fill=PAPER) +
            poly([(12, 2), (12, 16), (7, 20)], fill=INK, stroke=None))


@picture("page-guide")
def _():
    """A guide line laid over the page from its ruler."""
    return (sheet(4, 3, 16, 19) + line(12, 1, 12, 23.5, ACCENT, dash="2 1.5", cap="butt") +
            poly([(9.5, 0.5), (14.5, 0.5), (12, 4)], fill=ACCENT, stroke=None))


# --- editing and the view ----------------------------------------------------------------------


def clipboard(x=3, y=3, w=13, h=18):
    return (rect(x, y + 1.5, w, h - 1.5, fill=PAPER) +
            rect(x + w * 0.3, y, w * 0.4, 3, fill=GREY) +
            text_lines(x + 2.5, y + 7, w - 5, 3, 3))


@picture("paste-centre")
def _():
    """Paste into the middle of the window: the window's frame with its centre taken."""
    return (clipboard(2, 1.5, 12, 16) + rect(11.5, 11.5, 11, 11, fill=PAPER, stroke=ACCENT) +
            line(17, 12.5, 17, 15, ACCENT, cap="butt") + line(17, 19, 17, 21.5, ACCENT, cap="butt") +
            line(12.5, 17, 15, 17, ACCENT, cap="butt") + line(19, 17, 21.5, 17, ACCENT, cap="butt") +
            dot(17, 17, INK, 1.6))


@picture("map-rotate")
def _():
    """The plan turned on the screen: the sheet of the plan turned, and the turn beside it."""
    sheet_ = '<g transform="rotate(20 11 13)">' + map_frame(4, 6, 14, 14) + "</g>"
    return (sheet_ + path(arc_path(11, 13, 10.5, 125, 40), stroke=ACCENT) +
            head(17.8, 4.4, 19.6, 6.4, ACCENT, 4.5))


@picture("select-all")
def _():
    """Everything on the layer selected: each object in the colour of the selection."""
    return (rect(1.5, 1.5, 21, 21, stroke=ACCENT, dash="2 1.5") +
            rect(4.5, 4.5, 6.5, 6.5, fill=GLASS, stroke=ACCENT) +
            circle(16.25, 7.75, 3.5, fill=GLASS, stroke=ACCENT) +
            poly([(4.5, 19.5), (8, 13.5), (11.5, 19.5)], fill=GLASS, stroke=ACCENT) +
            line(13.5, 19.5, 19.5, 13.5, ACCENT))


def grouped_shapes(dx1=0.0, dy1=0.0, dx2=0.0, dy2=0.0):
    return (rect(5 + dx1, 5 + dy1, 8, 8, fill=GREY) + circle(15 + dx2, 15 + dy2, 4.5, fill=GREY))


def handles(x1, y1, x2, y2, size=2.5):
    return "".join(rect(x - size / 2, y - size / 2, size, size, fill=INK, stroke=None)
                   for x, y in ((x1, y1), (x2, y1), (x1, y2), (x2, y2)))


@picture("group")
def _():
    """Objects joined into one: a single frame with its handles around them."""
    return rect(2.5, 2.5, 19, 19) + handles(2.5, 2.5, 21.5, 21.5) + grouped_shapes()


@picture("ungroup")
def _():
    """The group taken apart: its objects go their own ways, without the frame."""
    return (grouped_shapes(-3, -3, 3, 3) + arrow(11.5, 5.5, 17, 2.5, ACCENT, 3.5) +
            arrow(6.5, 12.5, 3, 19, ACCENT, 3.5))


@picture("geo-scale")
def _():
    """Scaling from a corner: the object grows to the dashed size along the diagonal."""
    return (rect(2.5, 2.5, 19, 19, dash="2 1.5") + rect(2.5, 12.5, 9, 9, fill=GREY) +
            arrow(11.5, 12.5, 20, 4, ACCENT, 4.5))


@picture("order-front")
def _():
    """The selected object brought over the others."""
    return (rect(2.5, 2.5, 12, 12, fill=GREY) + rect(9.5, 9.5, 12, 12, fill=ACCENT) +
            arrow(18, 7, 18, 1.5, INK, 3.5))


# ---------------------------------------------------------------------------------------------


def document(body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" '
            'viewBox="0 0 24 24" version="1.2" baseProfile="tiny">\n' + body + "\n</svg>\n")


def main(argv):
    check = "--check" in argv
    OUT.mkdir(parents=True, exist_ok=True)
    stale = []
    wanted = set()
    for name, draw in PICTURES.items():
        target = OUT / f"{name}.svg"
        wanted.add(target.name)
        text = document(draw())
        if not target.exists() or target.read_text(encoding="utf-8") != text:
            stale.append(target.name)
            if not check:
                target.write_text(text, encoding="utf-8")
    extra = sorted(p.name for p in OUT.glob("*.svg") if p.name not in wanted)
    if check:
        if stale or extra:
            print("out of date:", " ".join(stale + extra))
            return 1
        return 0
    for name in extra:
        (OUT / name).unlink()
    print(f"{len(PICTURES)} pictures in {OUT}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
