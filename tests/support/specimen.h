// The specimen screen: every shipped font and a selection of the pictures,
// drawn with the firmware's own operations. Used for docs/specimen.png, its
// golden test and the drawing benchmark. Run with the data directory as the
// current directory and the fonts registered (specimen_register_fonts).
#pragma once

#include "screen/480x272x16/lcd.h"

namespace specimen {

// One row of the font table: name is the key handed to FONT_GetFromString, sample the text drawn
// in that font.
struct FontLine {
    const char *name;
    const char *sample;
};

// The order here is the order down the screen. draw() advances by each line's measured height, so
// a new or taller line also moves the big clock, buttons and spinners below, whose positions
// derive from y.
inline const FontLine fonts[] = {
    {"micro", "micro: Throttle 0123456789 ÄÖÜ ß Жж"},
    {"tiny", "tiny: Channel monitor Ąę Łł Žž Őő"},
    {"small", "small: Model setup Příklad Ünïcödé Привет"},
    {"default", "default: Mixer · Expo & D/R 100% ±"},
    {"bold", "bold: Timer 1  05:00  Français"},
    {"narrow", "narrow: Telemetry RSSI 87 dB Škoda"},
    {"medium", "medium: 11.8V  Ch3 -42.5"},
    {"title", "title: Model menu"},
};

// The returned fonts are dropped, as the call is made for its effect. "bigbox" is not in the
// table, so it needs its own call.
inline void register_fonts() {
    for (const FontLine &f : fonts) FONT_GetFromString(f.name);
    FONT_GetFromString("bigbox");
}

inline void text(unsigned x, unsigned y, const char *font, u16 color, const char *s) {
    LCD_SetFont(FONT_GetFromString(font));
    LCD_SetFontColor(color);
    LCD_PrintStringXY(x, y, s);
}

// Draws the whole specimen.
inline void draw() {
    LCD_DrawImageFromFile(0, 0, "media/backgrnd.bmp");
    LCD_DrawWindowedImageFromFile(0, 0, "media/exit.bmp", 32, 31, 0, 0);
    text(40, 9, "title", 0xFFFF, "Tarvix fonts & pictures");
    LCD_DrawWindowedImageFromFile(372, 4, "media/txpower.bmp", 48, 24, 5 * 48, 0);
    LCD_DrawImageFromFile(426, 6, "media/bat.bmp");
    unsigned y = 42;
    for (const FontLine &f : fonts) {
        u16 w, h;
        LCD_SetFont(FONT_GetFromString(f.name));
        LCD_GetStringDimensions(reinterpret_cast<const u8 *>(f.sample), &w, &h);
        // Within the table the "me" prefix matches just "medium", which is drawn in yellow
        // (0xFFE0); "micro" fails on its second letter.
        text(8, y, f.name, f.name[0] == 'm' && f.name[1] == 'e' ? 0xFFE0 : 0xE73C, f.sample);
        y += h + 3;
    }
    text(8, y + 2, "bigbox", 0x07FF, "12:34.5");
    LCD_DrawWindowedImageFromFile(120, y + 4, "media/btn96_24.bmp", 96, 24, 0, 0);
    // Source row 24 takes the second 24-row button image from the same picture.
    LCD_DrawWindowedImageFromFile(222, y + 4, "media/btn96_24.bmp", 96, 24, 0, 24);
    text(153, y + 9, "default", 0xFFFF, "Save");
    text(250, y + 9, "default", 0xFFFF, "Pressed");
    // The buttons cover y + 4 to y + 28, so the spinner row starts 6 pixels below them.
    unsigned sy = y + 34;
    LCD_DrawWindowedImageFromFile(8, sy, "media/arrows16.bmp", 16, 16, 48, 0);
    LCD_DrawImageFromFile(24, sy, "media/spinp96.bmp");
    LCD_DrawWindowedImageFromFile(120, sy, "media/arrows16.bmp", 16, 16, 32, 0);
    text(44, sy + 2, "default", 0xFFFF, "DSMX");
    LCD_DrawWindowedImageFromFile(144, sy, "media/arrows16.bmp", 16, 16, 48, 16);
    LCD_DrawImageFromFile(160, sy, "media/spin64.bmp");
    LCD_DrawWindowedImageFromFile(224, sy, "media/arrows16.bmp", 16, 16, 32, 0);
    text(176, sy + 2, "default", 0xFFFF, "+100");
    LCD_DrawImageFromFile(376, 42, "modelico/heli.bmp");
    LCD_DrawWindowedImageFromFile(330, 150, "media/toggle1.bmp", 32 * 4, 31, 0, 0);
    LCD_DrawWindowedImageFromFile(330, 186, "media/toggle0.bmp", 32 * 4, 31, 32, 0);
    LCD_DrawWindowedImageFromFile(330, 222, "media/toggle2.bmp", 32 * 4, 31, 0, 0);
    LCD_DrawWindowedImageFromFile(462, 150, "media/arrows16.bmp", 16, 32, 0, 0);
    LCD_DrawRoundRect(252, 150, 70, 40, 6, 0x2CDF);
    LCD_FillCircle(287, 225, 18, 0xFD20);
    LCD_DrawCircle(287, 225, 22, 0xFFFF);
    // Drawn after the ring, because the two overlap: the tip at (272, 238) is about 20 pixels from
    // the centre (287, 225), inside the radius of 22.
    LCD_FillTriangle(252, 262, 272, 238, 292, 262, 0x07E0);
    LCD_DrawDashedHLine(256, 170, 60, 3, 0xFFFF);
}

}  // namespace specimen
