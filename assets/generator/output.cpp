/*
 * Encodes canvases and rasterised fonts as bytes and writes them to disk. Each of the three
 * encoders builds its whole file in memory and then passes it to write_file, whose result it
 * returns. Pictures are reduced to 16-bit words through q, fonts are drawn as one-bit glyphs by
 * render_glyph, and the logo keeps one foreground bit per pixel, packed into runs.
 */
#include "output.h"

#include <cstdio>

namespace gen {

namespace {
void put16(std::vector<unsigned char> &b, unsigned v) {
    b.push_back((unsigned char)(v & 0xFF));
    b.push_back((unsigned char)((v >> 8) & 0xFF));
}
void put32(std::vector<unsigned char> &b, unsigned long v) {
    put16(b, (unsigned)(v & 0xFFFF));
    put16(b, (unsigned)((v >> 16) & 0xFFFF));
}
void put24(std::vector<unsigned char> &b, unsigned long v) {
    b.push_back((unsigned char)(v & 0xFF));
    b.push_back((unsigned char)((v >> 8) & 0xFF));
    b.push_back((unsigned char)((v >> 16) & 0xFF));
}

// At 31 levels v = 0.5 is 15.5. A dither of 7.5/16 turns that into 15 and one of 8.5/16 into 16,
// so neighbouring pixels average out near the true shade; a constant 0.5 is plain rounding.
int q(float v, int levels, float dither) {
    int r = (int)std::floor(v * levels + dither);
    return r < 0 ? 0 : (r > levels ? levels : r);
}

constexpr float bayer4[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
}  // namespace

Rgba edge_backdrop() {
    return hex(0x151C26);
}

bool write_file(const std::string &path, const std::vector<unsigned char> &bytes) {
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) {
        fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so that the file is closed even after a short write. Its result counts
    // because buffered bytes may fail to reach the disk at that point.
    return fclose(f) == 0 && ok;
}

// BITMAPV4HEADER with bit-field masks: the firmware reads the masks at
// offsets 54..69, and every common viewer understands this header.
bool write_bmp(const std::string &path, const Canvas &c, Bmp form) {
    int w = c.width(), h = c.height();
    // Rows are padded to four bytes: a width of 5 needs 10 bytes and gets 12.
    unsigned stride = (unsigned)(w * 2 + 3) / 4 * 4;
    unsigned offset = 14 + 108;
    std::vector<unsigned char> b;
    b.push_back('B');
    b.push_back('M');
    put32(b, offset + stride * (unsigned)h);
    put32(b, 0);
    put32(b, offset);
    put32(b, 108);
    put32(b, (unsigned long)w);
    put32(b, (unsigned long)h);
    put16(b, 1);
    put16(b, 16);
    put32(b, 3);
    put32(b, stride * (unsigned)h);
    put32(b, 2835);
    put32(b, 2835);
    put32(b, 0);
    put32(b, 0);
    bool alpha = form == Bmp::Alpha1555;
    put32(b, alpha ? 0x7C00 : 0xF800);
    put32(b, alpha ? 0x03E0 : 0x07E0);
    put32(b, 0x001F);
    put32(b, alpha ? 0x8000 : 0);
    put32(b, 0x73524742);  // 'sRGB'
    // These 48 zero bytes bring the header to the 122 bytes given in offset.
    for (int i = 0; i < 12; i++) put32(b, 0);
    Rgba back = edge_backdrop();
    // A positive height in a BMP means that the bottom row is stored first.
    for (int y = h - 1; y >= 0; y--) {
        for (int x = 0; x < w; x++) {
            Rgba p = c.at(x, y);
            Rgba o = mix(back, Rgba{p.r, p.g, p.b, 1}, p.a);
            unsigned v;
            if (alpha) {
                // One alpha bit cannot hold a soft edge. A pixel with alpha 0.6 becomes opaque
                // with 60% of its own colour and 40% backdrop; below 0.5 the whole word is zero.
                v = p.a >= 0.5f ? 0x8000u | (unsigned)(q(o.r, 31, 0.5f) << 10) |
                                      (unsigned)(q(o.g, 31, 0.5f) << 5) | (unsigned)q(o.b, 31, 0.5f)
                                : 0;
            } else {
                float d = form == Bmp::Opaque565Dithered ? (bayer4[(y & 3) * 4 + (x & 3)] + 0.5f) / 16 : 0.5f;
                v = (unsigned)(q(o.r, 31, d) << 11) | (unsigned)(q(o.g, 63, d) << 5) |
                    (unsigned)q(o.b, 31, d);
            }
            put16(b, v);
        }
        for (unsigned k = (unsigned)w * 2; k < stride; k++) b.push_back(0);
    }
    return write_file(path, b);
}

namespace {
struct Glyph {
    std::vector<unsigned char> bytes;
};

// Ranges every font carries: ASCII, Latin-1 with Latin Extended-A (one run),
// and the basic Cyrillic block.
constexpr unsigned ranges[][2] = {{32, 126}, {160, 383}, {0x400, 0x45F}};

Glyph render_glyph(FT_Face f, unsigned code, const FontPlan &s) {
    // Bytes per column: a height of 14 needs 2, and then 40 columns fit the limit of 80 bytes per
    // glyph.
    int bpc = (s.height - 1) / 8 + 1;
    int max_cols = 80 / bpc;
    // A character the face lacks gets index 0, FreeType's missing-glyph shape, so the offset table
    // has no gaps.
    FT_UInt gi = FT_Get_Char_Index(f, code);
    FT_Load_Glyph(f, gi, FT_LOAD_TARGET_MONO | FT_LOAD_RENDER);
    FT_GlyphSlot g = f->glyph;
    int adv = (int)(g->advance.x >> 6);
    int left = g->bitmap_left;
    // A glyph that reaches left of its origin is moved right to begin at column 0. The width is
    // the advance less one, or the end of the ink if that lies further, so a space keeps its blank
    // columns.
    int shift = left < 0 ? -left : 0;
    int cols = std::max(adv - 1, left + shift + (int)g->bitmap.width);
    if (cols < 1) cols = 1;
    if (cols > max_cols) {
        fprintf(stderr, "%s: U+%04X cut from %d to %d columns\n", s.name, code, cols, max_cols);
        cols = max_cols;
    }
    Glyph out;
    out.bytes.assign((size_t)cols * bpc, 0);
    for (unsigned r = 0; r < g->bitmap.rows; r++) {
        int row = s.baseline - g->bitmap_top + (int)r;
        if (row < 0 || row >= s.height) continue;
        for (unsigned k = 0; k < g->bitmap.width; k++) {
            unsigned char byte = g->bitmap.buffer[r * g->bitmap.pitch + k / 8];
            if (!(byte & (0x80 >> (k % 8)))) continue;
            int col = left + shift + (int)k;
            if (col < 0 || col >= cols) continue;
            // Columns follow one another with the top row in bit 0: column 3, row 10 at 2 bytes
            // per column is byte 7, bit 2.
            out.bytes[(size_t)col * bpc + row / 8] |= (unsigned char)(1 << (row % 8));
        }
    }
    return out;
}
}  // namespace

bool write_font(const std::string &path, const FontPlan &s) {
    FT_Library lib;
    FT_Face f;
    if (FT_Init_FreeType(&lib) || FT_New_Face(lib, font_path(s.ttf), 0, &f)) {
        fprintf(stderr, "cannot open %s\n", font_path(s.ttf));
        return false;
    }
    FT_Set_Pixel_Sizes(f, 0, (FT_UInt)s.ppem);
    std::vector<Glyph> glyphs;
    for (auto &r : ranges)
        for (unsigned c = r[0]; c <= r[1]; c++) glyphs.push_back(render_glyph(f, c, s));
    std::vector<unsigned char> b;
    b.push_back((unsigned char)s.height);
    for (auto &r : ranges) {
        put16(b, r[0]);
        put16(b, r[1]);
    }
    put32(b, 0);
    // Offsets count from the start of the file. The header takes 17 bytes and 415 glyphs need 416
    // offsets of 3 bytes, so the first glyph begins at 1265.
    unsigned long pos = b.size() + 3 * (glyphs.size() + 1);
    for (auto &g : glyphs) {
        put24(b, pos);
        pos += g.bytes.size();
    }
    // The extra offset marks the end of the last glyph, so a glyph's size is the difference
    // between two neighbouring offsets.
    put24(b, pos);
    for (auto &g : glyphs) b.insert(b.end(), g.bytes.begin(), g.bytes.end());
    FT_Done_Face(f);
    FT_Done_FreeType(lib);
    return write_file(path, b);
}

bool write_rle_source(const std::string &path, const Canvas &c) {
    std::vector<unsigned char> runs;
    int cur = -1, n = 0;
    auto flush = [&] {
        if (n) runs.push_back((unsigned char)((cur ? 0x80 : 0) | n));
        n = 0;
    };
    for (int y = 0; y < c.height(); y++)
        for (int x = 0; x < c.width(); x++) {
            int on = c.at(x, y).a >= 0.5f;
            // Runs carry on across row ends and are split at 127, the most that seven bits hold:
            // 300 foreground pixels become 0xFF, 0xFF, 0xAE. cur starts at -1, so the first pixel
            // opens a run, and flush skips the empty one before it.
            if (on != cur || n == 127) {
                flush();
                cur = on;
            }
            n++;
        }
    flush();
    std::vector<unsigned char> all = {(unsigned char)(c.width() >> 8),   (unsigned char)c.width(),
                                      (unsigned char)(c.height() >> 8),  (unsigned char)c.height(),
                                      (unsigned char)(runs.size() >> 8), (unsigned char)runs.size()};
    all.insert(all.end(), runs.begin(), runs.end());
    std::string s =
        "// Generated by the media generator (assets/generator): the USB symbol shown\n"
        "// while the data directory is handed to a computer. Header: width, height and\n"
        "// run count (big-endian 16-bit); then runs: bit 7 foreground, bits 0-6 length.\n";
    char buf[8];
    for (size_t i = 0; i < all.size(); i++) {
        snprintf(buf, sizeof buf, "0x%02X,", all[i]);
        s += buf;
        s += (i % 12 == 11 || i + 1 == all.size()) ? "\n" : " ";
    }
    return write_file(path, std::vector<unsigned char>(s.begin(), s.end()));
}

}  // namespace gen
