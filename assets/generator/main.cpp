// Generates the data directory's fonts and pictures, and the USB logo source.
//   tarvix-media DATA_DIR LOGO_SOURCE
// The output depends only on this program and the DejaVu files it reads.
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "output.h"
#include "pictures.h"

namespace {
using gen::FontPlan;

// Glyph height = ascent + descent rows; the ascent leaves room for accents
// over capitals, the descent for g, p, y.
FontPlan font(const char *name, const char *ttf, int ppem) {
    int ascent = (int)std::lround(0.90 * ppem);
    int descent = (int)std::lround(0.236 * ppem + 0.3);
    return {name, ttf, ppem, ascent + descent, ascent};
}

const FontPlan fonts[] = {
    font("micro", "DejaVuSans.ttf", 8),
    font("tiny", "DejaVuSans.ttf", 10),
    font("small", "DejaVuSans.ttf", 11),
    font("default", "DejaVuSans.ttf", 12),
    font("bold", "DejaVuSans-Bold.ttf", 12),
    font("narrow", "DejaVuSansCondensed.ttf", 12),
    font("medium", "DejaVuSansCondensed-Bold.ttf", 14),
    font("title", "DejaVuSans-Bold.ttf", 15),
    font("bigbox", "DejaVuSansCondensed-Bold.ttf", 20),
};
}  // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s DATA_DIR LOGO_SOURCE\n", argv[0]);
        return 2;
    }
    std::string dir = argv[1];
    mkdir(dir.c_str(), 0755);
    mkdir((dir + "/media").c_str(), 0755);
    mkdir((dir + "/modelico").c_str(), 0755);
    bool ok = true;
    for (const FontPlan &f : fonts) ok &= gen::write_font(dir + "/media/" + f.name + ".fon", f);
    for (const gen::Picture &p : gen::pictures()) ok &= gen::write_bmp(dir + "/" + p.path, p.canvas, p.form);
    ok &= gen::write_rle_source(argv[2], gen::usb_logo());
    return ok ? 0 : 1;
}
