// Neutral defaults for the operations the flight services call whose owners
// have not landed yet; a real definition replaces each at link time.
#include <cctype>
#include <cstring>
#include <unistd.h>

#include "common.h"
#include "target.h"

namespace {
s32 pending_raw[NUM_SOURCES + 1];

char *strip_right(char *s) {
    char *e = s + strlen(s);
    while (e > s && isspace((unsigned char)e[-1])) *--e = 0;
    return s;
}
char *skip_left(char *s) {
    while (*s && isspace((unsigned char)*s)) s++;
    return s;
}
// First c, or the first ';' after white space, or the end.
char *find_char_or_comment(char *s, char c) {
    bool was_space = false;
    while (*s && *s != c && !(was_space && *s == ';')) {
        was_space = isspace((unsigned char)*s);
        s++;
    }
    return s;
}
}  // namespace

[[gnu::weak]] const char *_tr(const char *text) {
    return text;
}

[[gnu::weak]] int CONFIG_IniParse(const char *filename,
                                  int (*handler)(void *, const char *, const char *, const char *),
                                  void *user) {
    FILE *f = fopen(filename, "r");
    if (!f) return -1;
    char line[200];
    char section[50] = "";
    int lineno = 0, error = 0;
    while (fgets(line, sizeof(line), f)) {
        lineno++;
        char *start = line;
        if (lineno == 1 && (u8)start[0] == 0xEF && (u8)start[1] == 0xBB && (u8)start[2] == 0xBF) start += 3;
        start = skip_left(strip_right(start));
        if (*start == ';' || *start == '#' || *start == 0) continue;
        int result = 1;
        if (*start == '[') {
            char *end = find_char_or_comment(start + 1, ']');
            if (*end == ']') {
                *end = 0;
                strlcpy(section, start + 1, sizeof(section));
                continue;
            }
            result = 0;
        } else {
            char *sep = find_char_or_comment(start, '=');
            if (*sep != '=') sep = strchr(start, ':');
            if (!sep) {
                result = 0;
            } else {
                *sep = 0;
                char *name = strip_right(start);
                char *value = skip_left(sep + 1);
                char *c = find_char_or_comment(value, 0);
                if (*c == ';') *c = 0;
                strip_right(value);
                result = handler(user, section, name, value);
            }
        }
        if (result != 1 && !error) error = lineno;
        if (result == -1) break;
    }
    fclose(f);
    return error;
}

[[gnu::weak]] int CONFIG_SaveModelIfNeeded() {
    return 0;
}
[[gnu::weak]] void CONFIG_SaveTxIfNeeded() {}

[[gnu::weak]] s32 *MIXER_GetInputs() {
    return pending_raw;
}
[[gnu::weak]] s32 MIXER_GetChannel(unsigned channel, enum LimitMask) {
    return channel < NUM_CHANNELS ? pending_raw[NUM_TX_INPUTS + 1 + channel] : 0;
}
[[gnu::weak]] s32 MIXER_GetSourceVal(int idx, u32 opts) {
    if (idx > NUM_TX_INPUTS && idx <= NUM_TX_INPUTS + NUM_CHANNELS)
        return MIXER_GetChannel((unsigned)(idx - NUM_TX_INPUTS - 1), (LimitMask)opts);
    return idx > 0 && idx <= NUM_SOURCES ? pending_raw[idx] : 0;
}
[[gnu::weak]] int MIXER_SourceAsBoolean(unsigned src) {
    if (MIXER_SRC(src) == 0) return 0;
    s32 v = MIXER_GetSourceVal(MIXER_SRC(src), APPLY_SAFETY);
    if (MIXER_SRC_IS_INV(src)) v = -v;
    return v > -9000;
}
[[gnu::weak]] const char *INPUT_SourceName(char *str, unsigned src) {
    tfp_sprintf(str, "%d", src);
    return str;
}

[[gnu::weak]] int PROTOCOL_WaitingForSafe() {
    return 0;
}
[[gnu::weak]] int PROTOCOL_GetTelemetryState() {
    return -1;  // no protocol loaded
}

[[gnu::weak]] void PAGE_ShowTelemetryAlarm() {}
[[gnu::weak]] void PAGE_ShowLowBattDialog() {}
[[gnu::weak]] void PAGE_Test() {}

// Host layer.
[[gnu::weak]] s32 CHAN_ReadInput(int channel) {
    const int sticks[10] = {gui.aileron, gui.elevator, gui.throttle, gui.rudder, gui.aux2,
                            gui.aux3,    gui.aux4,     gui.aux5,     gui.aux6,   gui.aux7};
    if (channel >= 1 && channel <= 10) return sticks[channel - 1] * 2000 - 10000;
    return 0;
}
[[gnu::weak]] u32 ScanButtons() {
    return gui.buttons;
}
[[gnu::weak]] int SPITouch_IRQ() {
    return gui.mouse;
}
[[gnu::weak]] unsigned PWR_ReadVoltage() {
    return 5000;
}
[[gnu::weak]] void BACKLIGHT_Brightness(unsigned level) {
    tfp_printf("Backlight: %d\n", level);
}
[[gnu::weak]] void SPI_FlashBlockWriteEnable(unsigned) {}
[[gnu::weak]] void fempty(FILE *fh) {
    fflush(fh);
    fseek(fh, 0, SEEK_END);
    long size = ftell(fh);
    if (ftruncate(fileno(fh), 0) != 0 || ftruncate(fileno(fh), size) != 0) tfp_printf("fempty failed\n");
    rewind(fh);
}
[[gnu::weak]] void SOUND_SetFrequency(unsigned, unsigned) {}
[[gnu::weak]] void SOUND_Start(unsigned, u16 (*)()) {}
[[gnu::weak]] void SOUND_Stop() {}
