// The specimen screen drawn from the shipped data directory: it exercises
// every font and many pictures together, and is the README's picture.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/golden.h"
#include "support/specimen.h"

namespace {

struct InDataDir {
    std::filesystem::path old = std::filesystem::current_path();
    InDataDir() { std::filesystem::current_path(screen::source_dir() + "/filesystem/zadu12"); }
    ~InDataDir() { std::filesystem::current_path(old); }
};

TEST(LcdSpecimen, ShippedMediaDrawWithoutMessagesAndMatchGolden) {
    InDataDir here;
    FONT_Reset();
    specimen::register_fonts();
    screen::reset(0);
    CONSOLE_CaptureBegin();
    specimen::draw();
    CONSOLE_CaptureEnd();
    EXPECT_STREQ(CONSOLE_Captured(), "");
    EXPECT_TRUE(golden::matches("specimen"));
    if (golden::updating()) {
        EXPECT_TRUE(
            pngio::write(screen::source_dir() + "/docs/specimen.png", gui.image, LCD_WIDTH, LCD_HEIGHT));
    }
    FONT_Reset();
}

}  // namespace
