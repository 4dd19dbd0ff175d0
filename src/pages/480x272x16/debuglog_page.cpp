// The debug log: a ring of the newest console lines and the page that lists
// them, newest first. Every console character comes through DEBUGLOG_Putc,
// also from the clock tick, so the writer touches nothing but the ring.
#include <cstring>

#include "pages/480x272x16/pages.h"
#include "target.h"

namespace {
constexpr int LOG_SIZE = 200;
constexpr int NUM_LINES = 20;
constexpr int SHOWN_ROWS = 12;

char logstr[LOG_SIZE];
volatile int wptr;
volatile int rptr;
volatile u32 changed;
u8 line_pos[NUM_LINES];

int ring_next(int p) {
    return p + 1 == LOG_SIZE ? 0 : p + 1;
}
int ring_prev(int p) {
    return p == 0 ? LOG_SIZE - 1 : p - 1;
}

void find_line_ends() {
    memset(line_pos, 255, sizeof(line_pos));
    int w = wptr, r = rptr;
    if (w == r) return;
    int n = 0;
    int last = ring_prev(w);
    // The zero byte just written ends the newest line; it starts no line of its own.
    for (int p = last; n < NUM_LINES; p = ring_prev(p)) {
        if (p != last && logstr[p] == 0) line_pos[n++] = (u8)ring_next(p);
        if (p == r) {
            if (n < NUM_LINES && (n == 0 || line_pos[n - 1] != r)) line_pos[n++] = (u8)r;
            break;
        }
    }
}

const char *row_text_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    int row = (int)(intptr_t)data;
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%d:", row);
    int pos = (int)strlen(tempstring);
    if (row < NUM_LINES && line_pos[row] != 255) {
        int p = line_pos[row];
        while (p != wptr && logstr[p] != 0 && pos < TEMPSTRING_SIZE - 1) {
            tempstring[pos++] = logstr[p];
            p = ring_next(p);
        }
        tempstring[pos] = 0;
    } else {
        tempstring[0] = 0;
    }
    return tempstring;
}

int row_cb(int absrow, int relrow, int y, void *data) {
    (void)data;
    if (relrow >= SHOWN_ROWS) return 0;
    // Log lines read from the left, like the console they come from.
    struct LabelDesc desc = Display.font[DEFAULT_FONT];
    desc.style = LABEL_LEFT;
    // The last row would reach past the bottom of the screen; drawing there
    // prints a warning, which would land in this very log and redraw it for ever.
    u16 h = (u16)(y + 16 > LCD_HEIGHT ? LCD_HEIGHT - y : 16);
    GUI_CreateLabelBox(&gui_objs.u.debuglog.line[relrow], 5, (u16)y, 459, h, &desc, row_text_cb, nullptr,
                       (const void *)(intptr_t)absrow);
    return 0;
}
}  // namespace

void DEBUGLOG_Putc(char c) {
    int next = ring_next(wptr);
    if (next == rptr) {
        // Full: drop the oldest line. A line longer than the ring loses only its oldest byte.
        int p = rptr;
        while (p != wptr && logstr[p] != 0) p = ring_next(p);
        rptr = p == wptr ? ring_next(rptr) : ring_next(p);
    }
    logstr[wptr] = c == '\n' ? 0 : c;
    wptr = next;
    changed = 1;
}

void DEBUGLOG_AddStr(const char *str) {
    if (!str) return;
    while (*str) DEBUGLOG_Putc(*str++);
    DEBUGLOG_Putc(0);
}

void DEBUGLOG_Reset() {
    wptr = 0;
    rptr = 0;
    changed = 1;
    memset(logstr, 0, sizeof(logstr));
}

const char *DEBUGLOG_Line(int n, char *buf, int len) {
    find_line_ends();
    if (n < 0 || n >= NUM_LINES || line_pos[n] == 255 || len <= 0) return nullptr;
    int p = line_pos[n], i = 0;
    while (p != wptr && logstr[p] != 0 && i < len - 1) {
        buf[i++] = logstr[p];
        p = ring_next(p);
    }
    buf[i] = 0;
    return buf;
}

void PAGE_DebuglogInit(int page) {
    (void)page;
    PAGE_ShowHeader(_tr("Debuglog"));
    find_line_ends();
    changed = 0;
    GUI_CreateScrollable(&gui_objs.u.debuglog.scrollable, 0, 40, 480, 232, 20, NUM_LINES, row_cb, nullptr,
                         nullptr, nullptr);
}

void PAGE_DebuglogEvent() {
    if (!changed) return;
    changed = 0;
    find_line_ends();
    for (int i = 0; i < SHOWN_ROWS; i++)
        if (OBJ_IS_USED(&gui_objs.u.debuglog.line[i].header))
            _GUI_Redraw(&gui_objs.u.debuglog.line[i].header);
}
