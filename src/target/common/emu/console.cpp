// Console output. Safe in the clock tick: no heap, no stdio, no locks.
//
// Text from files and scripts reaches the console in many lines (a skipped
// configuration line, a bad script word); a damaged file can hold terminal
// escape sequences. So the console itself never passes a control character
// on: each is written as \xHH; only new-line (also as CR LF, which some
// firmware lines end with) and tab stay as they are.
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "target.h"

namespace {
char capture_buf[1 << 16];
volatile size_t capture_len;
int capturing;
int quiet;

// C0 controls and DEL; new-line, tab and the CR of a CR LF are layout, not
// commands.
bool is_control(const char *s, size_t left) {
    unsigned char c = (unsigned char)s[0];
    if (c == '\r') return left < 2 || s[1] != '\n';
    return (c < 0x20 && c != '\n' && c != '\t') || c == 0x7F;
}

// The C1 controls (U+0080 to U+009F) in UTF-8: C2 80 .. C2 9F. A terminal
// reads U+009B as the start of an escape sequence.
bool is_c1(const char *s, size_t left) {
    return left >= 2 && (unsigned char)s[0] == 0xC2 && (unsigned char)s[1] >= 0x80 &&
           (unsigned char)s[1] <= 0x9F;
}

// Bytes of the valid UTF-8 sequence of two to four bytes at s, or 0. Its
// continuation bytes may lie in 80..9F and are no controls there.
size_t utf8_sequence(const char *s, size_t left) {
    const unsigned char c = (unsigned char)s[0];
    const size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (!n || left < n) return 0;
    for (size_t k = 1; k < n; k++)
        if (((unsigned char)s[k] & 0xC0) != 0x80) return 0;
    return n;
}

void put_hex(char *out, unsigned char c) {
    static const char digits[] = "0123456789ABCDEF";
    out[0] = '\\';
    out[1] = 'x';
    out[2] = digits[c >> 4];
    out[3] = digits[c & 15];
}

void write_fd(int fd, const char *text, size_t len) {
    while (len > 0) {
        ssize_t w = write(fd, text, len);
        if (w <= 0) return;
        text += w;
        len -= (size_t)w;
    }
}

void capture(const char *text, size_t len) {
    // The position is read once, so a tick that prints in between can cost
    // text but never push a write past the buffer.
    size_t at = capture_len;
    size_t room = sizeof(capture_buf) - 1 - at;
    size_t n = len < room ? len : room;
    memcpy(capture_buf + at, text, n);
    capture_buf[at + n] = 0;
    capture_len = at + n;
}

// Writes text to fd (and to the capture when `captured`), escaped, through
// a small stack buffer.
void emit(int fd, const char *text, size_t len, bool captured) {
    char out[256];
    size_t n = 0;
    for (size_t i = 0; i < len; i++) {
        if (n + 8 > sizeof(out)) {
            if (captured && capturing) capture(out, n);
            if (!quiet || fd != 1) write_fd(fd, out, n);
            n = 0;
        }
        const size_t seq = utf8_sequence(text + i, len - i);
        if (seq && !is_c1(text + i, len - i)) {
            memcpy(out + n, text + i, seq);
            n += seq;
            i += seq - 1;
            continue;
        }
        n += CONSOLE_Escape(text + i, len - i, out + n);
        if (is_c1(text + i, len - i)) i++;
    }
    if (captured && capturing) capture(out, n);
    if (!quiet || fd != 1) write_fd(fd, out, n);
}
}  // namespace

size_t CONSOLE_Escape(const char *s, size_t left, char *out) {
    if (is_c1(s, left)) {
        put_hex(out, (unsigned char)s[0]);
        put_hex(out + 4, (unsigned char)s[1]);
        return 8;
    }
    // A byte of 80..9F that starts no character is a C1 control to a
    // terminal in an 8-bit mode (9B opens an escape sequence there).
    const unsigned char c = (unsigned char)s[0];
    if (is_control(s, left) || (c >= 0x80 && c <= 0x9F)) {
        put_hex(out, c);
        return 4;
    }
    out[0] = s[0];
    return 1;
}

void printstr(const char *text, int len) {
    if (len <= 0) return;
    emit(1, text, (size_t)len, true);
}

void CONSOLE_Error(const char *fmt, ...) {
    char line[1024];
    va_list va;
    va_start(va, fmt);
    int n = vsnprintf(line, sizeof(line), fmt, va);
    va_end(va);
    if (n < 0) return;
    size_t len = (size_t)n < sizeof(line) ? (size_t)n : sizeof(line) - 1;
    emit(2, line, len, false);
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
