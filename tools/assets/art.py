#!/usr/bin/python3
"""Writes the SVG source of every game picture and renders them into assets/.

Usage: art.py [--only SUBSTRING]... (run from anywhere; paths are relative to the repo)

The SVGs land in tools/assets/svg/ (committed, so a reviewer can open them); the PNGs are
rendered with rsvg-convert and re-saved by PIL with maximum compression, which keeps the
output identical from run to run.
"""
import argparse
import io
import os
import subprocess
import sys

sys.dont_write_bytecode = True  # keep tools/assets free of __pycache__

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, HERE)

from PIL import Image  # noqa: E402

import art_bg  # noqa: E402
import art_elements  # noqa: E402
import art_gui  # noqa: E402
import art_men  # noqa: E402
import art_logo  # noqa: E402
import art_icon  # noqa: E402

SVG_DIR = os.path.join(HERE, "svg")
ASSETS = os.path.join(ROOT, "assets")
ICONS = os.path.join(ROOT, "data", "icons")

# Pictures that never need transparency are stored without alpha to keep them small.
OPAQUE = {"bg/bg.png", "bg/blurred_bg2.png", "elements/brick_wall.png", "pixel.png"}


def all_pictures():
    pics = {}
    for mod in (art_gui, art_bg, art_elements, art_men, art_logo):
        for k, v in mod.PICTURES.items():
            assert k not in pics, k
            pics[k] = v
    return pics


def save_png(img, out):
    os.makedirs(os.path.dirname(out), exist_ok=True)
    buf = io.BytesIO()
    img.save(buf, "PNG", optimize=True)
    data = buf.getvalue()
    if os.path.exists(out) and open(out, "rb").read() == data:
        return
    with open(out, "wb") as fh:
        fh.write(data)


def render(rel, make, w, h):
    svg_text = make()
    svg_path = os.path.join(SVG_DIR, rel[:-4] + ".svg")
    os.makedirs(os.path.dirname(svg_path), exist_ok=True)
    with open(svg_path, "w", encoding="utf-8") as fh:
        fh.write(svg_text)
    png = subprocess.run(["rsvg-convert", "-w", str(w), "-h", str(h), svg_path],
                         check=True, capture_output=True).stdout
    img = Image.open(io.BytesIO(png))
    img.load()
    img = img.convert("RGB" if rel in OPAQUE else "RGBA")
    if img.size != (w, h):
        sys.exit(f"art.py: {rel} rendered as {img.size}, expected {(w, h)}")
    save_png(img, os.path.join(ASSETS, rel))


def render_icon():
    """The application icon: data/icons/hangets.svg, its hicolor PNGs and the window's icon."""
    os.makedirs(ICONS, exist_ok=True)
    svg_path = os.path.join(ICONS, "hangets.svg")
    with open(svg_path, "w", encoding="utf-8") as fh:
        fh.write(art_icon.icon())
    for size in art_icon.SIZES + (art_icon.WINDOW_ICON_SIZE,):
        png = subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), svg_path],
                             check=True, capture_output=True).stdout
        img = Image.open(io.BytesIO(png))
        img.load()
        img = img.convert("RGBA")
        if size in art_icon.SIZES:
            save_png(img, os.path.join(ICONS, f"{size}.png"))
        if size == art_icon.WINDOW_ICON_SIZE:
            save_png(img, os.path.join(ASSETS, "icon.png"))
    # the browser page's home-screen icon for launchers that cut their own shape
    svg_path = os.path.join(ICONS, "maskable.svg")
    with open(svg_path, "w", encoding="utf-8") as fh:
        fh.write(art_icon.maskable_icon())
    png = subprocess.run(["rsvg-convert", "-w", "512", "-h", "512", svg_path], check=True, capture_output=True).stdout
    img = Image.open(io.BytesIO(png))
    img.load()
    save_png(img.convert("RGB"), os.path.join(ICONS, "maskable-512.png"))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--only", action="append", default=[], help="render only pictures whose path contains this")
    args = ap.parse_args()
    for rel, (make, w, h) in sorted(all_pictures().items()):
        if args.only and not any(s in rel for s in args.only):
            continue
        render(rel, make, w, h)
    if not args.only:
        # a plain opaque white square, used tinted for shades and invisible hit areas
        save_png(Image.new("RGB", (8, 8), (255, 255, 255)), os.path.join(ASSETS, "pixel.png"))
    if not args.only or any(s in "icon" for s in args.only):
        render_icon()


if __name__ == "__main__":
    main()
