"""The hanged pirates, in two skins: head, torso pieces, arm and leg pieces, health bar.

The pictures are drawn 30 % larger than the physics bodies they follow, and neighbouring pieces
overlap; edges that are always hidden under a neighbour are pushed off the canvas so no stray
outline shows across a joint.
"""
from svglib import OL, SKIN, SKINS, WHITE, circle_d, ellipse_d, f, lin, path, poly_d, rad, rrect_d, svg_doc

GOLD = ("#ffe27a", "#f2b632", "#a8740f")
BOOT = ("#6b4a35", "#3f2b1f", "#22170f")


def _defs(k):
    c = SKINS[k]["cloth"]
    t = SKINS[k]["trousers"]
    return (lin("cloth", [(0, c[0]), (0.5, c[1]), (1, c[2])], x1=0, y1=0, x2=1, y2=0) +
            lin("clothv", [(0, c[0]), (0.6, c[1]), (1, c[2])]) +
            lin("trousers", [(0, t[0]), (0.5, t[1]), (1, t[2])], x1=0, y1=0, x2=1, y2=0) +
            lin("skin", [(0, SKIN[0]), (0.6, SKIN[1]), (1, SKIN[2])], x1=0, y1=0, x2=1, y2=0) +
            rad("face", [(0, SKIN[0]), (0.7, SKIN[1]), (1, SKIN[2])], cx=0.42, cy=0.4, r=0.65) +
            lin("gold", [(0, GOLD[0]), (0.5, GOLD[1]), (1, GOLD[2])]) +
            lin("boot", [(0, BOOT[0]), (0.5, BOOT[1]), (1, BOOT[2])], x1=0, y1=0, x2=1, y2=0) +
            lin("leather", [(0, "#a0704a"), (1, "#6a4429")]))


def head(k):
    S = 96
    dots = SKINS[k]["dots"]
    b = []
    # bandana tails behind the head, knotted on the right
    b.append(path(poly_d([(80, 40), (95, 30), (93, 46)]), fill="url(#clothv)", stroke=OL, sw=4))
    b.append(path(poly_d([(80, 46), (94, 62), (84, 64)]), fill="url(#clothv)", stroke=OL, sw=4))
    b.append(path(circle_d(48, 55, 36), fill="url(#face)", stroke=OL, sw=5))
    if k == 2:
        # a big dark beard
        beard = "M16,62Q18,96 48,94Q78,96 80,62Q70,76 48,74Q26,76 16,62Z"
        b.append(path(beard, fill="#4a2f1e", stroke=OL, sw=4))
    # bandana cap
    cap = "M10,52C8,8 88,8 86,52Q48,36 10,52Z"
    b.append(path(cap, fill="url(#clothv)", stroke=OL, sw=5))
    for x, y in ((30, 30), (48, 22), (66, 30), (38, 42), (58, 40)):
        b.append(path(circle_d(x, y, 3.4), fill=dots))
    b.append(path(circle_d(83, 44, 8), fill="url(#clothv)", stroke=OL, sw=4))
    # eye patch over the right eye, strap across the forehead
    b.append(path("M13,60L74,44", stroke=OL, sw=4))
    b.append(path(ellipse_d(34, 60, 11, 10), fill="#1d1410", stroke=OL, sw=3))
    # the open eye
    b.append(path(ellipse_d(62, 59, 8, 9), fill=WHITE, stroke=OL, sw=3))
    b.append(path(ellipse_d(63, 61, 4, 5), fill=OL))
    b.append(path(circle_d(61.5, 59, 1.5), fill=WHITE))
    b.append(path("M53,47Q62,43 71,48", stroke=OL, sw=4))
    # nose and mouth
    b.append(path(ellipse_d(50, 69, 7, 5.5), fill=SKIN[1], stroke=OL, sw=2.5))
    if k == 1:
        b.append(path(ellipse_d(50, 81, 6, 5), fill="#8a2a1a", stroke=OL, sw=2.5))
        b.append(path(circle_d(15, 74, 5), fill="none", stroke=GOLD[1], sw=3))
        b.append(path(circle_d(15, 74, 5), fill="none", stroke=OL, sw=1, extra='opacity="0.6"'))
    else:
        b.append(path("M34,77Q42,70 50,76Q58,70 66,77Q58,74 50,80Q42,74 34,77Z", fill="#3a2416", stroke=OL, sw=2.5))
        b.append(path(ellipse_d(50, 84, 4.5, 3.5), fill="#8a2a1a", stroke=OL, sw=2))
    b.append(path(ellipse_d(24, 72, 6, 4), fill="#ff8a6a", extra='opacity="0.45"'))
    return svg_doc(S, S, "\n".join(b), defs=_defs(k))


TW, TH = 154, 100


def upper_body(k):
    """Shoulders and open collar; the lower edge lies on the shirt piece, so it runs off the canvas."""
    b = [path("M8,112V42Q8,12 40,10H114Q146,12 146,42V112Z", fill="url(#cloth)", stroke=OL, sw=5)]
    # open V collar with chest
    b.append(path("M56,10L77,54L98,10Z", fill="url(#skin)", stroke=OL, sw=4))
    b.append(path("M50,10L77,56L62,60L40,12Z", fill="url(#clothv)", stroke=OL, sw=3.5))
    b.append(path("M104,10L77,56L92,60L114,12Z", fill="url(#clothv)", stroke=OL, sw=3.5))
    b.append(path("M26,22Q40,16 52,18", stroke=WHITE, sw=3.5, extra='opacity="0.5"'))
    b.append(path("M40,80Q46,92 44,104M114,80Q108,92 110,104", stroke=OL, sw=2.5, extra='opacity="0.4"'))
    return svg_doc(TW, TH, "\n".join(b), defs=_defs(k))


def middle_body(k):
    """The shirt: top runs under the upper piece, the hem is drawn over the belt."""
    b = [path("M12,-12V82Q44,92 77,86Q110,92 142,82V-12Z", fill="url(#cloth)", stroke=OL, sw=5)]
    for y in (18, 44, 70):
        b.append(path(circle_d(77, y, 4.5), fill="#f6f1e2", stroke=OL, sw=2))
    b.append(path("M77,-10V84", stroke=OL, sw=2.5, extra='opacity="0.45"'))
    b.append(path("M34,20Q40,50 34,76M120,20Q114,50 120,76", stroke=OL, sw=2.5, extra='opacity="0.35"'))
    return svg_doc(TW, TH, "\n".join(b), defs=_defs(k))


def lower_body(k):
    """Belt with a gold buckle over the top of the trousers."""
    b = [path("M12,6H142V70Q142,96 110,96H44Q12,96 12,70Z", fill="url(#trousers)", stroke=OL, sw=5)]
    b.append(path("M77,40V94", stroke=OL, sw=3, extra='opacity="0.6"'))
    b.append(path(rrect_d(10, 14, 134, 28, 6), fill="url(#leather)", stroke=OL, sw=4))
    b.append(path(rrect_d(61, 11, 32, 34, 6), fill="none", stroke=OL, sw=11))
    b.append(path(rrect_d(61, 11, 32, 34, 6), fill="none", stroke="url(#gold)", sw=6))
    b.append(path("M18,20H56M98,20H136", stroke="#c9976a", sw=2.5, extra='opacity="0.7"'))
    return svg_doc(TW, TH, "\n".join(b), defs=_defs(k))


AW, AH = 40, 120


def upper_hand(k):
    b = [path(rrect_d(4, 3, AW - 8, AH - 6, 15), fill="url(#cloth)", stroke=OL, sw=4.5),
         path("M11,14V70", stroke=WHITE, sw=3, extra='opacity="0.45"'),
         path("M26,50Q20,62 27,74", stroke=OL, sw=2.2, extra='opacity="0.45"')]
    return svg_doc(AW, AH, "\n".join(b), defs=_defs(k))


def lower_hand(k):
    b = [path(rrect_d(9, 6, AW - 18, 92, 10), fill="url(#skin)", stroke=OL, sw=4),
         # rolled-up sleeve at the elbow
         path(rrect_d(3, 2, AW - 6, 26, 10), fill="url(#cloth)", stroke=OL, sw=4),
         path("M7,18H33", stroke=OL, sw=2, extra='opacity="0.45"'),
         # fist
         path(circle_d(20, 100, 16), fill="url(#skin)", stroke=OL, sw=4),
         path("M11,96Q18,92 27,96M12,104Q18,100 26,104", stroke=OL, sw=2.2, extra='opacity="0.6"'),
         path("M14,40V80", stroke=WHITE, sw=2.5, extra='opacity="0.4"')]
    return svg_doc(AW, AH, "\n".join(b), defs=_defs(k))


LW, LH = 40, 132


def upper_leg(k):
    b = [path(rrect_d(4, 3, LW - 8, LH - 6, 14), fill="url(#trousers)", stroke=OL, sw=4.5),
         path("M11,14V90", stroke=WHITE, sw=3, extra='opacity="0.3"')]
    if k == 2:
        b.append(path(rrect_d(16, 70, 14, 16, 3), fill="#8a6a4a", stroke=OL, sw=2.5))
        b.append(path("M18,74h10M18,80h10", stroke=OL, sw=1.2, extra='opacity="0.7"'))
    return svg_doc(LW, LH, "\n".join(b), defs=_defs(k))


def lower_leg(k):
    """Trouser leg ending in a boot whose toe points to the right."""
    b = [path(rrect_d(5, -14, LW - 10, 92, 12), fill="url(#trousers)", stroke=OL, sw=4.5),
         path("M7,100V68Q7,62 13,62H31Q35,62 35,68V108H38Q39,128 30,128H9Q5,128 5,120Z", fill="url(#boot)", stroke=OL,
              sw=4),
         path(rrect_d(3, 60, LW - 6, 16, 5), fill="url(#leather)", stroke=OL, sw=3.5),
         path("M6,121H37", stroke=OL, sw=3),
         path("M12,82V112", stroke=WHITE, sw=2.5, extra='opacity="0.3"')]
    return svg_doc(LW, LH, "\n".join(b), defs=_defs(k))


# The bar reads by light against dark as well as by green against red: the health left is a
# pale green, the health lost a deep wine red, at least 3:1 apart in luminance even to eyes that
# cannot tell red from green (the picture tests measure it under colour-blindness simulations).
def hb_red():
    defs = lin("hbr", [(0, "#7a2a20"), (0.5, "#4a1410"), (1, "#2a0806")])
    b = [path(rrect_d(2, 2, 124, 20, 10), fill="url(#hbr)", stroke=OL, sw=3.5)]
    return svg_doc(128, 24, "\n".join(b), defs=defs)


def hb_green():
    defs = lin("hbg", [(0, "#f2ffd0"), (0.45, "#b6ec6e"), (1, "#7cc23e")])
    b = [path(rrect_d(1, 1, 126, 22, 11), fill="url(#hbg)", stroke="#245c0e", sw=2),
         path("M10,7H118", stroke=WHITE, sw=3, extra='opacity="0.55"')]
    return svg_doc(128, 24, "\n".join(b), defs=defs)


PICTURES = {
    "elements/hangedmen/hb_red3.png": (hb_red, 128, 24),
    "elements/hangedmen/hb_green3.png": (hb_green, 128, 24),
}
for _k in (1, 2):
    for _name, _fn, _w, _h in (("head", head, 96, 96), ("upper_body", upper_body, TW, TH),
                               ("middle_body", middle_body, TW, TH), ("lower_body", lower_body, TW, TH),
                               ("upper_hand", upper_hand, AW, AH), ("lower_hand", lower_hand, AW, AH),
                               ("upper_leg", upper_leg, LW, LH), ("lower_leg", lower_leg, LW, LH)):
        PICTURES[f"elements/hangedmen/{_name}{_k}.png"] = ((lambda fn=_fn, k=_k: fn(k)), _w, _h)
