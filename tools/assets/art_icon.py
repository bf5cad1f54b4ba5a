"""The application icon: a pirate hanging from a gallows, a cannon ball about to cut his rope.

One square SVG (installed as the scalable icon), rendered to the hicolor PNG sizes in data/icons/
and to assets/icon.png, which the game sets on its window.
"""
import re

from art_elements import bullet
from art_men import head
from svglib import OL, WOOD, GRAIN, ROPE, WHITE, f, lin, path, poly_d, rrect_d, svg_doc

S = 512
SIZES = (16, 22, 24, 32, 48, 64, 128, 256, 512)
WINDOW_ICON_SIZE = 128


def _inner(svg_text, prefix):
    """Body and defs of a generated picture, ids prefixed so two pictures can share a document."""
    m = re.search(r"<defs>(.*?)</defs>\n(.*)\n</svg>", svg_text, re.S)
    defs, body = m.group(1), m.group(2)
    for id_ in re.findall(r'id="([^"]+)"', defs):
        defs = defs.replace(f'id="{id_}"', f'id="{prefix}{id_}"')
        defs = defs.replace(f"url(#{id_})", f"url(#{prefix}{id_})")
        body = body.replace(f"url(#{id_})", f"url(#{prefix}{id_})")
    return defs, body


def _defs():
    head_defs, head_body = _inner(head(1), "h")
    ball_defs, ball_body = _inner(bullet(), "b")
    defs = (lin("sky", [(0, "#7fd0ff"), (0.7, "#bfe9ff"), (1, "#e8f7ff")]) +
            lin("sea", [(0, "#2f9be0"), (1, "#1662a8")]) +
            lin("wood", [(0, WOOD[0]), (0.5, WOOD[1]), (1, WOOD[2])], x1=0, y1=0, x2=1, y2=0) +
            lin("woodh", [(0, WOOD[0]), (0.5, WOOD[1]), (1, WOOD[2])]) +
            '<clipPath id="tile"><path d="' + rrect_d(16, 16, 480, 480, 96) + '"/></clipPath>' +
            head_defs + ball_defs)
    return defs, head_body, ball_body


def _scene(head_body, ball_body):
    """The gallows, the rope, the pirate's head and the flying ball, on a 512 square."""
    b = []
    # gallows: post, beam, brace
    b.append(path(rrect_d(74, 70, 52, 400, 10), fill="url(#wood)", stroke=OL, sw=10))
    b.append(path(rrect_d(60, 62, 340, 50, 10), fill="url(#woodh)", stroke=OL, sw=10))
    b.append(path(poly_d([(126, 180), (200, 112), (232, 112), (126, 212)]), fill="url(#wood)", stroke=OL, sw=8))
    b.append(path("M150,88H370", stroke=GRAIN, sw=5, extra='opacity="0.5"'))
    # the rope and the pirate's head at its end
    b.append(path("M330,112V244", stroke=OL, sw=22))
    b.append(path("M330,112V244", stroke=ROPE[1], sw=12))
    b.append(path("M330,130V240", stroke=ROPE[2], sw=3, extra='stroke-dasharray="8 10"'))
    b.append(f'<g transform="translate(238,214) scale(1.95)">{head_body}</g>')
    # the ball flying in from the left, with speed lines
    b.append(path("M176,168H254M158,196H240M186,224H250", stroke=WHITE, sw=12, extra='opacity="0.9"'))
    b.append(f'<g transform="translate(248,148) scale(1.5)">{ball_body}</g>')
    return b


def icon():
    defs, head_body, ball_body = _defs()
    b = ['<g clip-path="url(#tile)">',
         path(rrect_d(16, 16, 480, 480, 96), fill="url(#sky)"),
         path("M16,404Q136,384 256,404T496,404V496H16Z", fill="url(#sea)"),
         path("M40,420Q90,410 140,420M300,430Q350,420 400,430", stroke=WHITE, sw=8, extra='opacity="0.6"'),
         "</g>"]
    b += _scene(head_body, ball_body)
    # the whole tile's rim on top
    b.append(path(rrect_d(16, 16, 480, 480, 96), stroke=OL, sw=12))
    return svg_doc(S, S, "\n".join(b), defs=defs)


def maskable_icon():
    """The home screen's icon for launchers that cut their own shape (a circle, a squircle):
    sky and sea to every edge, the picture inside the middle circle of 80 % that every shape keeps."""
    defs, head_body, ball_body = _defs()
    b = [path("M0,0H512V512H0Z", fill="url(#sky)"),
         path("M0,392Q128,372 256,392T512,392V512H0Z", fill="url(#sea)"),
         path("M40,420Q90,410 140,420M330,440Q380,430 430,440", stroke=WHITE, sw=8, extra='opacity="0.6"'),
         '<g transform="translate(256,262) scale(0.7) translate(-236,-266)">']
    b += _scene(head_body, ball_body)
    b.append("</g>")
    return svg_doc(S, S, "\n".join(b), defs=defs)
