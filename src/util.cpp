// Small helpers shared by every module.

#include <cstring>

#include "common.h"
#include "target.h"

// State shared by rand32 and by rand32_r calls with a null state.
u32 rand_seed = 0x4c11db7u;
char tempstring[TEMPSTRING_SIZE];

namespace {
constexpr u32 crc_entry(u32 n) {
    // One step per bit, lowest bit first, to match the right shift in Crc.
    for (int k = 0; k < 8; k++) n = (n & 1) ? 0xEDB88320u ^ (n >> 1) : n >> 1;
    return n;
}
struct CrcTable {
    u32 v[256];
    constexpr CrcTable() : v() {
        for (u32 i = 0; i < 256; i++) v[i] = crc_entry(i);
    }
};
// Built at compile time, so Crc works even during static initialisation.
constexpr CrcTable crc_table;
}  // namespace

u32 Crc(const void *buffer, u32 size) {
    const u8 *p = static_cast<const u8 *>(buffer);
    // Starts from all ones and is inverted at the end; an empty buffer gives 0.
    u32 crc = 0xFFFFFFFFu;
    for (u32 i = 0; i < size; i++) crc = crc_table.v[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

void update_lfsr(u32 *state, u8 byte) {
    // Feeds the byte in lowest bit first and moves the state on one step per bit.
    for (int i = 0; i < 8; i++) {
        u32 b = (byte >> i) & 1;
        u32 s = *state;
        *state = (s >> 1) ^ ((s & 1) ? LFSR_FEEDBACK : 0) ^ ~(b << LFSR_INTAP);
    }
}

u32 rand32_r(u32 *state, u8 byte) {
    // A caller with its own state gets a sequence that other users of the shared seed don't
    // disturb.
    u32 *s = state ? state : &rand_seed;
    update_lfsr(s, byte);
    return *s;
}

u32 rand32() {
    return rand32_r(nullptr, 0);
}

// Returns the position after the character, or null for a bad lead byte or a cut sequence, leaving
// ch unset. The terminator decodes as 0 and still advances, so callers must stop there themselves.
const char *utf8_to_u32(const char *str, u32 *ch) {
    const u8 *s = reinterpret_cast<const u8 *>(str);
    u8 c = s[0];
    int extra;
    u32 code;
    if (c < 0x80) {
        *ch = c;
        return str + 1;
    } else if ((c & 0xE0) == 0xC0) {
        extra = 1;
        code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        code = c & 0x07;
    } else if ((c & 0xFC) == 0xF8) {
        extra = 4;
        code = c & 0x03;
    } else if ((c & 0xFE) == 0xFC) {
        extra = 5;
        code = c & 0x01;
    } else {
        // 0x80 to 0xBF, 0xFE and 0xFF cannot start a character.
        return nullptr;
    }
    for (int i = 1; i <= extra; i++) {
        // A string cut short inside a sequence must not be read past its end.
        if (s[i] == 0) return nullptr;
        // Each further byte adds six bits: C3 A9 starts with 3 and becomes 3 * 64 + 41 = 233.
        code = (code << 6) | (s[i] & 0x3F);
    }
    *ch = code;
    return str + 1 + extra;
}

size_t strlcpy(char *dst, const char *src, size_t size) {
    size_t len = strlen(src);
    if (size) {
        size_t n = len < size - 1 ? len : size - 1;
        memcpy(dst, src, n);
        dst[n] = 0;
    }
    // The full source length, so a result of size or more means the copy was cut. With size 0, dst
    // is not touched.
    return len;
}

size_t tempstring_cpy(const char *src) {
    return strlcpy(tempstring, src, sizeof(tempstring));
}

// The whole string must be one number that fits an int: "12a" gives 0, just as "0" does.
int exact_atoi(const char *str) {
    const char *p = str;
    while (*p == ' ' || *p == '\t') p++;
    bool neg = false;
    if (*p == '-' || *p == '+') neg = (*p++ == '-');
    if (*p < '0' || *p > '9') return 0;
    long long v = 0;
    for (; *p >= '0' && *p <= '9'; p++) {
        // Further digits are dropped once v has passed ten billion, which prevents overflow and
        // still leaves v outside the int range checked below.
        if (v < 10000000000LL) v = v * 10 + (*p - '0');
    }
    if (*p) return 0;
    if (neg) v = -v;
    if (v > 0x7FFFFFFFLL || v < -0x80000000LL) return 0;
    return (int)v;
}

int fexists(const char *path) {
    // Only what a reader would take: a regular file (a FIFO or a device would
    // hold up whoever opens it).
    return FS_IsFile(path);
}

void Delay(u32 count) {
    // volatile keeps the compiler from removing the empty loop.
    volatile u32 c = count;
    while (c) c = c - 1;
}

namespace {
constexpr u32 ENTER_BUTTON_MASK = 0x10000;  // bit of button 17, Enter

// Polls the Enter button through the host (so virtual time and window events
// keep moving) until it is down (want_down) or up; the power key ends the wait.
void wait_enter(int want_down, const char *word) {
    tfp_printf("Wait %s\n", word);
    while (((ScanButtons() & ENTER_BUTTON_MASK) != 0) != (want_down != 0)) {
        // The wait has no time limit, so the watchdog must be fed on each poll.
        CLOCK_ResetWatchdog();
        if (PWR_CheckPowerSwitch()) PWR_Shutdown();
    }
    tfp_printf("%sed\n", word);
}
}  // namespace

void wait_press() {
    wait_enter(1, "Press");
}

void wait_release() {
    wait_enter(0, "Release");
}

// Keeps USB enabled until the power switch is used, then shuts down.
void USB_Connect() {
    USB_Enable(1, 1);
    while (!PWR_CheckPowerSwitch()) {
    }
    PWR_Shutdown();
}
