"""Menu and HUD pictures: round icon buttons, panel, orange text button, play button."""
import math

from svglib import (BUTTON_COLOURS, OL, WHITE, WOOD, GRAIN, circle_d, ellipse_d, f, lin, outlined, path, poly_d,
                    rad, rrect_d, star_pts, svg_doc)


def button_defs():
    defs = []
    for name, (light, mid, dark, rim) in BUTTON_COLOURS.items():
        defs.append(lin(f"btn-{name}-rim", [(0, light), (0.5, mid), (1, rim)]))
        defs.append(rad(f"btn-{name}-face", [(0, light), (0.55, mid), (1, dark)], cx=0.5, cy=0.3, r=0.75))
    defs.append(lin("btn-gloss", [(0, WHITE, 0.75), (1, WHITE, 0.05)]))
    return "".join(defs)


def round_button(cx, cy, r, colour):
    """The common base of every icon: a domed disc with a darker rim, a gloss and a soft shadow."""
    ow = r * 0.09  # outline width
    parts = [
        path(circle_d(cx, cy + r * 0.07, r), fill="#000000", extra='opacity="0.25"'),
        path(circle_d(cx, cy, r - ow / 2), fill=f"url(#btn-{colour}-rim)", stroke=OL, sw=ow),
        path(circle_d(cx, cy, r * 0.8), fill=f"url(#btn-{colour}-face)"),
        path(ellipse_d(cx, cy - r * 0.42, r * 0.55, r * 0.28), fill="url(#btn-gloss)"),
    ]
    return "\n".join(parts)


# Glyphs are drawn in a 100x100 box centred on (0, 0) (so roughly -30..30) and scaled into place.

def g_speaker():
    return [poly_d([(-30, -10), (-16, -10), (0, -25), (0, 25), (-16, 10), (-30, 10)])]


def glyph_sound_on():
    waves = [f"M8,-12A16,16 0 0,1 8,12", f"M16,-22A28,28 0 0,1 16,22"]
    return outlined(fills=g_speaker(), strokes=waves, sw=6, o=3.5, shadow=2)


def red_cross(cx, cy, s):
    d = [f"M{f(cx - s)},{f(cy - s)}L{f(cx + s)},{f(cy + s)}", f"M{f(cx + s)},{f(cy - s)}L{f(cx - s)},{f(cy + s)}"]
    return outlined(strokes=d, sw=8, o=3.5, colour="#ff4a3a", shadow=2)


def glyph_sound_off():
    return outlined(fills=g_speaker(), sw=6, o=3.5, shadow=2) + red_cross(17, 0, 11)


def g_note():
    # two beamed eighth notes
    heads = [ellipse_d(-14, 16, 9, 7), ellipse_d(14, 11, 9, 7)]
    beam = poly_d([(-7, -26), (21, -32), (21, -23), (-7, -17)])
    return heads + [beam], ["M-6,14V-20", "M22,9V-26"]


def glyph_music_on():
    fills, strokes = g_note()
    return outlined(fills=fills, strokes=strokes, sw=5, o=3.5, shadow=2)


def glyph_music_off():
    fills, strokes = g_note()
    return outlined(fills=fills, strokes=strokes, sw=5, o=3.5, shadow=2) + red_cross(16, 14, 11)


def glyph_gear():
    n, ro, ri = 8, 30, 22
    pts = []
    for i in range(n):
        a = 2 * math.pi * i / n
        for da, r in ((-0.24, ri), (-0.15, ro), (0.15, ro), (0.24, ri)):
            pts.append((r * math.cos(a + da), r * math.sin(a + da)))
    d = poly_d(pts) + circle_d(0, 0, 9)
    g = outlined(fills=[d], o=3.5, shadow=2)
    return g.replace('<path d="M', '<path fill-rule="evenodd" d="M')


def glyph_pause():
    return outlined(fills=[rrect_d(-20, -24, 14, 48, 4), rrect_d(6, -24, 14, 48, 4)], o=3.5, shadow=2)


def glyph_close():
    d = ["M-18,-18L18,18", "M18,-18L-18,18"]
    return outlined(strokes=d, sw=13, o=3.5, shadow=2)


def glyph_arrow_right():
    d = poly_d([(-26, -9), (2, -9), (2, -24), (28, 0), (2, 24), (2, 9), (-26, 9)])
    return outlined(fills=[d], o=3.5, shadow=2)


def glyph_arrow_left():
    d = poly_d([(26, -9), (-2, -9), (-2, -24), (-28, 0), (-2, 24), (-2, 9), (26, 9)])
    return outlined(fills=[d], o=3.5, shadow=2)


def glyph_play():
    d = poly_d([(-14, -26), (28, 0), (-14, 26)])
    return outlined(fills=[d], o=4.5, shadow=2)


def glyph_restart():
    r = 20
    a0, a1 = math.radians(-60), math.radians(230)
    x0, y0 = r * math.cos(a0), r * math.sin(a0)
    x1, y1 = r * math.cos(a1), r * math.sin(a1)
    # clockwise from the upper right round the bottom to the upper left, leaving a gap on top
    arc = f"M{f(x0)},{f(y0)}A{r},{r} 0 1,1 {f(x1)},{f(y1)}"
    tx, ty = -math.sin(a1), math.cos(a1)
    nx, ny = math.cos(a1), math.sin(a1)
    tip = (x1 + tx * 14, y1 + ty * 14)
    head = poly_d([(x1 + nx * 12, y1 + ny * 12), tip, (x1 - nx * 12, y1 - ny * 12)])
    return outlined(fills=[head], strokes=[arc], sw=8, o=3.5, shadow=2)


def glyph_home():
    roof = poly_d([(-30, -2), (0, -28), (30, -2), (22, -2), (22, 26), (6, 26), (6, 8), (-6, 8), (-6, 26),
                   (-22, 26), (-22, -2)])
    return outlined(fills=[roof], o=3.5, shadow=2)


def glyph_star(colour="#ffe04a"):
    return outlined(fills=[poly_d(star_pts(0, 2, 30, 13))], o=3.5, colour=colour, shadow=2)


def glyph_lock():
    body = rrect_d(-20, -4, 40, 30, 5)
    shackle = "M-12,-4V-14A12,12 0 0,1 12,-14V-4"
    g = outlined(fills=[body], strokes=[shackle], sw=7, o=3.5, shadow=2)
    keyhole = path(circle_d(0, 7, 4.5), fill=OL) + path(poly_d([(-2.5, 8), (2.5, 8), (3.5, 18), (-3.5, 18)]), fill=OL)
    return g + keyhole


def glyph_list():
    d = ["M-12,-18H24", "M-12,0H24", "M-12,18H24"]
    dots = [circle_d(-24, -18, 5), circle_d(-24, 0, 5), circle_d(-24, 18, 5)]
    return outlined(fills=dots, strokes=d, sw=8, o=3.5, shadow=2)


def glyph_check():
    return outlined(strokes=["M-22,0L-6,16L24,-18"], sw=12, o=3.5, shadow=2)


def glyph_next():
    a = poly_d([(-26, -22), (2, 0), (-26, 22)])
    b = poly_d([(0, -22), (28, 0), (0, 22)])
    return outlined(fills=[a, b], o=3.5, shadow=2)


def glyph_trajectory():
    dots = []
    for i in range(6):
        t = i / 5
        x = -26 + 46 * t
        y = 22 - 64 * t + 44 * t * t
        dots.append(circle_d(x, y, 3 + 2.2 * t))
    ball = circle_d(22, 4, 9)
    return outlined(fills=dots + [ball], o=3, shadow=2)


def glyph_plus():
    return outlined(strokes=["M0,-22V22", "M-22,0H22"], sw=12, o=3.5, shadow=2)


def glyph_question():
    hook = "M-13,-12A13,13 0 1,1 6,-1C0,3 0,6 0,10"
    return outlined(fills=[circle_d(0, 24, 5.5)], strokes=[hook], sw=9, o=3.5, shadow=2)


def glyph_cannonball():
    ball = outlined(fills=[circle_d(0, 2, 22)], o=3.5, colour="#3b414b", shadow=2)
    shine = path(ellipse_d(-8, -7, 7, 5), fill=WHITE, extra='opacity="0.7"')
    return ball + shine


def glyph_music_note_single():
    return outlined(fills=[ellipse_d(-6, 16, 12, 9)], strokes=["M5,14V-26", "M5,-26C14,-20 22,-16 20,-2"],
                    sw=6, o=3.5, shadow=2)


ICON_CELLS = [
    # (column, row, name, button colour, glyph)
    (0, 0, "play", "green", glyph_play),
    (1, 0, "restart", "orange", glyph_restart),
    (2, 0, "home", "orange", glyph_home),
    (3, 0, "levels", "orange", glyph_list),
    (4, 0, "sound off", "orange", glyph_sound_off),
    (5, 0, "sound on", "orange", glyph_sound_on),
    (0, 1, "locked", "grey", glyph_lock),
    (1, 1, "star", "orange", glyph_star),
    (2, 1, "ok", "green", glyph_check),
    (3, 1, "next", "green", glyph_next),
    (4, 1, "trajectory", "orange", glyph_trajectory),
    (5, 1, "options", "orange", glyph_gear),
    (0, 2, "music off", "orange", glyph_music_off),
    (1, 2, "ammo", "orange", glyph_cannonball),
    (2, 2, "arrow right", "orange", glyph_arrow_right),
    (3, 2, "pause", "orange", glyph_pause),
    (4, 2, "close", "red", glyph_close),
    (5, 2, "help", "orange", glyph_question),
    (0, 3, "music on", "orange", glyph_music_on),
    (1, 3, "arrow left", "orange", glyph_arrow_left),
    (2, 3, "add", "green", glyph_plus),
    (3, 3, "star (empty)", "grey", lambda: glyph_star("#d9dde3")),
    (4, 3, "note", "orange", glyph_music_note_single),
    # no glyph: the game writes a text on it (the language switch)
    (5, 3, "plain", "orange", lambda: ""),
]

CELL = 96


def icon(cx, cy, r, colour, glyph):
    scale = r / 43.0 * 0.82
    return (round_button(cx, cy, r, colour) +
            f'<g transform="translate({f(cx)},{f(cy)}) scale({f(scale)})">{glyph()}</g>')


def icons_96():
    body = []
    for col, row, _name, colour, glyph in ICON_CELLS:
        cx, cy = col * CELL + CELL / 2, row * CELL + CELL / 2 - 2
        body.append(f"<!-- {_name} at ({col * CELL},{row * CELL}) -->")
        body.append(icon(cx, cy, 42, colour, glyph))
    return svg_doc(6 * CELL, 4 * CELL, "\n".join(body), defs=button_defs())


def play():
    body = icon(128, 124, 118, "green", glyph_play)
    return svg_doc(256, 256, body, defs=button_defs())


def panel():
    """Nine-slice window/level-button panel: wooden frame, parchment middle.

    Only flat colour or one-directional shading crosses the middle thirds, so stretching
    keeps it clean; nails and corner details stay inside the corner thirds.
    """
    S = 120
    defs = (lin("frame", [(0, WOOD[0]), (0.5, WOOD[1]), (1, WOOD[2])]) +
            lin("parch", [(0, "#fff4d6"), (1, "#f6dfa8")]))
    b = []
    b.append(path(rrect_d(3, 5, S - 6, S - 6, 22), fill="#000000", extra='opacity="0.25"'))
    b.append(path(rrect_d(3, 3, S - 6, S - 6, 22), fill="url(#frame)", stroke=OL, sw=5))
    # grain along the frame sides (runs along the stretch direction)
    for y in (10, 15):
        b.append(path(f"M40,{y}H80", stroke=GRAIN, sw=1.5, extra='opacity="0.5"'))
        b.append(path(f"M40,{S - y}H80", stroke=GRAIN, sw=1.5, extra='opacity="0.5"'))
    for x in (10, 15):
        b.append(path(f"M{x},40V80", stroke=GRAIN, sw=1.5, extra='opacity="0.5"'))
        b.append(path(f"M{S - x},40V80", stroke=GRAIN, sw=1.5, extra='opacity="0.5"'))
    b.append(path(rrect_d(19, 19, S - 38, S - 38, 10), fill="url(#parch)", stroke=OL, sw=3.5))
    b.append(path(f"M30,23H90", stroke=WHITE, sw=3, extra='opacity="0.6"'))
    for x, y in ((11, 11), (S - 11, 11), (11, S - 11), (S - 11, S - 11)):
        b.append(path(circle_d(x, y, 3.6), fill=IRON_NAIL, stroke=OL, sw=1.5))
        b.append(path(circle_d(x - 1, y - 1, 1.1), fill=WHITE, extra='opacity="0.8"'))
    return svg_doc(S, S, "\n".join(b), defs=defs)


IRON_NAIL = "#c9ccd2"


def button_orange():
    # 4:1: a button scaled to a share of a window's width stays a slim bar, and the level
    # selection's unlock button (sized by height) still fits a 4:3 screen
    W, H = 384, 96
    light, mid, dark, rim = BUTTON_COLOURS["orange"]
    defs = (lin("ob-face", [(0, light), (0.5, mid), (1, dark)]) +
            lin("ob-gloss", [(0, WHITE, 0.7), (1, WHITE, 0.05)]))
    b = [
        path(rrect_d(4, 10, W - 8, H - 14, 40), fill="#000000", extra='opacity="0.28"'),
        path(rrect_d(4, 4, W - 8, H - 12, 40), fill=rim, stroke=OL, sw=5),
        path(rrect_d(10, 9, W - 20, H - 24, 34), fill="url(#ob-face)"),
        path(rrect_d(24, 13, W - 48, 28, 14), fill="url(#ob-gloss)"),
    ]
    return svg_doc(W, H, "\n".join(b), defs=defs)


def hint_hand():
    # The hint's marker: a ring round the point to drag to, and a hand whose fingertip rests
    # on it. The point is at (24, 24) of the 96-pixel picture (the game anchors it there).
    S = 96
    skin = lin("hh-skin", [(0, "#fff3e0"), (1, "#f4c89a")])
    hand = ('<g transform="rotate(-35 24 24)">' +
            path(rrect_d(16, 20, 16, 40, 8), fill="url(#hh-skin)", stroke=OL, sw=4) +
            path(rrect_d(12, 50, 40, 34, 14), fill="url(#hh-skin)", stroke=OL, sw=4) +
            path("M32,56V70M42,56V70", stroke=OL, sw=3) +
            path(rrect_d(16, 20, 16, 40, 8), fill="url(#hh-skin)") +
            path(rrect_d(16, 20, 16, 40, 8), stroke=OL, sw=4) + "</g>")
    b = [path(circle_d(24, 24, 17), stroke=OL, sw=9),
         path(circle_d(24, 24, 17), stroke="#ffe04a", sw=5),
         path(circle_d(24, 24, 4), fill="#ffe04a", stroke=OL, sw=2),
         hand]
    return svg_doc(S, S, "\n".join(b), defs=skin)


PICTURES = {
    "gui/hint_hand.png": (hint_hand, 96, 96),
    "gui/icons_96.png": (icons_96, 576, 384),
    "gui/play.png": (play, 256, 256),
    "gui/button.png": (panel, 120, 120),
    "gui/button_orange.png": (button_orange, 384, 96),
}
