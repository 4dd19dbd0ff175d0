// Console output. Safe in the clock tick: no heap, no stdio, no locks.
#include <unistd.h>

#include <cstring>

#include "target.h"

namespace {
char capture_buf[1 << 16];
size_t capture_len;
int capturing;
int quiet;
}  // namespace

void printstr(const char *text, int len) {
    if (len <= 0) return;
    if (capturing) {
        size_t room = sizeof(capture_buf) - 1 - capture_len;
        size_t n = (size_t)len < room ? (size_t)len : room;
        memcpy(capture_buf + capture_len, text, n);
        capture_len += n;
        capture_buf[capture_len] = 0;
    }
    if (quiet) return;
    while (len > 0) {
        ssize_t w = write(1, text, (size_t)len);
        if (w <= 0) return;
        text += w;
        len -= (int)w;
    }
}

void CONSOLE_CaptureBegin() {
    capture_len = 0;
    capture_buf[0] = 0;
    capturing = 1;
}

const char *CONSOLE_Captured() {
    return capture_buf;
}

void CONSOLE_CaptureEnd() {
    capturing = 0;
}

void CONSOLE_SetQuiet(int q) {
    quiet = q;
}
