/*
 * Turns signed distance functions and paints into pixels held as unpremultiplied float RGBA. The
 * shape builders return closures that hold their numbers by value, so shapes can be nested and
 * outlive their arguments. Canvas::fill samples a shape at pixel centres, turns the distance into
 * coverage and hands the paint's colour to Canvas::blend, which does the drawing into the pixel
 * array. Canvas::text blends glyph bitmaps the same way, from FreeType faces that are opened once
 * and then shared.
 */
#include "canvas.h"

#include <cstdio>
#include <cstdlib>
#include <map>

namespace gen {

namespace {
float len(float x, float y) {
    return std::sqrt(x * x + y * y);
}
float clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

FT_Library library() {
    static FT_Library lib = [] {
        FT_Library l;
        if (FT_Init_FreeType(&l)) {
            fprintf(stderr, "FreeType did not start\n");
            exit(1);
        }
        return l;
    }();
    return lib;
}

// Faces are cached by file name and stay open until the program ends. The pixel size belongs to
// the shared face, so a caller must set it before loading glyphs.
FT_Face face(const char *ttf) {
    static std::map<std::string, FT_Face> faces;
    auto it = faces.find(ttf);
    if (it != faces.end()) return it->second;
    FT_Face f;
    if (FT_New_Face(library(), font_path(ttf), 0, &f)) {
        fprintf(stderr, "cannot open %s\n", font_path(ttf));
        exit(1);
    }
    faces[ttf] = f;
    return f;
}

// Decodes UTF-8 (well-formed input only: these strings are ours).
std::vector<uint32_t> codes(const std::string &s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = (unsigned char)s[i];
        // n is the number of continuation bytes. For the hex bytes C2 B5, n is 1, the lead byte
        // gives C2 & 1F = 2, and (2 << 6) | 35 makes U+00B5.
        int n = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        uint32_t v = n == 0 ? c : c & (0x3F >> n);
        for (int k = 1; k <= n; k++) v = (v << 6) | ((unsigned char)s[i + k] & 0x3F);
        out.push_back(v);
        i += n + 1;
    }
    return out;
}
}  // namespace

// The pointer refers to one static string that the next call overwrites, so use or copy it before
// calling again.
const char *font_path(const char *file) {
    static std::string path;
    const char *dir = "/usr/share/fonts/truetype/dejavu/";
    path = std::string(dir) + file;
    return path.c_str();
}

Sdf round_rect(float x, float y, float w, float h, float r) {
    float cx = x + w / 2, cy = y + h / 2, hx = w / 2 - r, hy = h / 2 - r;
    return [=](float px, float py) {
        // q is measured from the inner box left after taking r off each side. In a 10 by 10 box
        // with r = 2 the centre gives q = (-3, -3) and the result 0 - 3 - 2 = -5, its distance to
        // the edge.
        float qx = std::fabs(px - cx) - hx, qy = std::fabs(py - cy) - hy;
        return len(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
    };
}

Sdf circle(float cx, float cy, float r) {
    return [=](float px, float py) { return len(px - cx, py - cy) - r; };
}

Sdf ring(float cx, float cy, float r, float width) {
    return [=](float px, float py) { return std::fabs(len(px - cx, py - cy) - r) - width / 2; };
}

Sdf ellipse(float cx, float cy, float rx, float ry) {
    // Good enough for the gentle ellipses used here: scaled circle distance.
    return [=](float px, float py) {
        // Exact on the rim but short along the longer axis: with radii 21 and 13, a point one
        // pixel outside on the long side gives (22/21 - 1) * 13, about 0.62.
        float dx = (px - cx) / rx, dy = (py - cy) / ry;
        float k = len(dx, dy);
        return (k - 1.0f) * std::min(rx, ry);
    };
}

Sdf segment(float x0, float y0, float x1, float y1, float width) {
    return [=](float px, float py) {
        float ax = px - x0, ay = py - y0, bx = x1 - x0, by = y1 - y0;
        // t is the nearest place along the segment, and clamping it rounds the ends. The two ends
        // must differ, or this divides by zero.
        float t = clamp01((ax * bx + ay * by) / (bx * bx + by * by));
        return len(ax - bx * t, ay - by * t) - width / 2;
    };
}

Sdf polygon(std::vector<Vec> v) {
    return [v](float px, float py) {
        float d = (px - v[0].x) * (px - v[0].x) + (py - v[0].y) * (py - v[0].y);
        float s = 1;
        for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, i++) {
            float ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
            float wx = px - v[i].x, wy = py - v[i].y;
            float t = clamp01((wx * ex + wy * ey) / (ex * ex + ey * ey));
            float bx = wx - ex * t, by = wy - ey * t;
            d = std::min(d, bx * bx + by * by);
            bool c1 = py >= v[i].y, c2 = py<v[j].y, c3 = ex * wy> ey * wx;
            // Each edge crossed by a horizontal ray from the point flips the sign, so an odd count
            // means inside. The winding direction does not matter.
            if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
        }
        return s * std::sqrt(d);
    };
}

Sdf unite(Sdf a, Sdf b) {
    return [=](float x, float y) { return std::min(a(x, y), b(x, y)); };
}
Sdf subtract(Sdf a, Sdf b) {
    return [=](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}
Sdf intersect(Sdf a, Sdf b) {
    return [=](float x, float y) { return std::max(a(x, y), b(x, y)); };
}
Sdf outline(Sdf a, float width) {
    return [=](float x, float y) {
        float d = a(x, y);
        // With width 2, a distance of -1 gives max(-1, -1) = -1, inside the band, while -3 gives
        // max(-3, 1) = 1, outside it.
        return std::max(d, -d - width);
    };
}

Paint solid(Rgba c) {
    return [=](float, float) { return c; };
}

Paint vgradient(float y0, Rgba top, float y1, Rgba bottom) {
    return [=](float, float y) { return mix(top, bottom, clamp01((y - y0) / (y1 - y0))); };
}

void Canvas::blend(int x, int y, Rgba c, float coverage) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    float a = clamp01(c.a * coverage);
    if (a <= 0) return;
    Rgba &d = px_[(size_t)y * w_ + x];
    float out_a = a + d.a * (1 - a);
    if (out_a <= 0) return;
    d.r = (c.r * a + d.r * d.a * (1 - a)) / out_a;
    d.g = (c.g * a + d.g * d.a * (1 - a)) / out_a;
    d.b = (c.b * a + d.b * d.a * (1 - a)) / out_a;
    d.a = out_a;
}

void Canvas::fill(const Sdf &shape, const Paint &paint, float opacity) {
    for (int y = 0; y < h_; y++)
        for (int x = 0; x < w_; x++) {
            float cx = x + 0.5f, cy = y + 0.5f;
            // An edge through the pixel centre gives 0.5; coverage reaches 1 half a pixel inside
            // and 0 half a pixel outside.
            float cov = clamp01(0.5f - shape(cx, cy));
            if (cov > 0) blend(x, y, paint(cx, cy), cov * opacity);
        }
}

void Canvas::fill_all(const Paint &paint) {
    for (int y = 0; y < h_; y++)
        for (int x = 0; x < w_; x++) blend(x, y, paint(x + 0.5f, y + 0.5f), 1.0f);
}

void Canvas::paste(const Canvas &src, int x, int y) {
    for (int j = 0; j < src.height(); j++)
        for (int i = 0; i < src.width(); i++) blend(x + i, y + j, src.at(i, j), 1.0f);
}

void Canvas::text(const std::string &utf8, const char *ttf, int ppem, float cx, float cy, Rgba c) {
    FT_Face f = face(ttf);
    FT_Set_Pixel_Sizes(f, 0, (FT_UInt)ppem);
    std::vector<uint32_t> cs = codes(utf8);
    // Width first, with hinted advances.
    long pen = 0;
    for (uint32_t ch : cs) {
        FT_Load_Char(f, ch, FT_LOAD_DEFAULT);
        pen += f->glyph->advance.x;
    }
    float cap = 0.729f * ppem;  // DejaVu's capital height
    // pen is in 1/64 pixel, so dividing by 128 gives half the width in pixels.
    int x = (int)std::lround(cx - pen / 128.0);
    int base = (int)std::lround(cy + cap / 2);
    long px = (long)x * 64;
    for (uint32_t ch : cs) {
        FT_Load_Char(f, ch, FT_LOAD_RENDER);
        FT_GlyphSlot g = f->glyph;
        int gx = (int)(px >> 6) + g->bitmap_left, gy = base - g->bitmap_top;
        for (unsigned r = 0; r < g->bitmap.rows; r++)
            for (unsigned k = 0; k < g->bitmap.width; k++) {
                unsigned char v = g->bitmap.buffer[r * g->bitmap.pitch + k];
                if (v) blend(gx + (int)k, gy + (int)r, c, v / 255.0f);
            }
        px += g->advance.x;
    }
}

}  // namespace gen
