// atlas_pack: packs pictures into one atlas picture and writes where each went.
//
//   atlas_pack ASSETS ATLAS PICTURE...    e.g. atlas_pack assets atlases/men.png elements/hangedmen/*.png
//
// Writes ASSETS/ATLAS and prints the index lines for it ("atlas ATLAS", then
// "PICTURE X Y W H" a picture) on standard output; scripts/make_atlases.sh collects them
// into assets/atlases/index.txt. Each picture keeps a border of copies of its own edge
// pixels, so filtering at its edges samples what it did from the picture's own clamped
// texture. The atlas is the smallest packing found over widths in steps of 8 (skyline,
// tallest pictures first).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Image.h"
#include "render/ImageWriter.h"

namespace {

constexpr int kBorder = 2;  // extruded edge pixels around every picture

struct Picture {
    std::string name;
    eng::Image image;
    int x = 0, y = 0;  // of the picture itself, inside its border
};

// Skyline packing (bottom-left) into `width`: each picture goes where its top ends lowest.
// The height it needs, or -1 when a picture is wider.
int pack(std::vector<Picture*>& order, int width) {
    struct Segment {
        int x, y, w;
    };
    std::vector<Segment> sky = {{0, 0, width}};
    int height = 0;
    for (Picture* p : order) {
        const int w = p->image.width + 2 * kBorder, h = p->image.height + 2 * kBorder;
        if (w > width) return -1;
        int bestY = -1, bestX = 0;
        for (size_t i = 0; i < sky.size(); ++i) {
            const int x = sky[i].x;
            if (x + w > width) break;
            int y = 0;
            for (size_t j = i; j < sky.size() && sky[j].x < x + w; ++j) y = std::max(y, sky[j].y);
            if (bestY < 0 || y + h < bestY + h) {
                bestY = y;
                bestX = x;
            }
        }
        p->x = bestX + kBorder;
        p->y = bestY + kBorder;
        height = std::max(height, bestY + h);
        // The new top replaces the skyline under it.
        std::vector<Segment> next;
        for (const Segment& s : sky) {
            const int end = s.x + s.w;
            if (end <= bestX || s.x >= bestX + w) {
                next.push_back(s);
                continue;
            }
            if (s.x < bestX) next.push_back({s.x, s.y, bestX - s.x});
            if (s.x <= bestX) next.push_back({bestX, bestY + h, w});
            if (end > bestX + w) next.push_back({bestX + w, s.y, end - bestX - w});
        }
        sky.clear();
        for (const Segment& s : next) {
            if (!sky.empty() && sky.back().y == s.y)
                sky.back().w += s.w;
            else
                sky.push_back(s);
        }
    }
    return height;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s ASSETS ATLAS PICTURE...\n", argv[0]);
        return 2;
    }
    const std::string root = argv[1], atlasName = argv[2];
    std::vector<Picture> pictures(static_cast<size_t>(argc - 3));
    for (int i = 3; i < argc; ++i) {
        Picture& p = pictures[static_cast<size_t>(i - 3)];
        p.name = argv[i];
        std::string error;
        if (!p.image.loadFile(root + "/" + p.name, &error)) {
            std::fprintf(stderr, "atlas_pack: cannot read %s/%s: %s\n", root.c_str(), p.name.c_str(), error.c_str());
            return 1;
        }
    }
    std::vector<Picture*> order;
    for (Picture& p : pictures) order.push_back(&p);
    std::stable_sort(order.begin(), order.end(), [](const Picture* a, const Picture* b) {
        return a->image.height != b->image.height ? a->image.height > b->image.height : a->image.width > b->image.width;
    });
    int bestWidth = 0, bestHeight = 0;
    for (int width = 64; width <= 4096; width += 8) {
        const int height = pack(order, width);
        if (height > 0 && (bestWidth == 0 || int64_t(width) * height < int64_t(bestWidth) * bestHeight)) {
            bestWidth = width;
            bestHeight = height;
        }
    }
    if (bestWidth == 0) {
        std::fprintf(stderr, "atlas_pack: a picture is wider than 4096 pixels\n");
        return 1;
    }
    pack(order, bestWidth);

    std::vector<uint8_t> atlas(size_t(bestWidth) * size_t(bestHeight) * 4, 0);
    for (const Picture& p : pictures) {
        const int w = p.image.width, h = p.image.height;
        for (int y = -kBorder; y < h + kBorder; ++y)
            for (int x = -kBorder; x < w + kBorder; ++x) {
                const int sx = std::clamp(x, 0, w - 1), sy = std::clamp(y, 0, h - 1);
                std::memcpy(&atlas[(size_t(p.y + y) * size_t(bestWidth) + size_t(p.x + x)) * 4],
                            &p.image.pixels[(size_t(sy) * size_t(w) + size_t(sx)) * 4], 4);
            }
    }
    std::string error;
    if (!eng::writePng(root + "/" + atlasName, bestWidth, bestHeight, atlas, &error)) {
        std::fprintf(stderr, "atlas_pack: %s\n", error.c_str());
        return 1;
    }
    std::printf("atlas %s\n", atlasName.c_str());
    for (const Picture& p : pictures)
        std::printf("%s %d %d %d %d\n", p.name.c_str(), p.x, p.y, p.image.width, p.image.height);
    std::fprintf(stderr, "%s: %d pictures in %dx%d\n", atlasName.c_str(), int(pictures.size()), bestWidth, bestHeight);
    return 0;
}
