"""Level pieces and effects: ground, bricks, crate, gallows, mast, net, harbour wall, cannon, ammo."""
import math
import random

from svglib import (BRICK, EARTH, GRAIN, GRASS, IRON, MORTAR, OL, ROPE, WHITE, WOOD, circle_d, ellipse_d, f, lin,
                    outlined, path, poly_d, rad, rrect_d, star_pts, svg_doc, wrap_x)


def ground():
    """Grass over earth; tiles horizontally (every shape is periodic in 256 px)."""
    W, H = 256, 128
    rnd = random.Random(3)
    blades = 16
    tips = [rnd.uniform(2, 9) for _ in range(blades)]
    scallops = 8
    depth = [rnd.uniform(40, 50) for _ in range(scallops)]

    def top_pts():
        pts = []
        bw = W / blades
        for i in range(-2, blades + 2):
            x = i * bw
            pts.append((x, 15))
            pts.append((x + bw * 0.55, tips[i % blades]))
        pts.append(((blades + 2) * bw, 15))
        return pts

    def grass_d():
        pts = top_pts() + [(W + 64, 36)]
        d = poly_d(pts, close=False)
        sw = W / scallops
        for i in range(scallops + 1, -3, -1):
            x0 = i * sw
            d += f"L{f(x0 + sw)},36Q{f(x0 + sw / 2)},{f(depth[i % scallops] * 1.12)} {f(x0)},36"
        return d + "Z"

    defs = (lin("earth", [(0, EARTH[0]), (0.5, EARTH[1]), (1, EARTH[2])]) +
            lin("grass", [(0, GRASS[0]), (0.6, GRASS[1]), (1, GRASS[2])], units="userSpaceOnUse", x1=0, y1=0, x2=0, y2=50))
    b = [f'<rect x="-10" y="26" width="{W + 20}" height="{H}" fill="url(#earth)"/>']
    # pebbles and roots in the earth, periodic
    stones = []
    for _ in range(14):
        x, y = rnd.uniform(0, W), rnd.uniform(60, 118)
        rx, ry = rnd.uniform(6, 14), rnd.uniform(4, 8)
        col = rnd.choice(("#c99a66", "#7b4b27", "#a8784a"))
        stones.append(path(ellipse_d(x, y, rx, ry), fill=col, stroke=OL, sw=2.2,
                           extra='opacity="0.85"'))
        stones.append(path(f"M{f(x - rx * 0.5)},{f(y - ry * 0.35)}h{f(rx * 0.6)}", stroke=WHITE, sw=1.6,
                           extra='opacity="0.35"'))
    for _ in range(10):
        x, y = rnd.uniform(0, W), rnd.uniform(58, 120)
        stones.append(path(circle_d(x, y, rnd.uniform(1.5, 2.6)), fill="#5a341a", extra='opacity="0.6"'))
    b.append(wrap_x("".join(stones), W))
    g = grass_d()
    # shadow of the grass on the earth
    b.append(path(g, fill="#3f2412", extra='transform="translate(0,7)" opacity="0.35"'))
    b.append(path(g, fill="url(#grass)", stroke=OL, sw=4))
    # light blade strokes
    hl = []
    bw = W / blades
    for i in range(blades):
        x = i * bw + bw * 0.55
        hl.append(path(f"M{f(x - 1)},{f(tips[i] + 6)}L{f(x - 3)},{f(22)}", stroke="#d4f79a", sw=2.2,
                       extra='opacity="0.8"'))
    for i in range(24):
        x = rnd.uniform(0, W)
        y = rnd.uniform(22, 32)
        hl.append(path(f"M{f(x)},{f(y)}l{f(-3)},{f(-7)}M{f(x)},{f(y)}l{f(3)},{f(-8)}", stroke=GRASS[2], sw=2))
    b.append(wrap_x("".join(hl), W))
    return svg_doc(W, H, "\n".join(b), defs=defs)


def brick_wall():
    """Red bricks; tiles vertically (4 rows of 32 px); dark sides because a wall is a column."""
    W, H = 128, 128
    rnd = random.Random(5)
    defs = (lin("brick", [(0, BRICK[0]), (0.55, BRICK[1]), (1, BRICK[2])]) +
            lin("brickside", [(0, WHITE, 0.12), (0.5, WHITE, 0), (1, "#000000", 0.18)], x1=0, y1=0, x2=1, y2=0) +
            '<clipPath id="wallclip"><rect width="128" height="128"/></clipPath>')
    b = [f'<rect width="{W}" height="{H}" fill="{MORTAR}"/>']
    bricks = []
    for r in range(4):
        off = 0 if r % 2 == 0 else -32
        for k in range(4):
            x = off + k * 64 + 2
            y = r * 32 + 2
            bricks.append(path(rrect_d(x, y, 60, 28, 4), fill="url(#brick)", stroke=OL, sw=2.5))
            bricks.append(path(f"M{f(x + 6)},{f(y + 5)}H{f(x + 40 + rnd.uniform(0, 12))}", stroke="#ffb39e", sw=2.5,
                               extra='opacity="0.75"'))
            # a few chips and specks
            for _ in range(2):
                bricks.append(path(circle_d(x + rnd.uniform(10, 50), y + rnd.uniform(10, 22), rnd.uniform(1, 2)),
                                   fill=BRICK[2], extra='opacity="0.7"'))
    b.append('<g clip-path="url(#wallclip)">' + "".join(bricks) + "</g>")
    b.append(f'<rect width="{W}" height="{H}" fill="url(#brickside)"/>')
    b.append(path(f"M2,-4V{H + 4}", stroke=OL, sw=4))
    b.append(path(f"M{W - 2},-4V{H + 4}", stroke=OL, sw=4))
    return svg_doc(W, H, "\n".join(b), defs=defs)


def _plank_grain(x0, y0, x1, y1, rnd, n=3, vertical=False):
    out = []
    for i in range(n):
        t = (i + 0.5 + rnd.uniform(-0.2, 0.2)) / n
        if vertical:
            x = x0 + (x1 - x0) * t
            a, b2 = y0 + rnd.uniform(0, (y1 - y0) * 0.3), y1 - rnd.uniform(0, (y1 - y0) * 0.3)
            out.append(path(f"M{f(x)},{f(a)}V{f(b2)}", stroke=GRAIN, sw=1.6, extra='opacity="0.45"'))
        else:
            y = y0 + (y1 - y0) * t
            a, b2 = x0 + rnd.uniform(0, (x1 - x0) * 0.3), x1 - rnd.uniform(0, (x1 - x0) * 0.3)
            out.append(path(f"M{f(a)},{f(y)}H{f(b2)}", stroke=GRAIN, sw=1.6, extra='opacity="0.45"'))
    return "".join(out)


def wood_defs():
    return (lin("wood", [(0, WOOD[0]), (0.55, WOOD[1]), (1, WOOD[2])]) +
            lin("woodx", [(0, WOOD[0]), (0.55, WOOD[1]), (1, WOOD[2])], x1=0, y1=0, x2=1, y2=0) +
            lin("wooddark", [(0, WOOD[1]), (1, WOOD[2])]))


def wooden_crate():
    W, H = 128, 96
    rnd = random.Random(8)
    b = [path(rrect_d(4, 4, W - 8, H - 8, 7), fill="url(#wooddark)", stroke=OL, sw=4)]
    # three boards inside the frame
    ix, iy, iw, ih = 17, 17, W - 34, H - 34
    bh = ih / 3
    for i in range(3):
        y = iy + i * bh
        b.append(path(f"M{f(ix)},{f(y)}h{f(iw)}v{f(bh)}h{f(-iw)}Z", fill="url(#wood)", stroke=OL, sw=2))
        b.append(_plank_grain(ix + 4, y + 3, ix + iw - 4, y + bh - 3, rnd, n=2))
    # diagonal brace
    b.append(path(poly_d([(ix - 2, iy + ih - 9), (ix + iw - 11, iy - 2), (ix + iw + 2, iy + 9),
                          (ix + 11, iy + ih + 2)]), fill="url(#wood)", stroke=OL, sw=3))
    # frame planks
    for x, y, w, h in ((4, 4, W - 8, 14), (4, H - 18, W - 8, 14)):
        b.append(path(rrect_d(x, y, w, h, 6), fill="url(#wood)", stroke=OL, sw=3))
        b.append(_plank_grain(x + 16, y + 3, x + w - 16, y + h - 3, rnd, n=2))
    for x, y, w, h in ((4, 4, 14, H - 8), (W - 18, 4, 14, H - 8)):
        b.append(path(rrect_d(x, y, w, h, 6), fill="url(#woodx)", stroke=OL, sw=3))
    for x, y in ((11, 11), (W - 11, 11), (11, H - 11), (W - 11, H - 11)):
        b.append(path(circle_d(x, y, 3.6), fill="#c9ccd2", stroke=OL, sw=1.6))
    b.append(path(f"M14,8H{W - 14}", stroke=WHITE, sw=2, extra='opacity="0.45"'))
    return svg_doc(W, H, "\n".join(b), defs=wood_defs())


def hangets_top():
    """The gallows beam; stretched a lot horizontally, so only horizontal detail."""
    W, H = 256, 32
    rnd = random.Random(9)
    b = [path(rrect_d(2.5, 3, W - 5, H - 6, 7), fill="url(#wood)", stroke=OL, sw=3.5)]
    for y in (11, 16, 21):
        x0 = rnd.uniform(14, 60)
        b.append(path(f"M{f(x0)},{f(y + rnd.uniform(-1, 1))}H{f(W - rnd.uniform(14, 60))}", stroke=GRAIN, sw=1.4,
                      extra='opacity="0.5"'))
    b.append(path(f"M10,8H{W - 10}", stroke=WHITE, sw=2, extra='opacity="0.5"'))
    return svg_doc(W, H, "\n".join(b), defs=wood_defs())


def hangets_bottom():
    """The gallows post."""
    W, H = 32, 352
    rnd = random.Random(10)
    b = [path(rrect_d(3, 2.5, W - 6, H - 5, 7), fill="url(#woodx)", stroke=OL, sw=3.5)]
    for x in (11, 16, 21):
        y0 = rnd.uniform(16, 80)
        b.append(path(f"M{f(x + rnd.uniform(-1, 1))},{f(y0)}V{f(H - rnd.uniform(16, 80))}", stroke=GRAIN, sw=1.4,
                      extra='opacity="0.5"'))
    b.append(path(f"M8,10V{H - 10}", stroke=WHITE, sw=2, extra='opacity="0.45"'))
    # two iron bands
    for y in (28, H - 40):
        b.append(path(rrect_d(2, y, W - 4, 10, 2), fill="url(#iron)", stroke=OL, sw=2.5))
    defs = wood_defs() + lin("iron", [(0, IRON[0]), (1, IRON[2])])
    return svg_doc(W, H, "\n".join(b), defs=defs)


def top_mast_mount():
    S = 64
    defs = lin("iron", [(0, IRON[0]), (0.5, IRON[1]), (1, IRON[2])])
    b = [path(rrect_d(5, 5, S - 10, S - 10, 12), fill="url(#iron)", stroke=OL, sw=4.5),
         path(rrect_d(15, 15, S - 30, S - 30, 6), fill="none", stroke="#aab3bf", sw=2.5, extra='opacity="0.7"')]
    for x, y in ((16, 16), (S - 16, 16), (16, S - 16), (S - 16, S - 16)):
        b.append(path(circle_d(x, y, 5), fill="#b9c0ca", stroke=OL, sw=2.2))
        b.append(path(circle_d(x - 1.5, y - 1.5, 1.5), fill=WHITE, extra='opacity="0.8"'))
    b.append(path(f"M12,10H{S - 12}", stroke=WHITE, sw=2.5, extra='opacity="0.5"'))
    return svg_doc(S, S, "\n".join(b), defs=defs)


def mast_body():
    """A tall round pole; the ends are cut off by the ground and the screen top."""
    W, H = 16, 512
    defs = (lin("pole", [(0, "#d19350"), (0.35, "#b8773a"), (1, "#6f3e1b")], x1=0, y1=0, x2=1, y2=0) +
            lin("ring", [(0, IRON[0]), (0.4, IRON[1]), (1, IRON[2])], x1=0, y1=0, x2=1, y2=0))
    b = [f'<rect x="2" y="-4" width="{W - 4}" height="{H + 8}" fill="url(#pole)"/>',
         path(f"M5.5,-4V{H + 4}", stroke=WHITE, sw=1.5, extra='opacity="0.4"'),
         path(f"M2,-4V{H + 4}", stroke=OL, sw=2.5), path(f"M{W - 2},-4V{H + 4}", stroke=OL, sw=2.5)]
    for y in (70, 230, 390):
        b.append(path(rrect_d(0.8, y, W - 1.6, 9, 2), fill="url(#ring)", stroke=OL, sw=1.6))
    return svg_doc(W, H, "\n".join(b), defs=defs)


def net():
    """A fishing net hung from a rope along the top; half of it shows at each screen edge."""
    W, H = 256, 1024
    rnd = random.Random(12)
    s = 40            # mesh width
    dy = 34           # row spacing
    rows = int((H - 40) / dy) + 2
    knots = {}
    for j in range(rows):
        for i in range(-1, W // s + 2):
            x = i * s + (s / 2 if j % 2 else 0)
            y = 26 + j * dy
            x += 5 * math.sin(y / 90.0) + rnd.uniform(-2, 2)
            y += 6 * math.sin(x / 50.0 + j * 0.3) * min(1, j / 3) + rnd.uniform(-2, 2)
            knots[(i, j)] = (x, y)
    lines = []
    for (i, j), (x, y) in knots.items():
        if j + 1 >= rows:
            continue
        for di in ((-1, 0) if j % 2 == 0 else (0, 1)):
            k = knots.get((i + di, j + 1))
            if k:
                lines.append(f"M{f(x)},{f(y)}Q{f((x + k[0]) / 2)},{f((y + k[1]) / 2 + 3)} {f(k[0])},{f(k[1])}")
    d = "".join(lines)
    defs = lin("float", [(0, "#ff9a6a"), (1, "#d9431f")])
    b = [f'<g opacity="0.95">{path(d, stroke=OL, sw=5.5)}{path(d, stroke=ROPE[1], sw=2.6)}</g>',
         path(d, stroke=ROPE[0], sw=1, extra='opacity="0.6" transform="translate(-0.6,-0.6)"')]
    kn = "".join(path(circle_d(x, y, 3.4), fill=ROPE[2], stroke=OL, sw=1.4) for (_, j), (x, y) in knots.items())
    b.append(kn)
    # the top rope the net hangs from
    top = f"M-10,24C60,32 190,32 {W + 10},24"
    b.append(path(top, stroke=OL, sw=17))
    b.append(path(top, stroke=ROPE[1], sw=11))
    for i in range(-1, 24):
        x = i * 12
        y = 24 + 6 * (1 - ((x - W / 2) / (W / 2 + 10)) ** 2)
        b.append(path(f"M{f(x - 3)},{f(y + 4.5)}L{f(x + 3)},{f(y - 4.5)}", stroke=ROPE[2], sw=2.6))
        b.append(path(f"M{f(x + 1)},{f(y + 3)}L{f(x + 4)},{f(y - 2)}", stroke=ROPE[0], sw=1.4))
    # cork floats and a starfish caught in the mesh
    for x, y in ((70, 210), (190, 420), (60, 650), (176, 860)):
        b.append(path(ellipse_d(x, y, 13, 20), fill="url(#float)", stroke=OL, sw=3.5))
        b.append(path(f"M{x - 13},{y}H{x + 13}", stroke=WHITE, sw=5))
        b.append(path(ellipse_d(x - 4, y - 10, 3, 5), fill=WHITE, extra='opacity="0.6"'))
    b.append(outlined(fills=[poly_d(star_pts(98, 540, 26, 11, rot=-70))], o=3, colour="#ff8f4a"))
    for a in range(5):
        ang = math.radians(-70 + a * 72)
        b.append(path(circle_d(98 + 14 * math.cos(ang), 540 + 14 * math.sin(ang), 2), fill="#ffe0b0"))
    return svg_doc(W, H, "\n".join(b), defs=defs)


def harbour_wall():
    """Stone quay with mooring posts and a slack rope; stands on the bottom screen edge."""
    W, H = 2048, 256
    rnd = random.Random(13)
    defs = (lin("stone", [(0, "#e3dac6"), (1, "#b7aa8f")]) +
            lin("cap", [(0, "#f1ead9"), (1, "#c8bca2")]) +
            lin("quayshade", [(0, "#000000", 0), (1, "#000000", 0.35)]) +
            lin("post", [(0, "#b37541"), (0.4, "#94592b"), (1, "#5f3417")], x1=0, y1=0, x2=1, y2=0) +
            lin("iron", [(0, IRON[0]), (1, IRON[2])]))
    b = []
    posts = [96 + k * 265 for k in range(8)]
    # rope swags between posts (behind the posts)
    ropes = []
    for a, c in zip(posts, posts[1:]):
        m = (a + c) / 2
        ropes.append(f"M{a},62Q{m},132 {c},62")
    d = "".join(ropes)
    b.append(path(d, stroke=OL, sw=12) + path(d, stroke=ROPE[1], sw=6) +
             path(d, stroke=ROPE[0], sw=2, extra='opacity="0.7" transform="translate(0,-1.5)"'))
    for x in posts:
        b.append(path(rrect_d(x - 22, 40, 44, 120, 10), fill="url(#post)", stroke=OL, sw=5))
        b.append(path(rrect_d(x - 26, 28, 52, 22, 8), fill="url(#iron)", stroke=OL, sw=4))
        b.append(path(f"M{x - 12},60V150", stroke="#d79a5e", sw=3, extra='opacity="0.5"'))
        b.append(path(f"M{x - 22},62H{x + 22}", stroke=OL, sw=12) + path(f"M{x - 22},62H{x + 22}", stroke=ROPE[1], sw=6))
    # the quay: a row of cap stones, then courses of blocks
    b.append(f'<rect x="0" y="118" width="{W}" height="{H}" fill="#6d604d"/>')
    x = -30
    while x < W:
        w = rnd.uniform(150, 230)
        b.append(path(rrect_d(x + 2, 118, w - 4, 30, 8), fill="url(#cap)", stroke=OL, sw=4))
        b.append(path(f"M{f(x + 14)},{126}H{f(x + w * 0.6)}", stroke=WHITE, sw=3, extra='opacity="0.6"'))
        x += w
    y = 152
    row = 0
    while y < H:
        h = 44 if row < 2 else 60
        x = -rnd.uniform(0, 90)
        while x < W:
            w = rnd.uniform(90, 150)
            tint = rnd.choice(("url(#stone)", "#cbbfa6", "#d6ccb6", "#bfb197"))
            b.append(path(rrect_d(x + 2.5, y + 2, w - 5, h - 4, 9), fill=tint, stroke=OL, sw=3.5))
            if rnd.random() < 0.35:
                cx = x + rnd.uniform(20, w - 20)
                b.append(path(f"M{f(cx)},{f(y + 8)}l{f(rnd.uniform(-8, 8))},{f(h * 0.35)}l{f(rnd.uniform(-6, 6))},"
                              f"{f(h * 0.25)}", stroke="#7b6d57", sw=2))
            x += w
        y += h
        row += 1
    # moss on some cap stones
    for _ in range(9):
        mx = rnd.uniform(40, W - 40)
        b.append(outlined(fills=[ellipse_d(mx, 148, rnd.uniform(20, 40), 7)], o=2, colour="#7cbf45"))
    b.append(f'<rect x="0" y="150" width="{W}" height="{H - 150}" fill="url(#quayshade)"/>')
    return svg_doc(W, H, "\n".join(b), defs=defs)


def cannon():
    """Side view, barrel along +x; the wheel hub (the pivot) sits at 36 % of the length."""
    W, H = 256, 128
    px, py = 0.36 * W, H / 2
    defs = (lin("barrel", [(0, "#7c8796"), (0.3, "#4e5866"), (0.7, "#2c323b"), (1, "#1a1e24")]) +
            lin("band", [(0, "#e8c36a"), (0.5, "#c08a2c"), (1, "#7d5514")]) +
            lin("wood", [(0, WOOD[0]), (0.55, WOOD[1]), (1, WOOD[2])]))
    b = []
    body = (f"M40,{py - 31}L226,{py - 19}V{py + 19}L40,{py + 31}"
            f"Q24,{py + 30} 22,{py}Q24,{py - 30} 40,{py - 31}Z")
    b.append(path(circle_d(13, py, 10), fill="url(#barrel)", stroke=OL, sw=4))
    b.append(path(f"M14,{py - 5}h10v10h-10z", fill="#2c323b", stroke=OL, sw=3))
    b.append(path(body, fill="url(#barrel)", stroke=OL, sw=5))
    b.append(path(rrect_d(220, py - 26, 30, 52, 8), fill="url(#barrel)", stroke=OL, sw=5))
    b.append(path(f"M246,{py - 14}V{py + 14}", stroke="#0d0f12", sw=6))
    for x, hh in ((58, 31), (164, 24)):
        b.append(path(rrect_d(x - 6, py - hh - 3, 12, 2 * hh + 6, 4), fill="url(#band)", stroke=OL, sw=3.5))
    b.append(path(f"M46,{py - 21}L214,{py - 12}", stroke=WHITE, sw=5, extra='opacity="0.45"'))
    b.append(path(f"M226,{py - 17}h18", stroke=WHITE, sw=4, extra='opacity="0.4"'))
    # the wheel on the trunnion
    r = 42
    b.append(path(circle_d(px, py + 3, r), fill="#000000", extra='opacity="0.25"'))
    b.append(path(circle_d(px, py, r - 5), fill="none", stroke=OL, sw=16))
    b.append(path(circle_d(px, py, r - 5), fill="none", stroke="url(#wood)", sw=9))
    spokes = "".join(f"M{f(px)},{f(py)}L{f(px + (r - 6) * math.cos(a))},{f(py + (r - 6) * math.sin(a))}"
                     for a in (math.radians(30 + 60 * i) for i in range(6)))
    b.append(path(spokes, stroke=OL, sw=10) + path(spokes, stroke=WOOD[1], sw=5))
    b.append(path(circle_d(px, py, r), fill="none", stroke="#3a3f47", sw=4))
    b.append(path(circle_d(px, py, 13), fill="url(#band)", stroke=OL, sw=4))
    b.append(path(circle_d(px, py, 4.5), fill=OL))
    b.append(path(f"M{f(px - 28)},{f(py - 22)}A36,36 0 0,1 {f(px + 6)},{f(py - 35)}", stroke=WHITE, sw=3,
                  extra='opacity="0.45"'))
    return svg_doc(W, H, "\n".join(b), defs=defs)


def bullet():
    S = 64
    defs = rad("ball", [(0, "#8a93a1"), (0.35, "#3d434c"), (1, "#0e1014")], cx=0.38, cy=0.35, r=0.7)
    b = [path(circle_d(32, 32, 28), fill="url(#ball)", stroke="#07080a", sw=5),
         path(ellipse_d(22, 20, 9, 6), fill=WHITE, extra='opacity="0.8" transform="rotate(-30 22 20)"'),
         path(circle_d(42, 44, 3), fill=WHITE, extra='opacity="0.25"')]
    return svg_doc(S, S, "\n".join(b), defs=defs)


def auto_arrow():
    """A little rocket on the level that fires on its own, nose along +x."""
    W, H = 128, 96
    cy = H / 2
    defs = (lin("rocket", [(0, "#ff8d73"), (0.5, "#e2402a"), (1, "#9d1f12")]) +
            lin("nose", [(0, "#f2f4f7"), (0.5, "#aeb6c2"), (1, "#6b7482")]) +
            lin("fin", [(0, "#ffd95a"), (1, "#e59a12")]))
    b = []
    for sgn in (-1, 1):
        fin = poly_d([(24, cy + sgn * 14), (6, cy + sgn * 40), (20, cy + sgn * 40), (52, cy + sgn * 14)])
        b.append(path(fin, fill="url(#fin)", stroke=OL, sw=4))
    b.append(path(rrect_d(6, cy - 10, 16, 20, 4), fill="url(#nose)", stroke=OL, sw=4))
    b.append(path(f"M94,{cy - 18}Q116,{cy - 16} 124,{cy}Q116,{cy + 16} 94,{cy + 18}Z", fill="url(#nose)", stroke=OL,
                  sw=4.5))
    b.append(path(rrect_d(18, cy - 18, 80, 36, 12), fill="url(#rocket)", stroke=OL, sw=4.5))
    b.append(path(f"M58,{cy - 18}h14v36h-14z", fill=WHITE, stroke=OL, sw=3))
    b.append(path(f"M26,{cy - 10}H90", stroke=WHITE, sw=3.5, extra='opacity="0.5"'))
    b.append(path(poly_d([(100, cy - 4), (112, cy), (100, cy + 4)]), fill="#e2402a", stroke=OL, sw=2))
    return svg_doc(W, H, "\n".join(b), defs=defs)


def arrow_pack_bg():
    """Ammo pack: a small crate of cannon balls with a green plus badge."""
    W, H = 144, 96
    rnd = random.Random(14)
    defs = (wood_defs() + rad("ball", [(0, "#8a93a1"), (0.35, "#3d434c"), (1, "#0e1014")], cx=0.38, cy=0.35, r=0.7) +
            rad("badge", [(0, "#c9f58a"), (0.6, "#62c030"), (1, "#3d8c1e")], cx=0.4, cy=0.3, r=0.8))
    b = []
    for cx, cy in ((50, 44), (84, 44), (67, 18)):
        b.append(path(circle_d(cx, cy, 16), fill="url(#ball)", stroke="#07080a", sw=3.5))
        b.append(path(ellipse_d(cx - 5, cy - 6, 5, 3.2), fill=WHITE, extra='opacity="0.75"'))
    b.append(path(rrect_d(16, 52, 104, 40, 6), fill="url(#wood)", stroke=OL, sw=4))
    b.append(path("M18,72H118", stroke=OL, sw=2.5))
    b.append(_plank_grain(24, 55, 112, 70, rnd, n=2))
    b.append(_plank_grain(24, 74, 112, 89, rnd, n=2))
    for x in (28, 108):
        b.append(path(f"M{x},54V90", stroke=OL, sw=9) + path(f"M{x},54V90", stroke=WOOD[2], sw=4))
    b.append(path("M22,57H114", stroke=WHITE, sw=2, extra='opacity="0.45"'))
    b.append(path(circle_d(122, 26, 19), fill="url(#badge)", stroke=OL, sw=4))
    b.append(outlined(strokes=["M122,16V36", "M112,26H132"], sw=6, o=2.5))
    return svg_doc(W, H, "\n".join(b), defs=defs)


def rope():
    """Twisted rope; tiles horizontally (strand period 8 px)."""
    W, H = 32, 8
    b = [f'<rect x="-2" y="0.8" width="{W + 4}" height="6.4" fill="{ROPE[1]}"/>']
    strands = []
    for x in range(-8, W + 9, 8):
        strands.append(path(poly_d([(x, 7.2), (x + 3, 7.2), (x + 7, 0.8), (x + 4, 0.8)]), fill=ROPE[2]))
        strands.append(path(f"M{x + 4.2},5.6L{x + 6.4},2", stroke=ROPE[0], sw=1.1))
    b.append("".join(strands))
    b.append(path(f"M-2,0.9H{W + 2}", stroke=OL, sw=1.6))
    b.append(path(f"M-2,7.1H{W + 2}", stroke=OL, sw=1.6))
    return svg_doc(W, H, "\n".join(b))


def _burst(cx, cy, ro, ri, n, seed, up=1.4):
    rnd = random.Random(seed)
    pts = []
    for i in range(2 * n):
        a = math.radians(-90 + i * 180 / n + rnd.uniform(-6, 6))
        r = (ro if i % 2 == 0 else ri) * rnd.uniform(0.8, 1.1)
        dy = math.sin(a)
        k = up if dy < 0 else 1.0
        pts.append((cx + r * math.cos(a), cy + r * dy * k))
    return poly_d(pts)


def _puffs(cx, cy, spread, r, n, seed):
    rnd = random.Random(seed)
    out = []
    for i in range(n):
        a = 2 * math.pi * i / n + rnd.uniform(-0.3, 0.3)
        d = spread * rnd.uniform(0.6, 1.0)
        out.append((cx + d * math.cos(a), cy + d * math.sin(a) * 0.9 - spread * 0.25, r * rnd.uniform(0.75, 1.15)))
    out.append((cx, cy - spread * 0.2, r * 1.1))
    return out


def shot_frame(k):
    """Muzzle flash frames 1..5: the blast grows, turns to smoke and fades (fires towards -y)."""
    S = 128
    cx, cy = 64, 76
    defs = (rad("fireglow", [(0, "#fffbe0", 0.95), (0.5, "#ffd94a", 0.5), (1, "#ff9a1f", 0)]) +
            rad("smoke", [(0, "#f2f2ef"), (0.7, "#c9c9c4"), (1, "#9a9a94")], cx=0.4, cy=0.35, r=0.75))
    b = []
    fire = {1: (24, 11, 1.0), 2: (38, 18, 1.0), 3: (46, 22, 1.0), 4: (30, 14, 0.7), 5: (0, 0, 0)}[k]
    smoke = {1: (0, 0, 0, 0), 2: (14, 12, 6, 0.5), 3: (30, 17, 7, 0.8), 4: (40, 21, 8, 0.85), 5: (48, 23, 8, 0.45)}[k]
    if fire[0]:
        b.append(path(circle_d(cx, cy - 6, fire[0] * 1.2), fill="url(#fireglow)", extra=f'opacity="{fire[2]}"'))
    if smoke[0]:
        puffs = _puffs(cx, cy - 4, smoke[0], smoke[1], smoke[2], 20 + k)
        g = "".join(path(circle_d(x, y, r), fill="#6b6f78", stroke="#6b6f78", sw=6) for x, y, r in puffs)
        g += "".join(path(circle_d(x, y, r), fill="url(#smoke)") for x, y, r in puffs)
        b.append(f'<g opacity="{smoke[3]}">{g}</g>')
    if fire[0]:
        ro, ri, op = fire
        g = path(_burst(cx, cy, ro, ri * 1.3, 9, k), fill="#ff7a1a", stroke="#b8340c", sw=4)
        g += path(_burst(cx, cy + 2, ro * 0.7, ri, 9, k + 10), fill="#ffc93a")
        g += path(_burst(cx, cy + 3, ro * 0.4, ri * 0.55, 7, k + 20), fill="#fffbe6")
        b.append(f'<g opacity="{op}">{g}</g>')
    return svg_doc(S, S, "\n".join(b), defs=defs)


AIM_FILL = "#ffe14a"


def aim_tail():
    W, H = 32, 32
    b = []
    for sgn in (-1, 1):
        feather = poly_d([(16 + sgn * 5, 0), (16 + sgn * 14, 12), (16 + sgn * 14, 30), (16 + sgn * 5, 20)])
        b.append(path(feather, fill="#ffb52e", stroke=OL, sw=3))
    b.append(path(f"M10,-8H22V27L16,31L10,27Z", fill=AIM_FILL, stroke=OL, sw=3))
    b.append(path("M14,-6V24", stroke=WHITE, sw=2.5, extra='opacity="0.75"'))
    return svg_doc(W, H, "\n".join(b))


def aim_body():
    W, H = 32, 64
    b = [f'<rect x="10" y="-4" width="12" height="{H + 8}" fill="{AIM_FILL}"/>',
         path(f"M10,-4V{H + 4}", stroke=OL, sw=3), path(f"M22,-4V{H + 4}", stroke=OL, sw=3),
         path(f"M14,-4V{H + 4}", stroke=WHITE, sw=2.5, extra='opacity="0.75"')]
    return svg_doc(W, H, "\n".join(b))


def aim_head():
    W, H = 32, 48
    b = [path(f"M10,30H22V{H + 8}H10Z", fill=AIM_FILL, stroke=OL, sw=3),
         path(f"M14,30V{H + 6}", stroke=WHITE, sw=2.5, extra='opacity="0.75"'),
         path(poly_d([(16, 2.5), (29.5, 38), (16, 32), (2.5, 38)]), fill=AIM_FILL, stroke=OL, sw=3),
         path("M15,10L8,30", stroke=WHITE, sw=2.5, extra='opacity="0.75"')]
    return svg_doc(W, H, "\n".join(b))


def trajectory_dot():
    S = 24
    defs = rad("dot", [(0, WHITE), (0.45, "#fff6b0"), (0.8, "#ffd23a"), (1, "#ffb21e")])
    b = [path(circle_d(12, 12, 11.5), fill="#fff3a0", extra='opacity="0.35"'),
         path(circle_d(12, 12, 8.5), fill="url(#dot)", stroke=OL, sw=1.8, extra='stroke-opacity="0.6"')]
    return svg_doc(S, S, "\n".join(b), defs=defs)


PICTURES = {
    "elements/ground.png": (ground, 256, 128),
    "elements/brick_wall.png": (brick_wall, 128, 128),
    "elements/wooden_crate.png": (wooden_crate, 128, 96),
    "elements/hangetsTop.png": (hangets_top, 256, 32),
    "elements/hangetsBottom.png": (hangets_bottom, 32, 352),
    "elements/top_mast_mount.png": (top_mast_mount, 64, 64),
    "elements/mast_body.png": (mast_body, 16, 512),
    "elements/net.png": (net, 256, 1024),
    "elements/wall.png": (harbour_wall, 2048, 256),
    "elements/cannon.png": (cannon, 256, 128),
    "elements/bullet.png": (bullet, 64, 64),
    "elements/auto_arrow.png": (auto_arrow, 128, 96),
    "elements/arrow_pack_bg.png": (arrow_pack_bg, 144, 96),
    "vrope/rope.png": (rope, 32, 8),
    "a_1.png": (aim_tail, 32, 32),
    "a_2.png": (aim_body, 32, 64),
    "a_3.png": (aim_head, 32, 48),
    "explode4.png": (trajectory_dot, 24, 24),
}
for _k in range(1, 6):
    PICTURES[f"shot_anim/{_k}.png"] = ((lambda k=_k: shot_frame(k)), 128, 128)
