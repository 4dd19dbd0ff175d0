// A small drawing surface for the shipped pictures: floating-point RGBA,
// shapes given by signed distance functions and painted with one pixel of
// anti-aliasing, text through FreeType. Everything is deterministic.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace gen {

struct Rgba {
    float r, g, b, a;
};

// 0xRRGGBB to a colour.
inline Rgba hex(uint32_t rgb, float a = 1.0f) {
    return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, a};
}

inline Rgba mix(Rgba a, Rgba b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

struct Vec {
    float x, y;
};

using Sdf = std::function<float(float, float)>;
using Paint = std::function<Rgba(float, float)>;

// Signed distances (negative inside).
Sdf round_rect(float x, float y, float w, float h, float r);
Sdf circle(float cx, float cy, float r);
Sdf ring(float cx, float cy, float r, float width);
Sdf segment(float x0, float y0, float x1, float y1, float width);
Sdf polygon(std::vector<Vec> pts);
Sdf ellipse(float cx, float cy, float rx, float ry);
Sdf unite(Sdf a, Sdf b);
Sdf subtract(Sdf a, Sdf b);
Sdf intersect(Sdf a, Sdf b);
Sdf outline(Sdf a, float width);  // band of the given width inside the edge

Paint solid(Rgba c);
Paint vgradient(float y0, Rgba top, float y1, Rgba bottom);

class Canvas {
   public:
    Canvas(int w, int h) : w_(w), h_(h), px_((size_t)w * h, Rgba{0, 0, 0, 0}) {}
    int width() const { return w_; }
    int height() const { return h_; }
    Rgba at(int x, int y) const { return px_[(size_t)y * w_ + x]; }
    void blend(int x, int y, Rgba c, float coverage);
    void fill(const Sdf &shape, const Paint &paint, float opacity = 1.0f);
    void fill(const Sdf &shape, Rgba c) { fill(shape, solid(c)); }
    void fill_all(const Paint &paint);
    // Text centred on (cx, cy) (cy is the middle of the capital letters).
    void text(const std::string &utf8, const char *ttf, int ppem, float cx, float cy, Rgba c);
    // Pastes another canvas at (x, y).
    void paste(const Canvas &src, int x, int y);

   private:
    int w_, h_;
    std::vector<Rgba> px_;
};

// The TrueType files used for pictures and fonts.
const char *font_path(const char *file);

}  // namespace gen
