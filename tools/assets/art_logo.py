"""The title logo: the game's name from KrTexts.h, glyphs turned into paths, cartoon lettering.

The outlines come from WenQuanYi Micro Hei through fontTools, so the SVG needs no font at
render time and looks the same on every machine.
"""
import math
import os
import re

from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.svgPathPen import SVGPathPen
from fontTools.pens.transformPen import TransformPen
from fontTools.ttLib import TTFont

from svglib import OL, WHITE, circle_d, f, lin, path, poly_d, rrect_d, svg_doc

FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
W, H = 900, 300


def game_title():
    src = open(os.path.join(ROOT, "Classes", "KrTexts.h"), encoding="utf-8").read()
    m = re.search(r'kGameTitle\s*=\s*"([^"]*)"', src)
    if not m:
        raise SystemExit("art_logo: kGameTitle not found in Classes/KrTexts.h")
    return m.group(1)


def _glyph_paths(text, size, top, tilt):
    font = TTFont(FONT, fontNumber=0)
    cmap = font.getBestCmap()
    gs = font.getGlyphSet()
    upm = font["head"].unitsPerEm
    s = size / upm
    names = [cmap[ord(ch)] for ch in text]
    boxes = []
    for n in names:
        bp = BoundsPen(gs)
        gs[n].draw(bp)
        boxes.append(bp.bounds)
    gap = size * 0.02
    widths = [(b[2] - b[0]) * s for b in boxes]
    total = sum(widths) + gap * (len(names) - 1)
    x = (W - total) / 2
    out = []
    for i, (n, b) in enumerate(zip(names, boxes)):
        w = widths[i]
        gh = (b[3] - b[1]) * s
        cx = x + w / 2
        bob = (-1) ** i * size * 0.035
        cy = top + size * 0.5 + bob
        ang = math.radians(tilt[i % len(tilt)])
        ca, sa = math.cos(ang), math.sin(ang)
        # font units -> centred on the glyph box, y flipped, rotated, moved into place
        gx, gy = (b[0] + b[2]) / 2, (b[1] + b[3]) / 2
        a, bb, c, d = s * ca, s * sa, s * sa, -s * ca
        e = cx - (a * gx + c * gy)
        ff = cy - (bb * gx + d * gy)
        pen = SVGPathPen(gs)
        gs[n].draw(TransformPen(pen, (a, bb, c, d, e, ff)))
        out.append((pen.getCommands(), (cx - w / 2, cy - gh / 2, w, gh)))
        x += w + gap
    return out


def _hat(cx, cy, s, rot):
    """A black tricorn with a gold trim and a little skull."""
    g = []
    brim = (f"M{-70},{8}Q{-40},{-12} 0,{-4}Q40,{-12} 70,{8}Q60,{22} 0,{18}Q-60,{22} -70,{8}Z")
    crown = "M-44,2Q-48,-38 -14,-44Q0,-58 14,-44Q48,-38 44,2Z"
    g.append(path(crown, fill="#2b2b33", stroke=OL, sw=6))
    g.append(path(brim, fill="#34343e", stroke=OL, sw=6))
    g.append(path("M-64,9Q-40,-6 0,2Q40,-6 64,9", stroke="#f2b632", sw=4))
    bones = "M-17,-4L17,-32M17,-4L-17,-32"
    g.append(path(bones, stroke=OL, sw=7) + path(bones, stroke="#f6f1e2", sw=3.5))
    g.append(path(circle_d(0, -22, 10), fill="#f6f1e2", stroke=OL, sw=2.5))
    g.append(path(rrect_d(-5.5, -16, 11, 8, 3), fill="#f6f1e2", stroke=OL, sw=2.5))
    g.append(path(circle_d(-3.8, -23, 2.8), fill=OL) + path(circle_d(3.8, -23, 2.8), fill=OL))
    g.append(path("M-30,-30Q-20,-40 -8,-40", stroke=WHITE, sw=3, extra='opacity="0.35"'))
    return f'<g transform="translate({f(cx)},{f(cy)}) rotate({f(rot)}) scale({f(s)})">' + "".join(g) + "</g>"


def _rope(x0, x1, y, sag):
    d = f"M{x0},{y}Q{(x0 + x1) / 2},{y + sag} {x1},{y}"
    out = [path(d, stroke=OL, sw=17), path(d, stroke="#d2aa63", sw=10)]
    # twist marks along the quadratic
    for i in range(1, 48):
        t = i / 48
        px = (1 - t) ** 2 * x0 + 2 * (1 - t) * t * (x0 + x1) / 2 + t * t * x1
        py = (1 - t) ** 2 * y + 2 * (1 - t) * t * (y + sag) + t * t * y
        out.append(path(f"M{f(px - 3)},{f(py + 4)}L{f(px + 3)},{f(py - 4)}", stroke="#8c6a34", sw=2.5))
    for x in (x0, x1):
        out.append(path(circle_d(x, y, 12), fill="#d2aa63", stroke=OL, sw=5))
        out.append(path(circle_d(x - 3, y - 3, 4), fill=WHITE, extra='opacity="0.4"'))
    return "".join(out)


def logo():
    text = game_title()
    glyphs = _glyph_paths(text, 200, 44, tilt=(-5, 3, -3, 5))
    defs = lin("letter", [(0, "#fff7a0"), (0.45, "#ffd23a"), (1, "#ff8a1a")])
    defs += lin("gloss", [(0, WHITE, 0.75), (1, WHITE, 0)])
    b = []
    b.append(_rope(70, 830, 262, 18))
    layers = [
        ("shadow", lambda d: path(d, fill=OL, stroke=OL, sw=34, extra='transform="translate(0,9)" opacity="0.35"')),
        ("outline", lambda d: path(d, fill=OL, stroke=OL, sw=30)),
        ("rim", lambda d: path(d, fill="#fff1cf", stroke="#fff1cf", sw=16)),
        ("inner", lambda d: path(d, fill="#c7560c", stroke="#c7560c", sw=8)),
    ]
    for _name, draw in layers:
        b.append("".join(draw(d) for d, _ in glyphs))
    for d, (x, y, w, h) in glyphs:
        b.append(f'<g>{path(d, fill="url(#letter)", stroke="url(#letter)", sw=4)}</g>')
    # gloss over the upper half of every glyph
    clip = "".join(f'<path d="{d}"/>' for d, _ in glyphs)
    defs += f'<clipPath id="glyphs">{clip}</clipPath>'
    b.append(f'<g clip-path="url(#glyphs)"><rect x="0" y="30" width="{W}" height="110" fill="url(#gloss)"/></g>')
    b.append(_hat(128, 52, 0.95, -16))
    # sparkles
    for x, y, r in ((820, 58, 16), (846, 96, 9), (60, 200, 10)):
        star = poly_d([(x, y - r), (x + r * 0.28, y - r * 0.28), (x + r, y), (x + r * 0.28, y + r * 0.28), (x, y + r),
                       (x - r * 0.28, y + r * 0.28), (x - r, y), (x - r * 0.28, y - r * 0.28)])
        b.append(path(star, fill=WHITE, stroke=OL, sw=3))
    return svg_doc(W, H, "\n".join(b), defs=defs)


PICTURES = {"bg/logo.png": (logo, W, H)}
