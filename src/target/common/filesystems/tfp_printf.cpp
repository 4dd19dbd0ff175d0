// The firmware's own formatted print: a small subset of printf that needs no
// heap and is safe to call from the clock tick.
#include <cstring>

#include "target.h"

namespace {

struct BufOut {
    char *s;
    int size;  // < 0: no limit
    int count;
};

void put_buf(void *p, char c) {
    BufOut *b = static_cast<BufOut *>(p);
    if (b->size >= 0 && b->count >= b->size - 1) return;
    b->s[b->count++] = c;
    b->s[b->count] = 0;
}

// Console text is collected on the stack and written in chunks, not one
// write per character; the debug log still sees every character.
struct ConsoleOut {
    char buf[128];
    int len;
};

void flush_console(ConsoleOut *o) {
    if (o->len) printstr(o->buf, o->len);
    o->len = 0;
}

void put_console(void *p, char c) {
    ConsoleOut *o = static_cast<ConsoleOut *>(p);
    if (o->len == (int)sizeof(o->buf)) {
        // A chunk never ends inside a character or between the CR and LF of
        // a line end, so the console sees each whole (it escapes the C1
        // controls and a byte of 80..9F that starts no character, and a CR
        // alone).
        int carry = o->buf[o->len - 1] == '\r' ? 1 : 0;
        for (int k = 1; !carry && k <= 3; k++) {
            const unsigned char b = (unsigned char)o->buf[o->len - k];
            if ((b & 0xC0) == 0x80) continue;  // a continuation byte: look further back
            const int need = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
            if (need > k) carry = k;
            break;
        }
        char kept[3];
        memcpy(kept, o->buf + o->len - carry, (size_t)carry);
        o->len -= carry;
        flush_console(o);
        memcpy(o->buf, kept, (size_t)carry);
        o->len = carry;
    }
    o->buf[o->len++] = c;
    DEBUGLOG_Putc(c);
}

void put_file(void *p, char c) {
    fputc(c, static_cast<FILE *>(p));
}

// Wider fields than this are treated as this wide, so a runaway width in a
// format cannot overflow the count.
constexpr int MAX_WIDTH = 1000;

// Digits of v in the given base, most significant first; returns the count.
int to_digits(u32 v, unsigned base, bool upper, char *out) {
    char tmp[12];
    int n = 0;
    do {
        unsigned d = v % base;
        tmp[n++] = (char)(d < 10 ? '0' + d : (upper ? 'A' : 'a') + d - 10);
        v /= base;
    } while (v);
    for (int i = 0; i < n; i++) out[i] = tmp[n - 1 - i];
    return n;
}

void emit_padded(void *putp, void (*putf)(void *, char), const char *s, int len, int width, char pad) {
    for (int i = len; i < width; i++) putf(putp, pad);
    for (int i = 0; i < len; i++) putf(putp, s[i]);
}

}  // namespace

void tfp_format(void *putp, void (*putf)(void *, char), const char *fmt, va_list va) {
    if (!fmt) return;
    char ch;
    while ((ch = *fmt++)) {
        if (ch != '%') {
            putf(putp, ch);
            continue;
        }
        char pad = ' ';
        int width = 0;
        ch = *fmt++;
        if (ch == '0') {
            pad = '0';
            ch = *fmt++;
        }
        while (ch >= '0' && ch <= '9') {
            width = width * 10 + (ch - '0');
            if (width > MAX_WIDTH) width = MAX_WIDTH;
            ch = *fmt++;
        }
        if (ch == 'l') ch = *fmt++;
        char buf[14];
        int n;
        switch (ch) {
            case 0:
                return;
            case 'd': {
                s32 v = va_arg(va, int);
                n = 0;
                if (v < 0) buf[n++] = '-';
                n += to_digits(v < 0 ? 0u - (u32)v : (u32)v, 10, false, buf + n);
                // Padding goes in front of the sign: -42 in %05d is 00-42.
                emit_padded(putp, putf, buf, n, width, pad);
                break;
            }
            case 'u':
                n = to_digits(va_arg(va, unsigned int), 10, false, buf);
                emit_padded(putp, putf, buf, n, width, pad);
                break;
            case 'x':
            case 'X':
                n = to_digits(va_arg(va, unsigned int), 16, ch == 'X', buf);
                emit_padded(putp, putf, buf, n, width, pad);
                break;
            case 'c':
                buf[0] = (char)va_arg(va, int);
                emit_padded(putp, putf, buf, 1, width, pad);
                break;
            case 's': {
                const char *s = va_arg(va, const char *);
                if (!s) s = "";
                emit_padded(putp, putf, s, (int)strlen(s), width, ' ');
                break;
            }
            case '%':
                putf(putp, '%');
                break;
            default:
                break;
        }
    }
}

void tfp_printf(const char *fmt, ...) {
    va_list va;
    va_start(va, fmt);
    ConsoleOut out;
    out.len = 0;
    tfp_format(&out, put_console, fmt, va);
    va_end(va);
    flush_console(&out);
}

void tfp_sprintf(char *s, const char *fmt, ...) {
    if (!s) return;
    BufOut b{s, -1, 0};
    s[0] = 0;
    va_list va;
    va_start(va, fmt);
    tfp_format(&b, put_buf, fmt, va);
    va_end(va);
}

void tfp_snprintf(char *s, int size, const char *fmt, ...) {
    if (!s || size <= 0) return;
    BufOut b{s, size, 0};
    s[0] = 0;
    va_list va;
    va_start(va, fmt);
    tfp_format(&b, put_buf, fmt, va);
    va_end(va);
}

void tfp_fprintf(FILE *fh, const char *fmt, ...) {
    if (!fh) return;
    va_list va;
    va_start(va, fmt);
    tfp_format(fh, put_file, fmt, va);
    va_end(va);
}
