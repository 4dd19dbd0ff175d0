// Small BMP files built in memory for the picture reader's tests and fuzzing.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace bmp {

enum Form { PLAIN, RGB565, ARGB1555, RGB555_NO_ALPHA };

struct Layout {
    int w = 4, h = 4;
    Form form = RGB565;
    int bpp = 16;
    int planes = 1;
    bool top_down = false;
};

inline void put16(std::vector<uint8_t> &b, unsigned v) {
    b.push_back((uint8_t)v);
    b.push_back((uint8_t)(v >> 8));
}
inline void put32(std::vector<uint8_t> &b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// pixel(x, y) gives the stored 16-bit value of picture pixel (x, y), y = 0 the top row.
inline std::vector<uint8_t> build(const Layout &s, const std::function<uint16_t(int, int)> &pixel) {
    std::vector<uint8_t> b;
    unsigned stride = (unsigned)(s.w * 2 + 3) / 4 * 4;
    unsigned offset = 14 + 56;
    b.push_back('B');
    b.push_back('M');
    put32(b, offset + stride * (unsigned)s.h);
    put32(b, 0);
    put32(b, offset);
    put32(b, 56);
    put32(b, (uint32_t)s.w);
    put32(b, s.top_down ? (uint32_t)-s.h : (uint32_t)s.h);
    put16(b, (unsigned)s.planes);
    put16(b, (unsigned)s.bpp);
    put32(b, s.form == PLAIN ? 0 : 3);
    put32(b, stride * (unsigned)s.h);
    put32(b, 2835);
    put32(b, 2835);
    put32(b, 0);
    put32(b, 0);
    uint32_t masks[4] = {0, 0, 0, 0};
    if (s.form == RGB565) masks[0] = 0xF800, masks[1] = 0x07E0, masks[2] = 0x001F;
    if (s.form == ARGB1555) masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F, masks[3] = 0x8000;
    if (s.form == RGB555_NO_ALPHA) masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    for (uint32_t m : masks) put32(b, m);
    for (int row = 0; row < s.h; row++) {
        int y = s.h - 1 - row;  // bottom-up
        for (int x = 0; x < s.w; x++) put16(b, pixel(x, y));
        for (unsigned k = (unsigned)s.w * 2; k < stride; k++) b.push_back(0xEE);  // padding must be skipped
    }
    return b;
}

}  // namespace bmp
