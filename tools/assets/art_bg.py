"""Backdrop pictures: sky and sea scene (sharp and blurred), sun, clouds."""
import math
import random

from svglib import OL, WHITE, circle_d, ellipse_d, f, lin, path, poly_d, rad, rrect_d, svg_doc

BG_W, BG_H = 2048, 1536
HORIZON = 880  # the 16:9 crop shows rows 192..1344, so the horizon sits 60 % down it


def _island(x0, x1, top, seed, palms):
    """A far island: a soft hill on the horizon with a few palm silhouettes."""
    rnd = random.Random(seed)
    w = x1 - x0
    pts = [(x0 - 20, HORIZON + 4)]
    n = 14
    for i in range(n + 1):
        t = i / n
        bump = math.sin(math.pi * t) ** 0.8
        y = HORIZON - (HORIZON - top) * bump + rnd.uniform(-6, 6) * bump
        pts.append((x0 + w * t, y))
    pts.append((x1 + 20, HORIZON + 4))
    out = [path(poly_d(pts), fill="url(#island)", stroke="#4c8c86", sw=4)]
    for px in palms:
        t = (px - x0) / w
        base = HORIZON - (HORIZON - top) * math.sin(math.pi * t) ** 0.8 + 4
        h = 70 + rnd.uniform(-10, 16)
        lean = rnd.choice((-1, 1)) * rnd.uniform(10, 22)
        tx, ty = px + lean, base - h
        out.append(path(f"M{f(px)},{f(base)}Q{f(px + lean * 0.2)},{f(base - h * 0.6)} {f(tx)},{f(ty)}",
                        stroke="#4c8c86", sw=9))
        out.append(path(f"M{f(px)},{f(base)}Q{f(px + lean * 0.2)},{f(base - h * 0.6)} {f(tx)},{f(ty)}",
                        stroke="#6f9f8a", sw=5))
        for ang in (-160, -120, -60, -20, 20, 200):
            a = math.radians(ang)
            ex, ey = tx + 42 * math.cos(a), ty + 30 * math.sin(a) + 10
            cx, cy = tx + 22 * math.cos(a), ty - 14 + 16 * math.sin(a)
            out.append(path(f"M{f(tx)},{f(ty)}Q{f(cx)},{f(cy)} {f(ex)},{f(ey)}", stroke="#4c8c86", sw=11))
            out.append(path(f"M{f(tx)},{f(ty)}Q{f(cx)},{f(cy)} {f(ex)},{f(ey)}", stroke="#5ea883", sw=6))
    return "".join(out)


def _lighthouse(x, base):
    out = []
    body = poly_d([(x - 14, base), (x - 9, base - 86), (x + 9, base - 86), (x + 14, base)])
    out.append(path(body, fill="#f4f1ea", stroke="#4c8c86", sw=3))
    for i in range(3):
        y = base - 14 - i * 26
        out.append(path(poly_d([(x - 13 + i * 1.5, y), (x - 11 + i * 1.5, y - 12),
                                (x + 11 - i * 1.5, y - 12), (x + 13 - i * 1.5, y)]), fill="#e07a6a"))
    out.append(path(rrect_d(x - 11, base - 104, 22, 18, 3), fill="#ffe98a", stroke="#4c8c86", sw=3))
    out.append(path(poly_d([(x - 15, base - 104), (x, base - 120), (x + 15, base - 104)]), fill="#e07a6a",
                    stroke="#4c8c86", sw=3))
    return "".join(out)


def _ship(x, y, s):
    """A tiny far-away pirate ship."""
    c = "#5b7f96"
    hull = f"M{f(x - 60 * s)},{f(y - 18 * s)}H{f(x + 64 * s)}L{f(x + 46 * s)},{f(y)}H{f(x - 48 * s)}Z"
    out = [path(hull, fill=c)]
    for mx, mh in ((-22, 92), (22, 78)):
        out.append(path(f"M{f(x + mx * s)},{f(y - 18 * s)}V{f(y - (18 + mh) * s)}", stroke=c, sw=4 * s))
        sail = (f"M{f(x + (mx - 20) * s)},{f(y - (28 + mh * 0.8) * s)}Q{f(x + (mx + 6) * s)},"
                f"{f(y - (24 + mh * 0.5) * s)} {f(x + (mx - 20) * s)},{f(y - 30 * s)}"
                f"H{f(x + (mx + 22) * s)}Q{f(x + (mx + 34) * s)},{f(y - (24 + mh * 0.5) * s)} "
                f"{f(x + (mx + 22) * s)},{f(y - (28 + mh * 0.8) * s)}Z")
        out.append(path(sail, fill="#dfe9ee", stroke=c, sw=3 * s))
    out.append(path(f"M{f(x - 22 * s)},{f(y - 110 * s)}h{f(18 * s)}v{f(10 * s)}h{f(-18 * s)}Z", fill="#33414d"))
    return "".join(out)


def _haze_clouds():
    rnd = random.Random(7)
    out = []
    for cx, cy, s in ((160, 820, 1.3), (620, 790, 1.0), (1120, 830, 1.5), (1560, 800, 1.1), (1950, 830, 1.2)):
        for _ in range(6):
            out.append(path(ellipse_d(cx + rnd.uniform(-120, 120) * s, cy + rnd.uniform(-20, 20) * s,
                                      rnd.uniform(60, 110) * s, rnd.uniform(28, 46) * s), fill=WHITE))
    return f'<g opacity="0.45">{"".join(out)}</g>'


def _sea_marks():
    rnd = random.Random(11)
    out = []
    # little wave crests, bigger and further apart towards the viewer
    y = HORIZON + 30
    while y < BG_H + 40:
        k = (y - HORIZON) / (BG_H - HORIZON)
        step = 40 + 120 * k
        x = rnd.uniform(-200, 0)
        while x < BG_W + 200:
            w = (18 + 60 * k) * rnd.uniform(0.7, 1.3)
            out.append(path(f"M{f(x - w)},{f(y)}Q{f(x)},{f(y - w * 0.35)} {f(x + w)},{f(y)}",
                            stroke=WHITE, sw=2 + 4 * k, extra=f'opacity="{f(0.25 + 0.25 * k)}"'))
            x += step * rnd.uniform(2.5, 5)
        y += 26 + 70 * k
    # glitter under the sun (the sun sprite stands at 60 % of the width)
    sx = BG_W * 0.6
    for i in range(26):
        yy = HORIZON + 14 + i * i * 0.9 + i * 10
        w = 30 + i * 5 + rnd.uniform(-10, 10)
        xx = sx + rnd.uniform(-40, 40) * (1 + i * 0.15)
        out.append(path(f"M{f(xx - w)},{f(yy)}H{f(xx + w)}", stroke="#fffbe0", sw=3 + i * 0.25,
                        extra=f'opacity="{f(0.7 - i * 0.022)}"'))
    return "".join(out)


def _scene():
    b = []
    b.append(f'<rect x="-120" y="-120" width="{BG_W + 240}" height="{HORIZON + 120}" fill="url(#sky)"/>')
    b.append(_haze_clouds())
    b.append(_island(140, 780, HORIZON - 120, 1, palms=(330, 420, 620)))
    b.append(_island(1420, 1980, HORIZON - 95, 2, palms=(1560, 1830)))
    b.append(_island(1090, 1250, HORIZON - 40, 3, palms=(1190,)))
    b.append(_lighthouse(1700, HORIZON - 90))
    b.append(_ship(930, HORIZON + 6, 0.9))
    b.append(f'<rect x="-120" y="{HORIZON}" width="{BG_W + 240}" height="{BG_H - HORIZON + 120}" fill="url(#sea)"/>')
    b.append(path(f"M-120,{HORIZON}H{BG_W + 120}", stroke="#e9fbff", sw=5, extra='opacity="0.9"'))
    b.append(_sea_marks())
    return "\n".join(b)


def _bg_defs():
    return (lin("sky", [(0, "#3aa6ee"), (0.55, "#86d0fa"), (1, "#d9f5ff")]) +
            lin("sea", [(0, "#5cc6ef"), (0.35, "#35a0dc"), (1, "#1b64a8")]) +
            lin("island", [(0, "#a5d6b8"), (1, "#7fb8a8")]))


def bg():
    return svg_doc(BG_W, BG_H, _scene(), defs=_bg_defs())


def blurred_bg():
    defs = _bg_defs() + '<filter id="soft" x="-0.1" y="-0.1" width="1.2" height="1.2"><feGaussianBlur stdDeviation="14"/></filter>'
    body = f'<g filter="url(#soft)">{_scene()}</g>'
    # a light veil so the menu items in front read better
    body += f'<rect width="{BG_W}" height="{BG_H}" fill="#ffffff" opacity="0.12"/>'
    return svg_doc(BG_W, BG_H, body, defs=defs)


def sun():
    S = 256
    c = S / 2
    defs = (rad("glow", [(0, "#fff6a8", 0.9), (0.55, "#ffe873", 0.45), (1, "#ffe873", 0)]) +
            rad("disc", [(0, "#fffbd8"), (0.45, "#ffe35a"), (1, "#ffb41e")], cx=0.4, cy=0.35, r=0.7))
    b = [path(circle_d(c, c, 127), fill="url(#glow)")]
    rays = []
    for i in range(12):
        a = math.radians(i * 30 + 15)
        da = math.radians(8)
        r0, r1 = 76, 112 if i % 2 == 0 else 100
        pts = [(c + r0 * math.cos(a - da), c + r0 * math.sin(a - da)), (c + r1 * math.cos(a), c + r1 * math.sin(a)),
               (c + r0 * math.cos(a + da), c + r0 * math.sin(a + da))]
        rays.append(path(poly_d(pts), fill="#ffd43a", stroke="#d9770c", sw=4))
    b.extend(rays)
    b.append(path(circle_d(c, c, 74), fill="url(#disc)", stroke="#c8620a", sw=6))
    b.append(path(ellipse_d(c - 24, c - 36, 22, 12), fill=WHITE, extra='opacity="0.55"'))
    # a friendly face
    b.append(path(ellipse_d(c - 22, c - 6, 6, 9), fill=OL))
    b.append(path(ellipse_d(c + 22, c - 6, 6, 9), fill=OL))
    b.append(path(ellipse_d(c - 40, c + 16, 11, 7), fill="#ff8a5a", extra='opacity="0.6"'))
    b.append(path(ellipse_d(c + 40, c + 16, 11, 7), fill="#ff8a5a", extra='opacity="0.6"'))
    b.append(path(f"M{c - 22},{c + 18}Q{c},{c + 40} {c + 22},{c + 18}", stroke=OL, sw=6))
    return svg_doc(S, S, "\n".join(b), defs=defs)


def _cloud(circles, base, w, h):
    """A fluffy cloud: the union of some circles on a flat rounded base, outlined once."""
    shapes = [circle_d(*c) for c in circles] + [rrect_d(*base)]
    defs = lin("cloudshade", [(0, WHITE), (0.6, "#f4f9ff"), (1, "#c9def3")], units="userSpaceOnUse",
               x1=0, y1=0, x2=0, y2=h)
    defs += '<clipPath id="cl">' + "".join(f'<path d="{d}"/>' for d in shapes) + "</clipPath>"
    b = []
    b.append("".join(path(d, fill="#000000", extra='transform="translate(0,4)" opacity="0.10"') for d in shapes))
    b.append("".join(path(d, fill="#6a93c2", stroke="#6a93c2", sw=8) for d in shapes))
    b.append("".join(path(d, fill="url(#cloudshade)") for d in shapes))
    # highlights on the upper bumps
    hl = []
    for cx, cy, r in circles:
        if cy - r < h * 0.45:
            hl.append(path(f"M{f(cx - r * 0.55)},{f(cy - r * 0.45)}A{f(r * 0.7)},{f(r * 0.7)} 0 0,1 "
                           f"{f(cx + r * 0.1)},{f(cy - r * 0.72)}", stroke=WHITE, sw=5))
    b.append('<g clip-path="url(#cl)">' + "".join(hl) + "</g>")
    return svg_doc(w, h, "\n".join(b), defs=defs)


def cloud1():
    return _cloud([(62, 80, 34), (112, 58, 46), (166, 52, 40), (206, 78, 32)], (24, 74, 212, 44, 22), 256, 128)


def cloud2():
    return _cloud([(48, 88, 26), (90, 66, 38), (140, 46, 40), (186, 62, 36), (222, 86, 24)],
                  (20, 80, 222, 38, 19), 256, 128)


PICTURES = {
    "bg/bg.png": (bg, BG_W, BG_H),
    # blurred: half the pixels show the same, at a quarter of the memory and decoding
    "bg/blurred_bg2.png": (blurred_bg, BG_W // 2, BG_H // 2),
    "bg/sun.png": (sun, 256, 256),
    "bg/cloud1.png": (cloud1, 256, 128),
    "bg/cloud2.png": (cloud2, 256, 128),
}
