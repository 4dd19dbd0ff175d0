/*
 * Turns color text and a whole media/config.ini into the values of the global Display and compares
 * them. The color parser is tested alone, then through the file: one text is written, read once,
 * and checked first by its console messages and then field by field. A second read, after the file
 * is removed, must come last, because it puts the defaults back over everything the first one
 * stored.
 */
#include <string>

#include "config/display.h"
#include "config_fixture.h"

namespace {
// Red, green and blue keep their top 5, 6 and 5 bits. For FF8000 red gives 31 << 11 = 0xF800 and
// green 0x80 gives 32 << 5 = 0x0400, together 0xFC00. Text that is no hex number gives 0, the same
// as black.
TEST(DisplayColor, Rgb565) {
    const struct {
        const char *text;
        u16 color;
    } cases[] = {{"FF8000", 0xFC00}, {"ffffff", 0xFFFF}, {"0x00FF00", 0x07E0},
                 {"0000ff", 0x001F}, {"000000", 0},      {"zz", 0}};
    for (const auto &c : cases) EXPECT_EQ(CONFIG_ParseColor(c.text), c.color) << c.text;
}

class DisplayFile : public ConfigDir {};

// The file of a run is chosen once, so all checks share one read of media/config.ini.
TEST_F(DisplayFile, ReadsEverySection) {
    // The unknown role stands before most sections, so the values checked from later ones also
    // show that a bad section does not end the read.
    Write("media/config.ini",
          "[font:default]\nfont_color=FF8000\nbg_color=000010\noutline_color=ffffff\nbox_type=outline\n"
          "[font:title]\nbox_type=frame\nbox_type=fill\n"
          "[font:nosuch]\nfont_color=ffffff\n"
          "[general]\nheader_time=1\nbat_icon=0\nheader_height=40\nline_height=20\nline_space=2\n"
          "header_widget_height=30\n"
          "[select]\nwidth=3\ncolor=ff0000\n"
          "[keyboard]\nbg_color=101010\nfg_key1=ffffff\nbg_key3=00ff00\n"
          "[listbox]\nbg_color=0000ff\nfg_select=ff0000\n"
          "[scrollbar]\nfg_color=00ff00\n"
          "[xygraph]\naxis_color=ff0000\noutline_color=0000ff\n"
          "[bargraph]\nfg_color=00FF00\ntransparent=1\noutline_color=ffffff\n"
          "[trim]\nfg_color_neg=ff0000\ntransparent=1\ntransparent=0\n"
          "[general]\nwobble=1\n");
    // Drops earlier console text, so that the comparison sees this read only.
    Console();
    EXPECT_NE(CONFIG_ReadDisplay(), 0) << "the unknown role makes the file report a problem";
    EXPECT_EQ(Console(),
              "Couldn't parse font: font:nosuch\n"
              "Could not handle [general] wobble=1\n");
    EXPECT_EQ(Display.font[DEFAULT_FONT].font_color, 0xFC00);
    // Blue 0x10 loses its low 3 bits: 16 >> 3 = 2.
    EXPECT_EQ(Display.font[DEFAULT_FONT].fill_color, 0x0002);
    EXPECT_EQ(Display.font[DEFAULT_FONT].outline_color, 0xFFFF);
    EXPECT_EQ(Display.font[DEFAULT_FONT].style, LABEL_BOX);
    EXPECT_EQ(Display.font[DEFAULT_FONT].font, 7) << "no font key keeps the default font";
    // box_type stands twice in this section; the later line wins.
    EXPECT_EQ(Display.font[TITLE_FONT].style, LABEL_FILL);
    // The whole word is compared: bat_icon=0 and the trim's transparent=1 followed by 0 must leave
    // no bit behind.
    EXPECT_EQ(Display.flags, SHOW_TIME | BAR_TRANSPARENT);
    EXPECT_EQ(Display.metrics.header_height, 40);
    EXPECT_EQ(Display.metrics.header_widget_height, 30);
    EXPECT_EQ(Display.metrics.line_space, 2);
    EXPECT_EQ(Display.select_width, 3);
    EXPECT_EQ(Display.select_color, 0xF800);
    EXPECT_EQ(Display.keyboard.fill_color, 0x1082);
    EXPECT_EQ(Display.keyboard.bg_key3, 0x07E0);
    EXPECT_EQ(Display.listbox.bg_color, 0x001F);
    EXPECT_EQ(Display.listbox.fg_select, 0xF800);
    EXPECT_EQ(Display.scrollbar.fg_color, 0x07E0);
    EXPECT_EQ(Display.xygraph.axis_color, 0xF800);
    EXPECT_EQ(Display.xygraph.outline_color, 0x001F);
    // The single fg_color key of the bargraph sets all three colors.
    EXPECT_EQ(Display.bargraph.fg_color_pos, 0x07E0);
    EXPECT_EQ(Display.bargraph.fg_color_neg, 0x07E0);
    EXPECT_EQ(Display.bargraph.fg_color_zero, 0x07E0);
    EXPECT_EQ(Display.bargraph.outline_color, 0xFFFF);
    EXPECT_EQ(Display.trim.fg_color_neg, 0xF800);
    EXPECT_EQ(Display.listbox.bg_bar, 0);

    // A read without the file leaves the defaults.
    std::filesystem::remove("media/config.ini");
    // 0xFF tells the caller that there was no file.
    EXPECT_EQ(CONFIG_ReadDisplay(), 0xFF);
    EXPECT_EQ(Display.font[DEFAULT_FONT].font, 7);
    EXPECT_EQ(Display.font[DEFAULT_FONT].font_color, 0xFFFF);
    EXPECT_EQ(Display.flags, 0);
}
}  // namespace
