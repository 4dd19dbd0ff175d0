// Helpers for tests that draw into the memory screen: a known screen state,
// pixel read-back in RGB565, and a scratch directory to run file readers in.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scratch_dir.h"
#include "screen/480x272x16/lcd.h"
#include "target.h"

namespace screen {

// Colour at (x, y) of a screen image (8-bit channels, as the memory screen
// keeps them) as RGB565.
inline u16 at(const u8 *image, int x, int y) {
    const u8 *p = image + ((size_t)y * LCD_WIDTH + x) * 3;
    return (u16)(((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3));
}
// The same on the memory screen.
inline u16 at(int x, int y) {
    return at(gui.image, x, y);
}

// Fills the memory screen directly, without the code under test.
inline void reset(u16 color) {
    for (int i = 0; i < LCD_WIDTH * LCD_HEIGHT; i++) {
        gui.image[i * 3] = (u8)((color >> 8) & 0xF8);
        gui.image[i * 3 + 1] = (u8)((color >> 3) & 0xFC);
        gui.image[i * 3 + 2] = (u8)((color << 3) & 0xF8);
    }
}

// Every pixel with the given colour, as "x,y" keys in row order.
inline std::vector<std::pair<int, int>> pixels_of(u16 color) {
    std::vector<std::pair<int, int>> out;
    for (int y = 0; y < LCD_HEIGHT; y++)
        for (int x = 0; x < LCD_WIDTH; x++)
            if (at(x, y) == color) out.push_back({x, y});
    return out;
}

inline int count(u16 color) {
    return (int)pixels_of(color).size();
}

// A fresh temporary directory that becomes the current directory for the
// life of the object (the firmware opens "media/..." relative to it).
class ScratchDir {
   public:
    ScratchDir() {
        if (!scratch_.enter("tarvix-gfx")) abort();
        std::filesystem::create_directories("media");
    }
    const std::filesystem::path &path() const { return scratch_.dir(); }
    void write(const std::string &name, const std::vector<u8> &bytes) const {
        scratch::write(path() / name, std::string(bytes.begin(), bytes.end()));
    }

   private:
    scratch::Cwd scratch_;
};

inline std::string source_dir() {
    return TARVIX_SOURCE_DIR;
}

}  // namespace screen
