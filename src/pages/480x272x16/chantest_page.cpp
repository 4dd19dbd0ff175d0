// The channel, input and button monitors: one page family that shows live
// values as bars (channels, inputs) or as indicators (buttons). The button
// monitor can lock every button so that they can be tried without acting.
#include <cstring>

#include "buttons.h"
#include "config/language.h"
#include "inputs.h"
#include "mixer.h"
#include "pages/480x272x16/pages.h"
#include "screen/480x272x16/lcd.h"
#include "target.h"

namespace {
constexpr int MAX_SHOWN = 30;  // bars that fit on one screen
constexpr int ROW_BARS = 14;   // bars per list row when there are more than MAX_SHOWN
constexpr int BAR_STEP = 32;
constexpr int LIST_Y = 32;
constexpr int LIST_H = 240;
constexpr int TALL_BAR = 187;
constexpr int SHORT_BAR = 86;

struct chantest_page *const cp = &pagemem.u.chantest_page;
struct chantest_obj *const objs = &gui_objs.u.chantest;

// The list row shown (a row holds up to 28 bars when there are too many for one screen).
int cur_row;

// Source index (source number - 1) of bar n of the whole list, or -1.
int get_channel_idx(int n) {
    if (cp->type == MONITOR_MIXEROUTPUT) {
        for (int ch = 0; ch < NUM_CHANNELS; ch++) {
            if (Model.templates[ch] == MIXERTEMPLATE_NONE) continue;
            if (n-- == 0) return (int)SRC_FIRST_CHANNEL - 1 + ch;
        }
        return -1;
    }
    if (Model.num_ppmin >= 192) {
        int ppm = Model.num_ppmin & 0x3F;
        if (ppm > NUM_PPM_INPUTS) ppm = NUM_PPM_INPUTS;
        if (n < ppm) return (int)SRC_FIRST_PPM - 1 + n;
        n -= ppm;
    }
    for (int src = 1; src <= NUM_TX_INPUTS; src++) {
        if (Transmitter.ignore_src & (1u << src)) continue;
        if (n-- == 0) return src - 1;
    }
    return -1;
}

int num_disp_bars() {
    int n = 0;
    while (get_channel_idx(n) >= 0) n++;
    return n;
}

s16 bar_value(int idx) {
    unsigned src = (unsigned)idx + 1;
    s32 v;
    if (src >= SRC_FIRST_CHANNEL && src < SRC_FIRST_VIRT)
        v = Channels[src - SRC_FIRST_CHANNEL];
    else
        v = MIXER_GetInputs()[src];
    return (s16)(v / CHAN_MULTIPLIER);
}

int first_bar() {
    return cp->num_bars > MAX_SHOWN ? cur_row * ROW_BARS : 0;
}

s32 bar_cb(void *data) {
    return cp->pctvalue[(intptr_t)data];
}

const char *value_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%d", cp->pctvalue[(intptr_t)data]);
    return tempstring;
}

const char *name_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    int shown = (int)(intptr_t)data;
    int idx = get_channel_idx(first_bar() + shown);
    unsigned src = (unsigned)idx + 1;
    if (cp->type == MONITOR_MIXEROUTPUT) {
        if (src < SRC_FIRST_VIRT) {
            tfp_snprintf(tempstring, TEMPSTRING_SIZE, "\n%d", (int)(src - SRC_FIRST_CHANNEL + 1));
        } else {
            int v = (int)(src - SRC_FIRST_VIRT);
            if (Model.virtname[v][0])
                tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%s", Model.virtname[v]);
            else
                tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%s%d", _tr("Virt"), v + 1);
        }
        return tempstring;
    }
    // Input names stay in English: they are short codes, and neighbours
    // alternate between the two lines so that they do not overlap.
    char name[SOURCE_NAME_SIZE];
    u16 saved = LANGUAGE_Suspend();
    INPUT_SourceName(name, src);
    LANGUAGE_Resume(saved);
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%s%s", (shown & 1) ? "\n" : "", name);
    return tempstring;
}

// Bars of one line, centred; `extra` leaves room for the scroll bar.
void place_line(int first, int count, int height, int lower, int extra) {
    int x0 = (502 - (count + extra) * BAR_STEP) / 2;
    // Names take two lines (neighbours alternate between them) in a 19-pixel
    // box and values one line in 10 pixels: only the smallest face fits both.
    // A name may be wider than its bar's cell, so its box spans the cells on
    // either side (whose names are on the other line), kept a pixel inside
    // the screen; the lower line ends above the bottom edge.
    const struct LabelDesc *names = &Display.font[MICRO_FONT];
    constexpr int NAME_W = 2 * BAR_STEP - 4;
    for (int i = 0; i < count; i++) {
        int n = first + i;
        u16 x = (u16)(x0 + BAR_STEP * i);
        int name_x = x + 5 - NAME_W / 2;
        if (name_x < 1) name_x = 1;
        if (name_x + NAME_W > LCD_WIDTH - 1) name_x = LCD_WIDTH - 1 - NAME_W;
        u16 name_y = (u16)(lower ? 239 - height : LIST_Y);
        u16 bar_y = (u16)(lower ? 259 - height : 52);
        u16 value_y = (u16)(lower ? 259 : height + 53);
        // An input name on the upper line sits in the top of the box, so a
        // pixel row or two stays clear above its neighbours on the lower line.
        const bool upper = cp->type != MONITOR_MIXEROUTPUT && (n & 1) == 0;
        GUI_CreateLabelBox(&objs->chan[n], (u16)name_x, name_y, NAME_W, upper ? 13 : 19, names, name_cb,
                           nullptr, (const void *)(intptr_t)n);
        GUI_CreateBarGraph(&objs->bar[n], x, bar_y, 10, (u16)height, -100, 100, BAR_VERTICAL, bar_cb,
                           (void *)(intptr_t)n);
        GUI_CreateLabelBox(&objs->value[n], (u16)(x - 11), value_y, 32, 10, names, value_cb, nullptr,
                           (const void *)(intptr_t)n);
    }
}

int show_bar_row(int absrow, int relrow, int y, void *data) {
    (void)relrow;
    (void)y;
    (void)data;
    cur_row = absrow;
    int many = cp->num_bars > MAX_SHOWN;
    int first = first_bar();
    int end = cp->num_bars - first;
    if (many && end > 2 * ROW_BARS) end = 2 * ROW_BARS;
    for (int i = 0; i < end; i++) cp->pctvalue[i] = bar_value(get_channel_idx(first + i));
    int extra = (many && cp->num_bars / ROW_BARS + 1 > 2) ? 1 : 0;
    if (end > (many ? ROW_BARS : 15)) {
        int upper = (end + 1) / 2;
        place_line(0, upper, SHORT_BAR, 0, extra);
        place_line(upper, end - upper, SHORT_BAR, 1, extra);
    } else {
        place_line(0, end, TALL_BAR, 0, extra);
    }
    if (end == 0)  // a list row must own an object
        GUI_CreateLabelBox(&objs->chan[0], 0, LIST_Y, 0, 0, &Display.font[TINY_FONT], nullptr, nullptr, "");
    return 0;
}

void show_bar_page(enum monitor_type type) {
    cp->type = type;
    cp->num_bars = (u8)num_disp_bars();
    cur_row = 0;
    int rows = cp->num_bars > MAX_SHOWN ? cp->num_bars / ROW_BARS + 1 : 1;
    GUI_CreateScrollable(&objs->scrollable, 0, LIST_Y, 480, LIST_H, LIST_H, (u8)rows, show_bar_row, nullptr,
                         nullptr, nullptr);
    // A list that fits on one screen has nothing to scroll: it takes no
    // selection, so Left and Right stay free for the quick-page ring.
    if (rows == 1) GUI_SetSelectable(&objs->scrollable.header, 0);
}

// ---------------------------------------------------------------- button monitor
struct ButtonPlace {
    u8 button;
    s16 px, py;
};
constexpr ButtonPlace button_places[] = {
    {BUT_TRIM_LV_NEG, 51, 120},   {BUT_TRIM_LV_POS, 51, 105},   {BUT_TRIM_RV_NEG, -229, 120},
    {BUT_TRIM_RV_POS, -229, 105}, {BUT_TRIM_LH_NEG, -106, 135}, {BUT_TRIM_LH_POS, 21, 135},
    {BUT_TRIM_RH_NEG, -259, 135}, {BUT_TRIM_RH_POS, 174, 135},  {BUT_TRIM_L_NEG, 30, 71},
    {BUT_TRIM_L_POS, 30, 56},     {BUT_TRIM_R_NEG, -250, 71},   {BUT_TRIM_R_POS, -250, 56},
    {BUT_LEFT, 185, 220},         {BUT_RIGHT, 185, 200},        {BUT_DOWN, -95, 220},
    {BUT_UP, -95, 200},           {BUT_ENTER, 185, 180},        {BUT_EXIT, -95, 180},
};
static_assert(ARRAY_COUNT(button_places) == BUT_LAST - 1);

const char *lock_str_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    (void)data;
    return cp->is_locked == 1 || cp->is_locked == 2 ? _tr("Touch to Unlock") : _tr("Touch to Lock");
}

const char *button_name_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    return INPUT_ButtonName((unsigned)(intptr_t)data);
}

unsigned swallow_buttons_cb(u32 buttons, unsigned flags, void *data) {
    (void)buttons;
    (void)flags;
    (void)data;
    return 1;
}

void show_button_page() {
    cp->type = MONITOR_BUTTONTEST;
    cp->is_locked = 3;
    GUI_CreateLabelBox(&objs->lock, 80, 34, 320, 20, &Display.font[DEFAULT_FONT], lock_str_cb, nullptr,
                       nullptr);
    // The condensed face keeps names like TRIMLV+ inside their 48-pixel box,
    // clear of the indicator beside them; where one of the trim names needs
    // a narrower face, all trim names take it, so the group reads evenly.
    struct LabelDesc left = Display.font[NARROW_FONT];
    struct LabelDesc trim_face = left;
    for (const ButtonPlace &b : button_places) {
        if (b.button > BUT_TRIM_R_POS) continue;
        u16 w = 0, h = 0;
        const u8 old = LCD_SetFont(trim_face.font);
        GUI_SetFittingFont(INPUT_ButtonName(b.button), trim_face.font, 47, &w, &h);
        trim_face.font = LCD_SetFont(old);
    }
    struct LabelDesc right = left;
    right.style = LABEL_RIGHT;
    struct LabelDesc trim_left = left, trim_right = right;
    trim_left.font = trim_right.font = trim_face.font;
    int n = 0;
    for (const ButtonPlace &b : button_places) {
        if (Transmitter.ignore_buttons & (1u << b.button)) continue;
        const bool trim = b.button <= BUT_TRIM_R_POS;
        int px = b.px, py = b.py;
        u16 ix = (u16)(px <= 0 ? 60 - px : px + 130);
        u16 nx = (u16)((px < 0 ? -px : px) + 80);
        // Each indicator fills its 16-pixel cell less a pixel all round, so the
        // indicators of buttons placed in neighbouring cells stay apart.
        GUI_CreateLabelBox(&objs->value[n], (u16)(ix + 1), (u16)(py + 17), 14, 14,
                           &Display.font[SMALLBOX_FONT], nullptr, nullptr, "");
        const struct LabelDesc *face =
            trim ? (px <= 0 ? &trim_left : &trim_right) : (px <= 0 ? &left : &right);
        GUI_CreateLabelBox(&objs->chan[n], nx, (u16)(py + 16), 48, 16, face, button_name_cb, nullptr,
                           (const void *)(intptr_t)b.button);
        n++;
    }
    cp->num_bars = (u8)n;
}

void update_buttons() {
    u32 held = ScanButtons();
    int n = 0;
    for (const ButtonPlace &b : button_places) {
        if (Transmitter.ignore_buttons & (1u << b.button)) continue;
        int font = (held & CHAN_ButtonMask(b.button)) ? SMALLBOXNEG_FONT : SMALLBOX_FONT;
        GUI_SetLabelDesc(&objs->value[n], &Display.font[font]);
        n++;
    }
    // Lock steps: 0 idle unlocked, 1 locked with the pen still down, 2 locked,
    // 3 unlocked with the pen still down; a touch moves 0 -> 1 and 2 -> 3.
    int touched = SPITouch_IRQ();
    switch (cp->is_locked) {
        case 0:
            if (touched) {
                BUTTON_RegisterCallback(&cp->action, 0xFFFFFFFFu,
                                        BUTTON_PRESS | BUTTON_RELEASE | BUTTON_LONGPRESS | BUTTON_PRIORITY,
                                        swallow_buttons_cb, nullptr);
                cp->is_locked = 1;
                _GUI_Redraw(&objs->lock.header);
            }
            break;
        case 1:
            if (!touched) cp->is_locked = 2;
            break;
        case 2:
            if (touched) {
                BUTTON_UnregisterCallback(&cp->action);
                cp->is_locked = 3;
                _GUI_Redraw(&objs->lock.header);
            }
            break;
        default:
            if (!touched) cp->is_locked = 0;
            break;
    }
}

void monitor_init(enum PageID id, enum monitor_type type) {
    PAGE_SetModal(0);
    PAGE_RemoveAllObjects();
    memset(cp, 0, sizeof(*cp));
    PAGE_ShowHeader(PAGE_GetName(id));
    if (type == MONITOR_BUTTONTEST)
        show_button_page();
    else
        show_bar_page(type);
}
}  // namespace

void PAGE_ChantestInit(int page) {
    (void)page;
    monitor_init(PAGEID_CHANMON, MONITOR_MIXEROUTPUT);
}

void PAGE_InputtestInit(int page) {
    (void)page;
    monitor_init(PAGEID_INPUTMON, MONITOR_RAWINPUT);
}

void PAGE_ButtontestInit(int page) {
    (void)page;
    monitor_init(PAGEID_BTNMON, MONITOR_BUTTONTEST);
}

void PAGE_ChantestEvent() {
    if (cp->type == MONITOR_BUTTONTEST) {
        update_buttons();
        return;
    }
    int first = first_bar();
    int shown = cp->num_bars - first;
    int most = cp->num_bars > MAX_SHOWN ? 2 * ROW_BARS : MAX_SHOWN;
    if (shown > most) shown = most;
    for (int i = 0; i < shown; i++) {
        s16 v = bar_value(get_channel_idx(first + i));
        if (v == cp->pctvalue[i]) continue;
        cp->pctvalue[i] = v;
        _GUI_Redraw(&objs->bar[i].header);
        _GUI_Redraw(&objs->value[i].header);
    }
}

void PAGE_ChantestExit() {
    BUTTON_UnregisterCallback(&cp->action);
}
