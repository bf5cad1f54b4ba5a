#!/usr/bin/python3
"""Review sheet of every picture in assets/: a mock-up of a level, the icon sheet enlarged with
its 96 px grid and cell coordinates, every picture on a checkerboard with its path and size,
and samples of the bitmap fonts and the TrueType subset.

Usage: contact_sheet.py OUT.png
"""
import glob
import math
import os
import re
import sys

from PIL import Image, ImageDraw, ImageFont

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
A = os.path.join(ROOT, "assets")
LABEL_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
BOLD_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
SHEET_W = 1600
BG = (96, 100, 108)


def font(size, bold=False):
    return ImageFont.truetype(BOLD_FONT if bold else LABEL_FONT, size)


def img(rel):
    return Image.open(os.path.join(A, rel)).convert("RGBA")


def checker(w, h, s=12):
    im = Image.new("RGBA", (w, h), (150, 150, 150, 255))
    d = ImageDraw.Draw(im)
    for y in range(0, h, s):
        for x in range(0, w, s):
            if (x // s + y // s) % 2:
                d.rectangle([x, y, x + s - 1, y + s - 1], fill=(180, 180, 180, 255))
    return im


def paste(dst, src, x, y, w=None, h=None, flip=False, rot=0, alpha=1.0):
    if w is not None:
        src = src.resize((max(1, int(round(w))), max(1, int(round(h)))), Image.LANCZOS)
    if flip:
        src = src.transpose(Image.FLIP_LEFT_RIGHT)
    if rot:
        src = src.rotate(rot, resample=Image.BICUBIC, expand=True)
    if alpha < 1:
        a = src.getchannel("A").point(lambda v: int(v * alpha))
        src.putalpha(a)
    dst.alpha_composite(src, (int(round(x - src.width / 2)), int(round(y - src.height / 2))))


def heading(d, x, y, text):
    d.text((x, y), text, font=font(26, True), fill=(255, 255, 255))


# ---------------------------------------------------------------- level mock-up
def mockup():
    """A 1280x720 level with the pieces at their in-game proportions (design frame 640x480
    scaled by 1.5 and centred), so colour and scale can be judged together."""
    W, H = 1280, 720
    im = Image.new("RGBA", (W, H))
    bg = img("bg/bg.png")
    s = W / bg.width
    paste(im, bg, W / 2, H / 2, bg.width * s, bg.height * s)
    sun = img("bg/sun.png")
    paste(im, sun, 0.6 * W, H - 0.9 * H, sun.width * H * 0.085 / sun.height, H * 0.085)
    for name, x, y, hh in (("cloud1", 0.13, 0.9, 0.088), ("cloud1", 0.83, 0.86, 0.11), ("cloud2", 0.4, 0.83, 0.12)):
        c = img(f"bg/{name}.png")
        paste(im, c, x * W, H - y * H, c.width * H * hh / c.height, H * hh)
    net = img("elements/net.png")
    nw = net.width * H / net.height
    paste(im, net, 0, H / 2, nw, H)
    paste(im, net, W, H / 2, nw, H)
    wall = img("elements/wall.png")
    wh = wall.height * W / wall.width
    paste(im, wall, W / 2, H - wh / 2, W, wh)

    k = 1.5  # design px -> mock-up px
    ox = (W - 640 * k) / 2

    def X(x):
        return ox + 640 * x * k

    def Y(y):
        return H - 480 * y * k

    ground = img("elements/ground.png")
    gh = 480 * 0.07 * k
    gw = W * 2.0 / 29  # the level-1 slab: twice the window wide, 29 repeats
    x = W / 2 - W
    while x < W + gw:
        paste(im, ground, x + gw / 2, H - gh / 2, gw, gh)
        x += gw
    # a brick wall (w 0.075, h 0.3 -> 4 repeats) and an island block
    bw = img("elements/brick_wall.png")
    for cx, cy, w, h in ((0.3, 0.22, 0.075, 0.3), (0.62, 0.13, 0.18, 0.12)):
        n = int(h / w) + 1
        tile = Image.new("RGBA", (bw.width, bw.height * n))
        for i in range(n):
            tile.paste(bw, (0, i * bw.height))
        paste(im, tile, X(cx), Y(cy), 640 * w * k, 480 * h * k)
    crate = img("elements/wooden_crate.png")
    paste(im, crate, X(0.62), Y(0.19 + 0.027), 640 * 0.053 * k, 480 * 0.054 * k)
    pack = img("elements/arrow_pack_bg.png")
    paste(im, pack, X(0.45), Y(0.6), 57.6 * k, 57.6 * k * pack.height / pack.width)
    aa = img("elements/auto_arrow.png")
    paste(im, aa, X(0.2), Y(0.75), 32 * k, 32 * k * aa.height / aa.width, rot=-20)
    # gallows: post at x 0.88, beam at 0.82 mirrored, man hanging from the beam centre
    mast = img("elements/mast_body.png")
    post = img("elements/hangetsBottom.png")
    top = img("elements/hangetsTop.png")
    mount = img("elements/top_mast_mount.png")
    pw = 640 * 0.016 * k
    paste(im, mast, X(0.88), Y(0.07) - 480 * k / 2, pw, 480 * k)
    paste(im, post, X(0.88), Y(0.18), pw, 480 * 0.23 * k)
    bwid, bh = 640 * 0.1 * k, 480 * 0.018 * k * 1.1
    paste(im, top, X(0.82), Y(0.295), bwid, bh, flip=True)
    ms = 640 * 0.018 * k * 1.3
    paste(im, mount, X(0.82) + (bwid + ms) * 0.485, Y(0.295) + ms * 0.15, ms, ms)
    man(im, X(0.82), Y(0.295) + 480 * 0.06 * k * 0 + 14, k, 1)
    man(im, X(0.16) + 60, Y(0.62), k, 2)
    # cannon pointing up-right with the aiming arrow and trajectory dots
    can = img("elements/cannon.png")
    cx, cy = X(0.44), Y(0.24)
    cl = 64 * k
    ch = cl * can.height / can.width
    ang = 50
    big = Image.new("RGBA", (int(cl * 2), int(cl * 2)))
    paste(big, can, cl + cl * (0.5 - 0.36), cl, cl, ch)
    paste(im, big, cx, cy, rot=ang)
    pw2 = ch * 0.5 / 0.4
    pieces = [img("a_1.png"), img("a_2.png"), img("a_3.png")]
    lens = [pw2 * p.height / p.width for p in pieces]
    lens[1] *= 1.5
    tot = sum(lens)
    arrow = Image.new("RGBA", (int(pw2) + 2, int(tot) + 2))
    yb = tot
    for p, L in zip(pieces, lens):
        paste(arrow, p, pw2 / 2 + 1, yb - L / 2 + 1, pw2, L)
        yb -= L
    ar = Image.new("RGBA", (int(tot * 2 + 40), int(tot * 2 + 40)))
    paste(ar, arrow, ar.width / 2, ar.height / 2 - tot / 2 - 20 * k)
    paste(im, ar, cx, cy, rot=ang - 90, alpha=0.85)
    dot = img("explode4.png")
    for i in range(1, 10):
        t = i * 0.09
        vx, vy = 620 * math.cos(math.radians(ang)), 620 * math.sin(math.radians(ang))
        px_, py_ = cx + vx * t, cy - (vy * t - 0.5 * 900 * t * t)
        paste(im, dot, px_, py_, 12 * k, 12 * k)
    ball = img("elements/bullet.png")
    paste(im, ball, cx + 300, cy - 250, 10 * k, 10 * k)
    flash = img("shot_anim/2.png")
    fx = cx + math.cos(math.radians(ang)) * cl * 0.7
    fy = cy - math.sin(math.radians(ang)) * cl * 0.7
    paste(im, flash, fx, fy, H * 0.1, H * 0.1, rot=ang - 90)
    # HUD
    icons = img("gui/icons_96.png")
    for i, (cx_, cy_) in enumerate(((480, 96), (288, 192))):
        cell = icons.crop((cx_, cy_, cx_ + 96, cy_ + 96))
        paste(im, cell, W - 60 - i * 80, 50, 72, 72)
    d = ImageDraw.Draw(im)
    ttf = os.path.join(A, "fonts/w12_p.ttf")
    if os.path.exists(ttf):
        f = ImageFont.truetype(ttf, 30)
        d.text((24, 20), "剩余弹药: ∞", font=f, fill=(255, 255, 255), stroke_width=3, stroke_fill=(42, 26, 16))
        d.text((24, 60), "还需救助: 1", font=f, fill=(255, 255, 255), stroke_width=3, stroke_fill=(42, 26, 16))
    return im


def man(im, px, py, k, skin):
    """Hang a man at rest under (px, py): rope, then the parts in the game's drawing order."""
    MH = 52 * k   # head-to-foot size in mock-up px (roughly as in the game)
    rope = img("vrope/rope.png")
    rl = int(MH * 0.4)
    seg = Image.new("RGBA", (rl, rope.height))
    for x in range(0, rl, rope.width):
        seg.paste(rope, (x, 0))
    seg = seg.resize((rl, max(2, int(rope.height * 0.5 * k))), Image.LANCZOS).rotate(90, expand=True)
    im.alpha_composite(seg, (int(px - seg.width / 2), int(py)))

    def part(name, cx, cy, wr, lr, flip=False, rot=0):
        p = img(f"elements/hangedmen/{name}{skin}.png")
        paste(im, p, cx, cy, MH * wr * 1.3, MH * lr * 1.3, flip=flip, rot=rot)

    hy = py + rl + MH * 0.08
    r = MH * 0.165 / 2
    th = MH * 0.13 / 2
    tw = MH * 0.2 / 2
    aw, ah = MH * 0.07 / 2, MH * 0.21 / 2
    lw, lh = MH * 0.07 / 2, MH * 0.23 / 2
    top = hy + r
    for sx in (-1, 1):
        part("lower_leg", px + sx * (tw - lw), top + 5 * th + 3 * lh, 0.07, 0.23)
    for sx in (-1, 1):
        part("upper_leg", px + sx * (tw - lw), top + 5 * th + lh, 0.07, 0.23)
    for sx in (-1, 1):
        part("lower_hand", px + sx * (tw + aw), top + 3 * ah, 0.07, 0.21, flip=sx < 0)
    for sx in (-1, 1):
        part("upper_hand", px + sx * (tw + aw), top + ah, 0.07, 0.21, flip=sx < 0)
    part("lower_body", px, top + 5 * th, 0.2, 0.13)
    part("middle_body", px, top + 3 * th, 0.2, 0.13)
    part("upper_body", px, top + th, 0.2, 0.13)
    part("head", px, hy, 0.165, 0.165)
    red = img("elements/hangedmen/hb_red3.png")
    grn = img("elements/hangedmen/hb_green3.png")
    hw = MH * 0.165 * 1.3
    bx, by = px - hw * 1.5, hy - hw * 1.1
    paste(im, red, bx + hw * 1.5, by, hw * 3, hw * 0.5)
    gw = hw * 3 * 0.972 * 0.7
    paste(im, grn, bx + hw * 3 * 0.014 + gw / 2, by, gw, hw * 0.5 * 0.832)


# ---------------------------------------------------------------- menu mock-ups
def nine_slice(src, w, h):
    """Stretch the middle thirds, keep the corner thirds (as the game's panel sprite does)."""
    sw, sh = src.width, src.height
    xs, ys = [0, sw // 3, sw - sw // 3, sw], [0, sh // 3, sh - sh // 3, sh]
    dx = [0, xs[1], w - (sw - xs[2]), w]
    dy = [0, ys[1], h - (sh - ys[2]), h]
    out = Image.new("RGBA", (w, h))
    for j in range(3):
        for i in range(3):
            piece = src.crop((xs[i], ys[j], xs[i + 1], ys[j + 1]))
            tw, th = dx[i + 1] - dx[i], dy[j + 1] - dy[j]
            if tw > 0 and th > 0:
                out.alpha_composite(piece.resize((tw, th), Image.LANCZOS), (dx[i], dy[j]))
    return out


def centred_text(im, text, cx, cy, size, width=None, colour=(255, 255, 255), outline=3):
    ttf = os.path.join(A, "fonts/w12_p.ttf")
    f = ImageFont.truetype(ttf, size)
    d = ImageDraw.Draw(im)
    d.text((cx, cy), text, font=f, fill=colour, anchor="mm", stroke_width=outline, stroke_fill=(42, 26, 16))


def menus():
    W, H = 1280, 720
    main = Image.new("RGBA", (W, H))
    bg = img("bg/blurred_bg2.png")
    paste(main, bg, W / 2, H / 2, W, bg.height * W / bg.width)
    logo = img("bg/logo.png")
    paste(main, logo, W / 2, H - 0.65 * H, logo.width * 0.8, logo.height * 0.8)
    play = img("gui/play.png")
    paste(main, play, W / 2, H - 0.2 * H, 0.16 * H, 0.16 * H)
    icons = img("gui/icons_96.png")
    s = 0.1 * H
    snd = icons.crop((480, 0, 576, 96))
    mus = icons.crop((0, 288, 96, 384))
    paste(main, snd, W - s, H - s * 0.8, s, s)
    paste(main, mus, W - s - s * 1.25, H - s * 0.8, s, s)

    sel = Image.new("RGBA", (W, H))
    bg = img("bg/bg.png")
    paste(sel, bg, W / 2, H / 2, W, bg.height * W / bg.width)
    panel = img("gui/button.png")
    cw, ch = W * 0.9 / 10, H * 0.5 / 3
    for i in range(30):
        x = W * 0.05 + (i % 10 + 0.5) * cw
        y = H * 0.125 + (i // 10 + 0.5) * ch
        tile = Image.new("RGBA", (int(cw), int(cw)))
        b = int(cw * 0.85)
        paste(tile, panel, cw / 2, cw / 2, b, b)
        num = fnt_sample("fonts/font.fnt", str(i + 1))
        bbox = num.getbbox()
        num = num.crop(bbox)
        tile.alpha_composite(num, (int(cw / 2 - num.width / 2), int(cw / 2 - num.height / 2)))
        locked = i >= 6
        paste(sel, tile, x, y, alpha=100 / 255 if locked else 1.0)
    back = icons.crop((192, 192, 288, 288))
    bs = 0.15 * H
    paste(sel, back, W * 0.075, H - bs * 0.8, bs, bs, flip=True)
    orange = img("gui/button_orange.png")
    ow = orange.width * bs / orange.height
    ob = Image.new("RGBA", (int(ow), int(bs)))
    paste(ob, orange, ow / 2, bs / 2, ow, bs)
    centred_text(ob, "解锁下一个关卡", ow / 2, bs / 2 - 4, int(bs * 0.3))
    paste(sel, ob, W * 0.775, H - bs * 0.8)

    win = Image.new("RGBA", (W, H))
    paste(win, img("bg/bg.png"), W / 2, H / 2, W, bg.height * W / bg.width)
    shade = Image.new("RGBA", (W, H), (0, 0, 0, 128))
    win.alpha_composite(shade)
    pw, ph = 640, 330
    pan = nine_slice(panel, pw, ph)
    win.alpha_composite(pan, ((W - pw) // 2, (H - ph) // 2))
    centred_text(win, "关卡失败", W / 2, H / 2 - 100, 52, outline=4)
    centred_text(win, "得分: 2450", W / 2, H / 2 - 30, 34, colour=(255, 226, 122))
    for k, label in enumerate(("重新开始", "主菜单")):
        bw, bh = 216, 72
        ob = Image.new("RGBA", (bw, bh))
        paste(ob, orange, bw / 2, bh / 2, bw, bh)
        centred_text(ob, label, bw / 2, bh / 2 - 3, 30)
        paste(win, ob, W / 2 - 125 + k * 250, H / 2 + 80)
    paste(win, icons.crop((384, 192, 480, 288)), W / 2 + pw / 2 - 20, H / 2 - ph / 2 + 20, 76, 76)

    out = Image.new("RGBA", (W, H * 3 // 2 + 10), BG + (255,))
    half = [m.resize((W // 2 - 5, H // 2 - 3), Image.LANCZOS) for m in (main, sel, win)]
    out.alpha_composite(half[0], (0, 0))
    out.alpha_composite(half[1], (W // 2 + 5, 0))
    out.alpha_composite(win.resize((W, H), Image.LANCZOS).crop((0, 0, W, H)).resize((W // 2 - 5, H // 2 - 3)),
                        (0, H // 2 + 5))
    # a level button and the nine-slice panel at full size, to judge crispness
    big = nine_slice(panel, 600, 200)
    out.alpha_composite(big, (W // 2 + 20, H // 2 + 20))
    lb = Image.new("RGBA", (150, 150))
    paste(lb, panel, 75, 75, 147, 147)
    num = fnt_sample("fonts/font.fnt", "27")
    num = num.crop(num.getbbox())
    lb.alpha_composite(num, (75 - num.width // 2, 75 - num.height // 2))
    out.alpha_composite(lb, (W // 2 + 20, H // 2 + 240))
    for k, cell in enumerate(((384, 0), (480, 0), (0, 192), (0, 288), (480, 96), (288, 192), (384, 192), (192, 192))):
        paste(out, icons.crop((cell[0], cell[1], cell[0] + 96, cell[1] + 96)), W // 2 + 240 + k * 48 - (k // 4) * 192,
              H // 2 + 270 + (k // 4) * 60, 50, 50)
    return out


# ---------------------------------------------------------------- icon sheet
def icon_sheet():
    sheet = img("gui/icons_96.png")
    z = 2
    im = checker(sheet.width * z, sheet.height * z, 16)
    im.alpha_composite(sheet.resize((sheet.width * z, sheet.height * z), Image.LANCZOS))
    d = ImageDraw.Draw(im)
    f = font(15, True)
    for cy in range(0, sheet.height, 96):
        for cx in range(0, sheet.width, 96):
            d.rectangle([cx * z, cy * z, (cx + 96) * z - 1, (cy + 96) * z - 1], outline=(255, 40, 200), width=1)
            d.text((cx * z + 4, cy * z + 3), f"({cx},{cy})", font=f, fill=(255, 255, 255),
                   stroke_width=2, stroke_fill=(0, 0, 0))
    return im


# ---------------------------------------------------------------- bitmap fonts
def parse_fnt(path):
    chars, common, pages = {}, {}, {}
    for line in open(path, encoding="utf-8"):
        tag, _, rest = line.partition(" ")
        kv = dict(re.findall(r'(\w+)=("[^"]*"|\S+)', rest))
        if tag == "common":
            common = {k: int(v) for k, v in kv.items() if v.lstrip("-").isdigit()}
        elif tag == "page":
            pages[int(kv["id"])] = kv["file"].strip('"')
        elif tag == "char":
            chars[int(kv["id"])] = {k: int(v) for k, v in kv.items()}
    return common, pages, chars


def fnt_sample(rel, text):
    path = os.path.join(A, rel)
    common, pages, chars = parse_fnt(path)
    page = Image.open(os.path.join(os.path.dirname(path), pages[0])).convert("RGBA")
    width = sum(chars[ord(c)]["xadvance"] for c in text if ord(c) in chars) + 20
    im = Image.new("RGBA", (width, common["lineHeight"] + 10))
    x = 10
    for c in text:
        ch = chars.get(ord(c))
        if not ch:
            continue
        if ch["width"] and ch["height"]:
            g = page.crop((ch["x"], ch["y"], ch["x"] + ch["width"], ch["y"] + ch["height"]))
            im.alpha_composite(g, (x + ch["xoffset"], 5 + ch["yoffset"]))
        x += ch["xadvance"]
    return im


def texts():
    src = open(os.path.join(ROOT, "Classes", "KrTexts.h"), encoding="utf-8").read()
    return re.findall(r'=\s*"((?:[^"\\]|\\.)*)"', src)


# ---------------------------------------------------------------- assembly
def tiles(rels, tile_w=256, box_h=150):
    out = []
    f = font(14)
    for rel in rels:
        p = img(rel)
        w, h = p.size
        s = min((tile_w - 16) / w, box_h / h)
        if s > 4:
            s = 4
        tw, th = max(1, int(w * s)), max(1, int(h * s))
        t = Image.new("RGBA", (tile_w, box_h + 44), BG + (255,))
        chk = checker(tw, th, 8)
        chk.alpha_composite(p.resize((tw, th), Image.NEAREST if s >= 2 else Image.LANCZOS))
        t.paste(chk, ((tile_w - tw) // 2, (box_h - th) // 2 + 4))
        d = ImageDraw.Draw(t)
        folder, name = os.path.split(rel)
        d.text((6, box_h + 8), name, font=font(14, True), fill=(255, 255, 255))
        d.text((6, box_h + 25), f"{folder + '/' if folder else ''}  {w} x {h}", font=f, fill=(210, 215, 225))
        out.append(t)
    return out


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "docs", "contact_sheet.png")
    rels = sorted(os.path.relpath(p, A) for p in glob.glob(os.path.join(A, "**", "*.png"), recursive=True))
    pics = [r for r in rels if not r.startswith("fonts/")]
    font_pages = [r for r in rels if r.startswith("fonts/")]

    blocks = []
    m = mockup()
    blocks.append(("Level mock-up (1280x720, design frame x1.5; pieces at in-game proportions)", m))
    blocks.append(("Menus: main menu, level selection (levels 7+ locked), a window; panel 600x200 as nine-slice, "
                   "a level button at 1920x1080 size, icons at 50 px", menus()))
    blocks.append(("gui/icons_96.png at 2x, 96 px cells, (x, y) from the top-left", icon_sheet()))
    per_row = SHEET_W // 256
    tl = tiles(pics)
    rows = [tl[i:i + per_row] for i in range(0, len(tl), per_row)]
    grid = Image.new("RGBA", (SHEET_W - 40, len(rows) * tl[0].height), BG + (255,))
    for r, row in enumerate(rows):
        for c, t in enumerate(row):
            grid.paste(t, (c * 260, r * t.height))
    blocks.append((f"Every picture ({len(pics)}), scaled to fit, on a checkerboard", grid))
    ft = tiles(font_pages, tile_w=380, box_h=200)
    fgrid = Image.new("RGBA", (SHEET_W - 40, ft[0].height if ft else 1), BG + (255,))
    for c, t in enumerate(ft):
        fgrid.paste(t, (c * 386, 0))
    blocks.append(("Bitmap font pages", fgrid))
    samples = []
    for rel, text in (("fonts/font.fnt", "0123456789 Level 30"), ("fonts/venus50.fnt", "Venus 50: Hello, Pirates! 123"),
                      ("fonts/venus25.fnt", "Venus 25: The quick brown fox jumps over the lazy dog 0123456789 ()[]{}!?")):
        if os.path.exists(os.path.join(A, rel)):
            samples.append(fnt_sample(rel, text))
    ttf = os.path.join(A, "fonts/w12_p.ttf")
    if os.path.exists(ttf):
        f = ImageFont.truetype(ttf, 28)
        lines = texts()
        t = Image.new("RGBA", (SHEET_W - 40, 40 * ((len(lines) + 2) // 3) + 10))
        d = ImageDraw.Draw(t)
        for i, s in enumerate(lines):
            d.text((10 + (i % 3) * 510, 5 + (i // 3) * 40), s, font=f, fill=(255, 255, 255))
        samples.append(t)
    if samples:
        sh = Image.new("RGBA", (SHEET_W - 40, sum(s.height for s in samples) + 10 * len(samples)), (60, 64, 72, 255))
        y = 0
        for s in samples:
            sh.alpha_composite(s.crop((0, 0, min(s.width, sh.width), s.height)), (0, y))
            y += s.height + 10
        blocks.append(("Font samples: font.fnt, venus50.fnt, venus25.fnt, w12_p.ttf (every text of KrTexts.h)", sh))

    total_h = 20 + sum(b.height + 50 for _, b in blocks)
    sheet = Image.new("RGBA", (SHEET_W, total_h), BG + (255,))
    d = ImageDraw.Draw(sheet)
    y = 10
    for title, b in blocks:
        heading(d, 20, y, title)
        y += 40
        sheet.alpha_composite(b, (20, y))
        y += b.height + 10
    sheet = sheet.convert("RGB")
    # 256 colours keep the sheet small; it is for review only
    # 256 colours (libimagequant, dithered) keep the sheet small; it is for review only
    sheet = sheet.quantize(colors=256, method=Image.LIBIMAGEQUANT, dither=Image.FLOYDSTEINBERG)
    os.makedirs(os.path.dirname(out), exist_ok=True)
    sheet.save(out, optimize=True)


if __name__ == "__main__":
    main()
