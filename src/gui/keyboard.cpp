// The full-screen on-screen keyboard for names and numbers.
#include <cstdlib>
#include <cstring>

#include "gui/gui.h"
#include "screen/480x272x16/lcd.h"

namespace {
// These codes stand directly in the layout strings beside the printable keys. The space key's code
// is the blank itself, so it can be typed like any other character.
enum KeyCode : u8 {
    KEY_TO_SPECIAL = 1,
    KEY_TO_ALPHA = 2,
    KEY_DONE = 6,
    KEY_DELETE = 8,
    KEY_CAPS = 9,
    KEY_SPACE = 32,
};
constexpr int ROWS = 4;
constexpr int KEY_W = 32;
constexpr int CELL_H = 52;
constexpr int FIRST_ROW_Y = 46;

// The first index is the keyboard type, so the order of the tables must follow KeyboardType. A hex
// escape swallows hex digits that follow it, so a key from 0-9 or A-F cannot come right after one
// in the same literal.
constexpr const char *layouts[3][ROWS] = {
    {"QWERTYUIOP", "ASDFGHJKL", "\x09ZXCVBNM\x08", "\x01 \x06"},
    {"123", "456", "789\x08", "0\x06"},
    {"1234567890", "-/:#()$&@\"", ".,?!'\x08", "\x02 \x06"},
};

// A key with a fixed cell and a label of its own. Its y must match the row it has in the layouts:
// 150 is 46 + 2 * 52 and 202 is 46 + 3 * 52.
struct SpecialKey {
    u8 code;
    u16 x, y, w;
    const char *label;
};
// The two layout switch keys share one place, which works because no layout contains both.
constexpr SpecialKey special_keys[] = {
    {KEY_CAPS, 0, 150, 44, "CAPS"},        {KEY_DELETE, 435, 150, 44, "DEL"},
    {KEY_TO_SPECIAL, 0, 202, 50, ".?123"}, {KEY_TO_ALPHA, 0, 202, 50, "ABC"},
    {KEY_SPACE, 50, 202, 379, " "},        {KEY_DONE, 429, 202, 50, "DONE"},
};

// Null means an ordinary key, which gets a computed cell and its own character as label.
const SpecialKey *special(u8 code) {
    for (const SpecialKey &k : special_keys)
        if (k.code == code) return &k;
    return nullptr;
}

const char *row_keys(const guiKeyboard_t *kb, int row) {
    // The unsigned cast sends negative types to layout 0 as well.
    unsigned t = (unsigned)kb->type < 3 ? (unsigned)kb->type : 0;
    return layouts[t][row];
}
int row_len(const guiKeyboard_t *kb, int row) {
    return (int)strlen(row_keys(kb, row));
}
u8 key_at(const guiKeyboard_t *kb, int row, int col) {
    return (u8)row_keys(kb, row)[col];
}

// Special keys take their fixed cell; the ordinary keys of a row are centred as one block. In the
// third letter row Z to M are columns 1 to 7, so n is 7 and, on a screen 480 wide, Z starts at
// (480 - 7 * 32) / 2 = 128.
guiBox key_cell(const guiKeyboard_t *kb, int row, int col) {
    u8 ch = key_at(kb, row, col);
    if (const SpecialKey *k = special(ch)) return {k->x, k->y, k->w, CELL_H};
    const char *keys = row_keys(kb, row);
    int first = -1, last = -1;
    for (int i = 0; keys[i]; i++) {
        // The ordinary keys of a row must be adjacent: a special key between them would be counted
        // in n and leave a gap.
        if (!special((u8)keys[i])) {
            if (first < 0) first = i;
            last = i;
        }
    }
    int n = last - first + 1;
    return {(u16)((col - first) * KEY_W + (LCD_WIDTH - n * KEY_W) / 2), (u16)(FIRST_ROW_Y + CELL_H * row),
            KEY_W, CELL_H};
}

// The layouts hold capitals only, so without caps a letter is lowered here, both for the key's
// label and for the typed text.
char shown_char(const guiKeyboard_t *kb, u8 ch) {
    if (ch >= 'A' && ch <= 'Z' && !(kb->flags & KB_FLAG_CAPS)) return (char)(ch - 'A' + 'a');
    return (char)ch;
}

void key_colors(u8 ch, u16 *fg, u16 *bg) {
    const disp_keyboard &k = Display.keyboard;
    if (ch == KEY_DONE) {
        *fg = k.fg_key3, *bg = k.bg_key3;
    } else if (ch == KEY_CAPS || ch == KEY_DELETE || ch == KEY_TO_SPECIAL || ch == KEY_TO_ALPHA) {
        *fg = k.fg_key2, *bg = k.bg_key2;
    } else {
        *fg = k.fg_key1, *bg = k.bg_key1;
    }
}

void draw_key(const guiKeyboard_t *kb, int row, int col, u8 pressed) {
    u8 ch = key_at(kb, row, col);
    guiBox cell = key_cell(kb, row, col);
    u16 fg, bg;
    key_colors(ch, &fg, &bg);
    if (pressed) {
        u16 t = fg;
        fg = bg;
        bg = t;
    }
    // The painted key is smaller than its cell, 26x38 for a 32x52 cell, while find_key() tests the
    // whole cell, so a touch in the gap between keys still counts.
    u16 x = (u16)(cell.x + 3), y = (u16)(cell.y + 7), w = (u16)(cell.width - 6), h = (u16)(cell.height - 14);
    LCD_FillRoundRect(x, y, w, h, 3, bg);
    char buf[2] = {shown_char(kb, ch), 0};
    const SpecialKey *k = special(ch);
    const char *label = k ? k->label : buf;
    u16 tw = 0, th = 0;
    LCD_GetStringDimensions((const u8 *)label, &tw, &th);
    LCD_SetFontColor(fg);
    // Signed arithmetic matters: a label larger than its key gives a negative offset, and the text
    // then starts at the key's edge.
    int tx = x + ((int)w - tw) / 2, ty = y + ((int)h - th) / 2;
    LCD_PrintStringXY((unsigned)(tx < x ? x : tx), (unsigned)(ty < y ? y : ty), label);
}

void draw_keys(const guiKeyboard_t *kb) {
    for (int row = 0; row < ROWS; row++)
        for (int col = 0; col < row_len(kb, row); col++)
            draw_key(kb, row, col,
                     (kb->flags & KB_FLAG_HIGHLIGHT) && row == kb->last_row && col == kb->last_col);
}

void draw_text(const guiKeyboard_t *kb) {
    LCD_FillRoundRect(5, 18, 470, 24, 3, 0xFFFF);
    u16 w = 0, h = 0;
    LCD_GetCharDimensions('A', &w, &h);
    LCD_SetFontColor(0x0000);
    int y = 18 + (24 - (int)h) / 2;
    LCD_PrintStringXY(7, (unsigned)(y < 18 ? 18 : y), kb->text ? kb->text : "");
}

// Keyboard drawing happens outside the refresh (at once, on touch and
// buttons), so every entry point selects the keyboard font itself.
struct FontScope {
    // Holds the font that was set before, so the destructor restores it on every way out, early
    // returns included.
    u8 old;
    FontScope() : old(LCD_SetFont(Display.keyboard.font)) {}
    ~FontScope() { LCD_SetFont(old); }
};

void clear_text(guiKeyboard_t *kb) {
    if (kb->text) kb->text[0] = 0;
    draw_text(kb);
}

void kb_update_string(guiKeyboard_t *kb, u8 ch) {
    if (!kb->text) return;
    size_t len = strlen(kb->text);
    if (ch == KEY_DELETE) {
        if (len) kb->text[len - 1] = 0;
    } else if (kb->type == KEYBOARD_NUM) {
        // Number keyboards take digits and delete only; other codes leave the text alone.
        if (ch < '0' || ch > '9') return;
        // Here max_size is the highest value, not a length. The sum is 64 bits wide so that a
        // value near the 32-bit limit can be compared after the multiplication: with a limit of
        // 150, "12" and 5 give 125, but "15" and 1 give 151 and are dropped.
        s64 value = (s64)atoll(kb->text) * 10 + (ch - '0');
        if (value > kb->max_size) return;  // beyond the limit: ignored
        // Writing the number anew also drops a leading zero: "0" followed by 7 becomes "7".
        tfp_sprintf(kb->text, "%d", (int)value);
    } else if ((s32)len >= kb->max_size) {
        MUSIC_Play(MUSIC_MAXLEN);
        return;
    } else {
        // The length is below max_size here, so the terminator lands at index max_size at the
        // latest; the caller's buffer needs max_size + 1 bytes.
        kb->text[len] = shown_char(kb, ch);
        kb->text[len + 1] = 0;
    }
    draw_text(kb);
}

// What a release of the current key does (touch or Enter). Returns 1 when
// the callback ran: the keyboard may be gone then.
u8 activate_key(guiKeyboard_t *kb) {
    u8 ch = key_at(kb, kb->last_row, kb->last_col);
    switch (ch) {
        case KEY_DONE:
            if (kb->CallBack) kb->CallBack(&kb->header, kb->cb_data);
            return 1;
        case KEY_CAPS:
            kb->flags ^= KB_FLAG_CAPS;
            // Caps changes labels but no cells, so the keys can be painted over in place.
            draw_keys(kb);
            return 0;
        case KEY_TO_SPECIAL:
        case KEY_TO_ALPHA:
            kb->type = (kb->type == KEYBOARD_ALPHA) ? KEYBOARD_SPECIAL : KEYBOARD_ALPHA;
            // The new layout's switch key keeps the highlight.
            kb->last_row = ROWS - 1;
            kb->last_col = 0;
            // The code at this position differs between the layouts, so lastchar has to be read
            // again. After a touch it stays 0, as the release left it.
            if (kb->flags & KB_FLAG_HIGHLIGHT) kb->lastchar = key_at(kb, kb->last_row, kb->last_col);
            // The rows of the two layouts differ in length and their cells shift, so the whole
            // keyboard is redrawn, background included.
            OBJ_SET_DIRTY(&kb->header, 1);
            return 0;
        default:
            // After a touch this paints the key as released; with Enter the key keeps its
            // highlight.
            draw_key(kb, kb->last_row, kb->last_col, (kb->flags & KB_FLAG_HIGHLIGHT) ? 1 : 0);
            kb_update_string(kb, ch);
            return 0;
    }
}

// Ends editing from the buttons. cb_data must be null or point to an s32: cancel stores 0, while
// acceptance turns a value at or below the floor into 1 and keeps a larger one.
void finish(guiKeyboard_t *kb, s32 result_floor, u8 cancel) {
    s32 *result = (s32 *)kb->cb_data;
    if (result) {
        if (cancel)
            *result = 0;
        else if (*result <= result_floor)
            *result = 1;
    }
    // This must precede the callback, after which the keyboard may no longer exist.
    BUTTON_UnregisterCallback(&kb->action);
    if (kb->CallBack) kb->CallBack(&kb->header, kb->cb_data);
}

void move_highlight(guiKeyboard_t *kb, u32 button) {
    // The first arrow press after a touch moves nothing; it only brings the highlight back, on the
    // top left key.
    if (!(kb->flags & KB_FLAG_HIGHLIGHT)) {
        // A nonzero lastchar without highlight means a finger still holds that key, so it is
        // painted as released first.
        if (kb->lastchar) draw_key(kb, kb->last_row, kb->last_col, 0);
        kb->flags |= KB_FLAG_HIGHLIGHT;
        kb->last_row = 0;
        kb->last_col = 0;
    } else {
        draw_key(kb, kb->last_row, kb->last_col, 0);
        int row = kb->last_row, col = kb->last_col, len = row_len(kb, row);
        if (button & CHAN_ButtonMask(BUT_RIGHT)) {
            col = (col + 1) % len;
        } else if (button & CHAN_ButtonMask(BUT_LEFT)) {
            // Adding len keeps the operand from going negative: from column 0 of ten keys, (0 + 10
            // - 1) % 10 gives 9.
            col = (col + len - 1) % len;
        } else {
            row = (button & CHAN_ButtonMask(BUT_UP)) ? (row + ROWS - 1) % ROWS : (row + 1) % ROWS;
            // Rows differ in length, so the column is clamped: down from P, column 9, lands on L,
            // column 8.
            if (col >= row_len(kb, row)) col = row_len(kb, row) - 1;
        }
        kb->last_row = (u8)row;
        kb->last_col = (u8)col;
    }
    kb->lastchar = key_at(kb, kb->last_row, kb->last_col);
    draw_key(kb, kb->last_row, kb->last_col, 1);
    MUSIC_Play(MUSIC_KEY_PRESSING);
}

unsigned press_cb(u32 button, unsigned flags, void *data) {
    guiKeyboard_t *kb = (guiKeyboard_t *)data;
    if (flags & BUTTON_RELEASE) return 1;
    // The guard holds only the old font and never reads kb, so it can still run after the callback
    // has disposed of the keyboard.
    FontScope font;
    u8 highlighted = kb->flags & KB_FLAG_HIGHLIGHT;
    u8 on_delete = highlighted && key_at(kb, kb->last_row, kb->last_col) == KEY_DELETE;
    if (button & CHAN_ButtonMask(BUT_EXIT)) {
        if (!(flags & BUTTON_LONGPRESS)) finish(kb, 0, 1);
    } else if (button & CHAN_ButtonMask(BUT_ENTER)) {
        if (flags & BUTTON_LONGPRESS) {
            // Holding Enter acts on the delete key only, where it empties the whole text.
            if (on_delete) clear_text(kb);
        } else if (highlighted) {
            // Done goes through finish() here, so that the result is set and the buttons are
            // released before the callback runs.
            if (key_at(kb, kb->last_row, kb->last_col) == KEY_DONE)
                finish(kb, 0, 0);
            else
                activate_key(kb);
        }
    } else if (button & (CHAN_ButtonMask(BUT_LEFT) | CHAN_ButtonMask(BUT_RIGHT) | CHAN_ButtonMask(BUT_UP) |
                         CHAN_ButtonMask(BUT_DOWN))) {
        move_highlight(kb, button);
    }
    return 1;
}

// Leaves row and col unset when it returns 0, so callers must check the result before using them.
u8 find_key(const guiKeyboard_t *kb, const struct touch *coords, int *row, int *col) {
    for (int r = 0; r < ROWS; r++) {
        for (int c = 0; c < row_len(kb, r); c++) {
            guiBox cell = key_cell(kb, r, c);
            if (coords_in_box(&cell, coords)) {
                *row = r;
                *col = c;
                return 1;
            }
        }
    }
    return 0;
}
}  // namespace

guiObject_t *GUI_CreateKeyboard(guiKeyboard_t *keyboard, enum KeyboardType type, char *text, s32 max_size,
                                kb_cb CallBack, void *cb_data) {
    GUI_ClearRecord(&keyboard->header, sizeof(*keyboard));
    guiObject_t *obj = &keyboard->header;
    obj->box = {0, 0, LCD_WIDTH, LCD_HEIGHT};
    obj->Type = Keyboard;
    obj->flags = OBJ_MODAL;
    connect_object(obj);
    // An unknown type is replaced before key_at() below uses it to pick a layout.
    keyboard->type = (unsigned)type < 3 ? type : KEYBOARD_ALPHA;
    keyboard->text = text;
    // A highest value for KEYBOARD_NUM, a number of characters for the other types.
    keyboard->max_size = max_size;
    keyboard->CallBack = CallBack;
    keyboard->cb_data = cb_data;
    keyboard->flags = KB_FLAG_HIGHLIGHT;
    keyboard->lastchar = key_at(keyboard, 0, 0);
    // The button code now holds pointers into this record, so it must stay in place until finish()
    // or GUI_RemoveKeyboard() unregisters it.
    BUTTON_RegisterCallback(&keyboard->action,
                            CHAN_ButtonMask(BUT_LEFT) | CHAN_ButtonMask(BUT_RIGHT) |
                                CHAN_ButtonMask(BUT_DOWN) | CHAN_ButtonMask(BUT_UP) |
                                CHAN_ButtonMask(BUT_ENTER) | CHAN_ButtonMask(BUT_EXIT),
                            BUTTON_PRESS | BUTTON_LONGPRESS | BUTTON_PRIORITY, press_cb, keyboard);
    return obj;
}

void GUI_RemoveKeyboard(guiObject_t *obj) {
    BUTTON_UnregisterCallback(&((guiKeyboard_t *)obj)->action);
}

void GUI_DrawKeyboard(guiObject_t *obj) {
    guiKeyboard_t *kb = (guiKeyboard_t *)obj;
    FontScope font;
    LCD_FillRect(0, 0, LCD_WIDTH, LCD_HEIGHT, Display.keyboard.fill_color);
    draw_keys(kb);
    draw_text(kb);
}

// A press picks a key and only the release types it. In between, lastchar is nonzero with the
// highlight off, which is how the later events recognise a touch in progress.
u8 GUI_TouchKeyboard(guiObject_t *obj, struct touch *coords, s8 press_type) {
    guiKeyboard_t *kb = (guiKeyboard_t *)obj;
    FontScope font;
    u8 highlighted = kb->flags & KB_FLAG_HIGHLIGHT;
    if (press_type == 0) {
        // Once a key is held, further press events are ignored, so sliding the finger does not
        // change the key. After a miss lastchar is 0, and sliding onto a key still picks it.
        if (!coords || (kb->lastchar && !highlighted)) return 1;
        if (highlighted) draw_key(kb, kb->last_row, kb->last_col, 0);
        kb->flags &= (u8)~KB_FLAG_HIGHLIGHT;
        int row, col;
        if (find_key(kb, coords, &row, &col)) {
            kb->last_row = (u8)row;
            kb->last_col = (u8)col;
            kb->lastchar = key_at(kb, row, col);
            draw_key(kb, row, col, 1);
        } else {
            kb->lastchar = 0;
        }
    } else if (press_type > 0) {
        // The release that follows still runs the delete key, which finds an empty text and
        // removes nothing.
        if (!highlighted && kb->lastchar == KEY_DELETE) clear_text(kb);
    } else if (kb->lastchar && !highlighted) {
        // Cleared before the call, because kb may not be written once the callback has run.
        kb->lastchar = 0;
        activate_key(kb);  // may end editing; the keyboard is not touched after that
    }
    return 1;
}
