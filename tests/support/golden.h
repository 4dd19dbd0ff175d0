// Golden screen images: compared pixel for pixel; rewritten only when the
// environment variable TARVIX_UPDATE_GOLDEN is set (then review the pictures).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "png_io.h"
#include "screen.h"

namespace golden {

// Checks the screen in gui.image against a stored PNG, or, in update mode, overwrites that PNG
// with the screen and reports success without comparing. The mode is read from the environment on
// each check. A failed check names the golden and the first differing pixel.
inline bool updating() {
    const char *v = getenv("TARVIX_UPDATE_GOLDEN");
    return v && *v && *v != '0';
}

inline std::string path(const std::string &name) {
    return screen::source_dir() + "/tests/golden/" + name + ".png";
}

// Compares the whole memory screen with tests/golden/NAME.png.
inline ::testing::AssertionResult matches(const std::string &name) {
    if (updating()) {
        if (!pngio::write(path(name), gui.image, LCD_WIDTH, LCD_HEIGHT))
            return ::testing::AssertionFailure() << "cannot write " << path(name);
        return ::testing::AssertionSuccess();
    }
    pngio::Image img;
    if (!pngio::read(path(name), &img))
        return ::testing::AssertionFailure()
               << "no golden " << path(name) << " (run with TARVIX_UPDATE_GOLDEN=1)";
    // The loop below runs over LCD_WIDTH * LCD_HEIGHT, so equal sizes keep its index inside
    // img.rgb.
    if (img.w != LCD_WIDTH || img.h != LCD_HEIGHT)
        return ::testing::AssertionFailure() << "golden size differs";
    int diffs = 0, first = -1;
    for (int i = 0; i < LCD_WIDTH * LCD_HEIGHT * 3; i++)
        if (img.rgb[(size_t)i] != gui.image[i]) {
            // Three bytes make a pixel: at width 480, byte 1445 is pixel 481, reported as (1, 1).
            if (first < 0) first = i / 3;
            diffs++;
        }
    if (diffs == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name << ": " << diffs << " channel values differ, first at ("
                                         << first % LCD_WIDTH << ", " << first / LCD_WIDTH << ")";
}

}  // namespace golden
