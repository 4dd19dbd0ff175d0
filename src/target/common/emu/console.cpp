// Console output. Safe in the clock tick: no heap, no stdio, no locks.
#include <unistd.h>

#include <cstring>

#include "target.h"

namespace {
char capture_buf[1 << 16];
volatile size_t capture_len;
int capturing;
int quiet;
}  // namespace

void printstr(const char *text, int len) {
    if (len <= 0) return;
    if (capturing) {
        // The position is read once, so a tick that prints in between can
        // cost text but never push a write past the buffer.
        size_t at = capture_len;
        size_t room = sizeof(capture_buf) - 1 - at;
        size_t n = (size_t)len < room ? (size_t)len : room;
        memcpy(capture_buf + at, text, n);
        capture_buf[at + n] = 0;
        capture_len = at + n;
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
