#!/usr/bin/python3
"""Makes the game's fonts in assets/fonts/.

- w12_p.ttf: WenQuanYi Micro Hei (TTC face 0) cut down with pyftsubset to printable ASCII,
  "∞" and every character of the string literals in Classes/KrTexts.h, marked installable.
  Re-run after adding a text there.
- font.fnt, venus50.fnt, venus25.fnt: AngelCode BMFont text files with one page PNG each,
  ASCII 32..126 rendered from DejaVu Sans Bold with PIL and shelf-packed.
- The licence texts of both source fonts.
"""
import os
import re
import subprocess
import sys

from PIL import Image, ImageDraw, ImageFont

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "assets", "fonts")
TEXTS_H = os.path.join(ROOT, "Classes", "KrTexts.h")
WQY = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
DEJAVU_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"

OUTLINE = (42, 26, 16)  # the art's outline colour


def text_literals(src):
    """Contents of every string literal outside comments, escapes resolved."""
    src = re.sub(r"//[^\n]*", "", src)
    src = re.sub(r"/\*.*?\*/", "", src, flags=re.S)
    out = []
    for m in re.finditer(r'"((?:[^"\\\n]|\\.)*)"', src):
        s = m.group(1)
        s = re.sub(r"\\(.)", lambda e: {"n": "\n", "t": "\t"}.get(e.group(1), e.group(1)), s)
        out.append(s)
    return out


def subset_ttf():
    lits = text_literals(open(TEXTS_H, encoding="utf-8").read())
    if not lits:
        sys.exit("make_fonts: no string literals found in Classes/KrTexts.h")
    cps = set(range(0x20, 0x7F)) | {0x221E}
    for s in lits:
        cps.update(ord(c) for c in s if ord(c) >= 0x20)
    unicodes = ",".join(f"U+{c:04X}" for c in sorted(cps))
    out = os.path.join(OUT, "w12_p.ttf")
    subprocess.run(["pyftsubset", WQY, "--font-number=0", f"--unicodes={unicodes}", f"--output-file={out}",
                    "--name-IDs=*", "--name-legacy", "--name-languages=*", "--notdef-outline",
                    "--no-recalc-timestamp"], check=True)
    installable(out)
    missing = [c for c in cps if not _has_glyph(out, c)]
    if missing:
        sys.exit("make_fonts: the source font lacks " + " ".join(f"U+{c:04X}" for c in missing))
    print(f"w12_p.ttf: {len(cps)} code points, {os.path.getsize(out)} bytes")


def installable(path):
    """Marks the subset installable (OS/2 fsType 0). The source font says "editable
    embedding only", a flag for documents that carry a font; this subset is a font of its
    own, shipped with the game under the source font's licence (Apache-2.0 or GPL-3 with the
    font exception), which lets it be changed and passed on as any font."""
    from fontTools.ttLib import TTFont
    font = TTFont(path, recalcTimestamp=False)
    font["OS/2"].fsType = 0
    font.save(path)


def _has_glyph(path, cp, _cache={}):
    if path not in _cache:
        from fontTools.ttLib import TTFont
        _cache[path] = TTFont(path).getBestCmap()
    return cp in _cache[path]


def render_bmfont(name, size, outline, shadow, gradient, page_w):
    """Renders ASCII 32..126 into one page and writes NAME.fnt + NAME.png."""
    font = ImageFont.truetype(DEJAVU_BOLD, size)
    ascent, descent = font.getmetrics()
    line_h = ascent + descent + 2 * outline
    base = ascent + outline
    cap_top = font.getbbox("H", anchor="ls")[1]  # negative: cap height above the baseline
    glyphs = []
    for cp in range(32, 127):
        ch = chr(cp)
        adv = int(round(font.getlength(ch) + outline * 0.5))
        if ch == " ":
            glyphs.append((cp, None, 0, 0, adv))
            continue
        x0, y0, x1, y1 = font.getbbox(ch, anchor="ls", stroke_width=outline)
        w, h = x1 - x0, y1 - y0 + shadow
        org = (-x0, -y0)
        fill_mask = Image.new("L", (w, h))
        ImageDraw.Draw(fill_mask).text(org, ch, font=font, fill=255, anchor="ls")
        edge_mask = Image.new("L", (w, h))
        ImageDraw.Draw(edge_mask).text(org, ch, font=font, fill=255, anchor="ls", stroke_width=outline,
                                       stroke_fill=255)
        im = Image.new("RGBA", (w, h))
        if shadow:
            sh = Image.new("RGBA", (w, h), OUTLINE + (0,))
            sh.putalpha(edge_mask.point(lambda v: v * 45 // 100))
            im.alpha_composite(sh, (0, shadow))
        if outline:
            ol = Image.new("RGBA", (w, h), OUTLINE + (255,))
            ol.putalpha(edge_mask)
            im.alpha_composite(ol)
        fill = Image.new("RGBA", (w, h))
        fd = ImageDraw.Draw(fill)
        for y in range(h):
            # colour by height above the baseline, so every glyph shares one gradient
            t = (y + y0 - cap_top) / max(1, -cap_top)
            fd.line([(0, y), (w, y)], fill=gradient(min(1.0, max(0.0, t))))
        fill.putalpha(fill_mask)
        im.alpha_composite(fill)
        glyphs.append((cp, im, x0, base + y0, adv))

    # shelf packing, tallest first, 2 px apart
    order = sorted((g for g in glyphs if g[1] is not None), key=lambda g: (-g[1].height, g[0]))
    pos, x, y, shelf = {}, 1, 1, 0
    for cp, im, *_ in order:
        if x + im.width + 1 > page_w:
            x, y, shelf = 1, y + shelf + 2, 0
        pos[cp] = (x, y)
        x += im.width + 2
        shelf = max(shelf, im.height)
    page_h = 1
    while page_h < y + shelf + 1:
        page_h *= 2
    page = Image.new("RGBA", (page_w, page_h))
    for cp, im, *_ in order:
        page.alpha_composite(im, pos[cp])
    page.save(os.path.join(OUT, f"{name}.png"), optimize=True)

    lines = [f'info face="DejaVu Sans Bold" size={size} bold=1 italic=0 charset="" unicode=1 stretchH=100 '
             f'smooth=1 aa=1 padding=0,0,0,0 spacing=2,2 outline={outline}',
             f"common lineHeight={line_h} base={base} scaleW={page_w} scaleH={page_h} pages=1 packed=0 "
             f"alphaChnl=0 redChnl=0 greenChnl=0 blueChnl=0",
             f'page id=0 file="{name}.png"',
             f"chars count={len(glyphs)}"]
    for cp, im, xo, yo, adv in glyphs:
        if im is None:
            lines.append(f"char id={cp} x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance={adv} page=0 chnl=15")
        else:
            px, py = pos[cp]
            lines.append(f"char id={cp} x={px} y={py} width={im.width} height={im.height} xoffset={xo} "
                         f"yoffset={yo} xadvance={adv} page=0 chnl=15")
    lines.append("kernings count=0")
    with open(os.path.join(OUT, f"{name}.fnt"), "w", encoding="utf-8", newline="\n") as fh:
        fh.write("\n".join(lines) + "\n")
    print(f"{name}.fnt: {len(glyphs)} glyphs, page {page_w}x{page_h}")


def warm(t):
    # white at the cap line to warm gold at the baseline
    a, b, c = (255, 255, 255), (255, 232, 150), (255, 176, 52)
    if t < 0.45:
        k = t / 0.45
        return tuple(int(a[i] + (b[i] - a[i]) * k) for i in range(3)) + (255,)
    k = (t - 0.45) / 0.55
    return tuple(int(b[i] + (c[i] - b[i]) * k) for i in range(3)) + (255,)


def white(_t):
    return (255, 255, 255, 255)


def licences():
    wqy = open("/usr/share/doc/fonts-wqy-microhei/copyright", encoding="utf-8").read()
    apache = open("/usr/share/common-licenses/Apache-2.0", encoding="utf-8").read()
    gpl3 = open("/usr/share/common-licenses/GPL-3", encoding="utf-8").read()
    with open(os.path.join(OUT, "LICENSE-wqy-microhei.txt"), "w", encoding="utf-8") as fh:
        fh.write("w12_p.ttf is a subset of WenQuanYi Micro Hei (Debian package fonts-wqy-microhei),\n"
                 "made with pyftsubset by tools/assets/make_fonts.py. The font is dual licensed:\n"
                 "Apache License 2.0, or GPL version 3 or later with the font exception.\n"
                 "Below: the Debian copyright file, then the full Apache-2.0 and GPL-3 texts.\n\n")
        fh.write("=" * 72 + "\n" + wqy + "\n" + "=" * 72 + "\n" + apache + "\n" + "=" * 72 + "\n" + gpl3)
    dejavu = open("/usr/share/doc/fonts-dejavu-core/copyright", encoding="utf-8").read()
    with open(os.path.join(OUT, "LICENSE-dejavu.txt"), "w", encoding="utf-8") as fh:
        fh.write("font.png, venus25.png and venus50.png are glyphs of DejaVu Sans Bold (Debian package\n"
                 "fonts-dejavu-core) rendered by tools/assets/make_fonts.py. Its copyright file follows.\n\n")
        fh.write(dejavu)


def main():
    os.makedirs(OUT, exist_ok=True)
    subset_ttf()
    # level numbers are drawn unscaled: two digits must fit a level button on an 800 x 480 screen
    render_bmfont("font", 44, outline=4, shadow=3, gradient=warm, page_w=1024)
    render_bmfont("venus50", 50, outline=3, shadow=0, gradient=white, page_w=512)
    render_bmfont("venus25", 25, outline=2, shadow=0, gradient=white, page_w=256)
    licences()


if __name__ == "__main__":
    main()
