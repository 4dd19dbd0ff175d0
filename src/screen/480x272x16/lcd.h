// Drawing on the 480 x 272 RGB565 screen: primitives, BMP pictures, the USB
// logo, and bitmap fonts read glyph by glyph from the data directory.
// Everything goes through the host's pixel window (LCD_DrawStart and kin in
// target.h); nothing here keeps a frame buffer or allocates.
#pragma once

#include "common.h"
#include "target.h"

// ---------------------------------------------------------------- primitives
void LCD_DrawFastVLine(int16_t x, int16_t y, int16_t h, uint16_t color);
void LCD_DrawFastHLine(u16 x, u16 y, u16 w, u16 color);
void LCD_DrawDashedHLine(int16_t x, int16_t y, int16_t w, int16_t space, uint16_t color);
void LCD_DrawDashedVLine(int16_t x, int16_t y, int16_t h, int16_t space, uint16_t color);
void LCD_DrawLine(u16 x0, u16 y0, u16 x1, u16 y1, u16 color);
void LCD_DrawRect(u16 x, u16 y, u16 w, u16 h, u16 color);
void LCD_FillRect(u16 x, u16 y, u16 w, u16 h, u16 color);
void LCD_DrawRoundRect(u16 x, u16 y, u16 w, u16 h, u16 r, u16 color);
void LCD_FillRoundRect(u16 x, u16 y, u16 w, u16 h, u16 r, u16 color);
void LCD_DrawCircle(u16 x0, u16 y0, u16 r, u16 color);
void LCD_FillCircle(u16 x0, u16 y0, u16 r, u16 color);
void LCD_DrawTriangle(u16 x0, u16 y0, u16 x1, u16 y1, u16 x2, u16 y2, u16 color);
void LCD_FillTriangle(u16 x0, u16 y0, u16 x1, u16 y1, u16 x2, u16 y2, u16 color);
void LCD_Clear(unsigned int color);

// ---------------------------------------------------------------- pictures (16-bit BMP)
u8 LCD_ImageIsTransparent(const char *file);
u8 LCD_ImageDimensions(const char *file, u16 *w, u16 *h);
void LCD_DrawWindowedImageFromFile(u16 x, u16 y, const char *file, s16 w, s16 h, u16 x_off, u16 y_off);
void LCD_DrawImageFromFile(u16 x, u16 y, const char *file);

// ---------------------------------------------------------------- run-length pictures
void LCD_DrawRLE(const u8 *data, int len, u32 color);
void LCD_DrawUSBLogo(int lcd_width, int lcd_height);
extern const u8 usb_logo[];

// ---------------------------------------------------------------- fonts and text
enum { FONT_SLOTS = 10, FONT_NAME_LEN = 8 };
u8 FONT_GetFromString(const char *value);
u8 LCD_SetFont(unsigned int idx);
u8 LCD_GetFont();
void LCD_SetFontColor(u16 color);
void LCD_SetXY(unsigned int x, unsigned int y);
void LCD_PrintStringXY(unsigned int x, unsigned int y, const char *str);
void LCD_PrintString(const char *str);
void LCD_PrintChar(u32 c);
void LCD_PrintCharXY(unsigned int x, unsigned int y, u32 c);
void LCD_GetCharDimensions(u32 c, u16 *width, u16 *height);
void LCD_GetStringDimensions(const u8 *str, u16 *width, u16 *height);
// Back to the start-up state: no font open, empty name registry (tests).
void FONT_Reset();
