// Writers for the firmware's file forms: 16-bit BMP pictures, bitmap fonts and
// the run-length USB logo.
#pragma once

#include <string>
#include <vector>

#include "canvas.h"

namespace gen {

enum class Bmp { Opaque565, Opaque565Dithered, Alpha1555 };

// Backdrop that half-covered edge pixels of transparent pictures are mixed with.
Rgba edge_backdrop();

bool write_bmp(const std::string &path, const Canvas &c, Bmp form);

struct FontPlan {
    const char *name;  // file name without ".fon", at most 8 characters
    const char *ttf;
    int ppem;      // FreeType pixel size
    int height;    // glyph height in the file
    int baseline;  // rows above the baseline
};
bool write_font(const std::string &path, const FontPlan &plan);

// Monochrome logo (coverage >= 0.5 is foreground) as the firmware's run bytes,
// written as a C++ initialiser list.
bool write_rle_source(const std::string &path, const Canvas &c);

bool write_file(const std::string &path, const std::vector<unsigned char> &bytes);

}  // namespace gen
