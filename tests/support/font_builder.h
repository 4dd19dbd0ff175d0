// Font files in the firmware's format, built in memory for tests and fuzzing.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace fontfile {

struct Font {
    int height = 8;
    std::vector<std::pair<unsigned, unsigned>> ranges;
    // Glyph bytes per code point; code points of a range without an entry get
    // no bytes (an empty glyph).
    std::map<unsigned, std::vector<uint8_t>> glyphs;
};

inline std::vector<uint8_t> build(const Font &f) {
    std::vector<uint8_t> b;
    b.push_back((uint8_t)f.height);
    auto put16 = [&](unsigned v) {
        b.push_back((uint8_t)v);
        b.push_back((uint8_t)(v >> 8));
    };
    for (auto [first, last] : f.ranges) {
        put16(first);
        put16(last);
    }
    put16(0);
    put16(0);
    std::vector<unsigned> codes;
    for (auto [first, last] : f.ranges)
        for (unsigned c = first; c <= last; c++) codes.push_back(c);
    size_t pos = b.size() + 3 * (codes.size() + 1);
    std::vector<uint8_t> data;
    auto put24 = [&](size_t v) {
        b.push_back((uint8_t)v);
        b.push_back((uint8_t)(v >> 8));
        b.push_back((uint8_t)(v >> 16));
    };
    for (unsigned c : codes) {
        put24(pos + data.size());
        auto it = f.glyphs.find(c);
        if (it != f.glyphs.end()) data.insert(data.end(), it->second.begin(), it->second.end());
    }
    put24(pos + data.size());
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

}  // namespace fontfile
