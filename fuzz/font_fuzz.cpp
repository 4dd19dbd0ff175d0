// Feeds arbitrary bytes to the font reader as a font file, then measures and
// prints text that touches every range the file might declare.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

#include "screen/480x272x16/lcd.h"

namespace {
void scratch() {
    static char dir[] = "/tmp/tarvix-font-fuzz-XXXXXX";
    static bool made = false;
    if (made) return;
    if (!mkdtemp(dir) || chdir(dir) != 0 || mkdir("media", 0755) != 0) abort();
    CONSOLE_SetQuiet(1);
    made = true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    scratch();
    FILE *f = fopen("media/fz.fon", "wb");
    if (!f) return 0;
    fwrite(data, 1, size, f);
    fclose(f);
    FONT_Reset();
    u8 n = FONT_GetFromString("fz");
    LCD_SetFont(n);
    const char *text = "Az 09\n\xC3\xA9\xC5\x81\xD0\x96\xE2\x82\xAC\xF0\x9F\x98\x80\xFF";
    u16 w, h;
    LCD_GetStringDimensions(reinterpret_cast<const u8 *>(text), &w, &h);
    LCD_PrintStringXY(470, 260, text);
    for (u32 c = 0; c < 512; c += 37) {
        LCD_GetCharDimensions(c, &w, &h);
        LCD_PrintCharXY(0, 0, c);
    }
    LCD_SetFont(0);
    return 0;
}
