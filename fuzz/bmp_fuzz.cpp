// Feeds arbitrary bytes to the picture reader as a BMP file, drawn whole and
// through a window chosen by the first input bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "screen/480x272x16/lcd.h"

namespace {
const char *scratch() {
    static char dir[] = "/tmp/tarvix-bmp-fuzz-XXXXXX";
    static bool made = false;
    if (!made) {
        if (!mkdtemp(dir) || chdir(dir) != 0) abort();
        CONSOLE_SetQuiet(1);
        made = true;
    }
    return "p.bmp";
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const char *file = scratch();
    if (size < 8) return 0;
    FILE *f = fopen(file, "wb");
    if (!f) return 0;
    fwrite(data + 8, 1, size - 8, f);
    fclose(f);
    u16 x = (u16)(data[0] | data[1] << 8), y = (u16)(data[2] | data[3] << 8);
    s16 w = (s16)(int8_t)data[4] * 4, h = (s16)(int8_t)data[5] * 3;
    u16 xo = data[6], yo = data[7];
    u16 pw, ph;
    LCD_ImageDimensions(file, &pw, &ph);
    LCD_ImageIsTransparent(file);
    LCD_DrawImageFromFile(x % 500, y % 300, file);
    LCD_DrawWindowedImageFromFile(x % 500, y % 300, file, w, h, xo, yo);
    return 0;
}
