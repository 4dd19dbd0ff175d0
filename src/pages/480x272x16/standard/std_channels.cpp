// The per-channel standard pages: reverse, sub-trim, fail-safe and travel
// adjust. Each shows up to ten channel rows with a scroll bar for the rest;
// every edit goes straight into the channel's limits.
#include <cstring>

#include "config/language.h"
#include "pages/480x272x16/mixer_pages.h"
#include "pages/480x272x16/pages.h"

namespace {
// Builds four pages from one row list, with the page kind choosing the callbacks each row gets. A
// row carries its channel index as callback data, and the callbacks use it to read and write
// Model.limits directly, so there is no save step. Scrolling deletes the rows and creates them
// again from a new first channel, while the header, captions and scroll bar stay.
constexpr int ROWS = 10;
// Ten rows have to fit below the header: the per-channel pages use 22 pixel
// rows, the travel page (with its column titles) 20.
constexpr u16 ROW_Y = 56, ROW_STEP = 22, TRAVEL_Y = 72, TRAVEL_STEP = 20;

enum Kind { REVERSE, SUBTRIM, FAILSAFE, TRAVEL };

struct channels_objs {
    // Down and up captions, created for the travel page alone, as is value2, which holds the up
    // selectors beside the down ones in value.
    guiLabel_t downlbl, uplbl;
    guiScrollbar_t scrollbar;
    guiLabel_t name[ROWS];
    guiTextSelect_t value[ROWS];
    guiTextSelect_t value2[ROWS];
} objs;

// Set by init and read again at every scroll, so it has to outlive the call that opened the page.
Kind kind;

// The pointer is really a channel index, so null is valid and means the first channel. There is no
// range check: show_rows hands out only indexes below MIXPAGE_NumChannels().
struct Limit *limit_of(void *data) {
    return &Model.limits[(int)(intptr_t)data];
}

// The result lives in the shared tempstring and lasts only until the next text is formatted there.
const char *number(int v) {
    tfp_snprintf(tempstring, sizeof(tempstring), "%d", v);
    return tempstring;
}

const char *reverse_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    struct Limit *l = limit_of(data);
    // The direction picks the state instead of toggling it, and 0 leaves the flag alone, so the
    // call can also just fetch the text.
    if (dir > 0)
        l->flags |= CH_REVERSE;
    else if (dir < 0)
        l->flags &= (u8)~CH_REVERSE;
    return _tr((l->flags & CH_REVERSE) ? "Reversed" : "Normal");
}

void reverse_press_cb(guiObject_t *obj, void *data) {
    limit_of(data)->flags ^= CH_REVERSE;
    OBJ_SET_DIRTY(obj, 1);
}

const char *subtrim_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    struct Limit *l = limit_of(data);
    const s16 v = l->subtrim = (s16)GUI_TextSelectHelper(l->subtrim, -500, 500, (s8)dir, 1, 5, nullptr);
    // Sub-trim is stored in tenths. The sign is printed separately because -5 / 10 is 0 and would
    // lose it; this way -5 reads "-0.5".
    const int a = v < 0 ? -v : v;
    tfp_snprintf(tempstring, sizeof(tempstring), "%s%d.%d", v < 0 ? "-" : "", a / 10, a % 10);
    return tempstring;
}

const char *failsafe_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    struct Limit *l = limit_of(data);
    // Returning before the helper keeps the stored value untouched while fail-safe is off, so
    // switching it on again brings the old value back.
    if (!(l->flags & CH_FAILSAFE_EN)) return _tr("Off");
    l->failsafe = (s8)GUI_TextSelectHelper(l->failsafe, -125, 125, (s8)dir, 1, 5, nullptr);
    return number(l->failsafe);
}

void failsafe_press_cb(guiObject_t *obj, void *data) {
    limit_of(data)->flags ^= CH_FAILSAFE_EN;
    OBJ_SET_DIRTY(obj, 1);
}

const char *up_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    struct Limit *l = limit_of(data);
    u8 changed = 0;
    // Taken before the edit, since it becomes the down travel when both sides still share one
    // scale: from 100 shared, a step up gives 101 up and 100 down.
    const u8 old = l->servoscale;
    const s32 v = GUI_TextSelectHelper(l->servoscale, 1, 175, (s8)dir, 1, 5, &changed);
    if (changed) {
        // The down side keeps its travel: a shared scale splits into two.
        if (!l->servoscale_neg) l->servoscale_neg = old;
        l->servoscale = (u8)v;
        // The limit never drops below 150 but follows larger travels: 120 gives 150, 160 gives
        // 160.
        l->max = (u8)(v > 150 ? v : 150);
        // This is the channel, not the screen row: scrolled down by 2, channel index 5 sits in
        // slot 3, hence the search by cb_data.
        const int row = (int)(intptr_t)data;
        for (auto &o : objs.value)
            if (o.cb_data == (void *)(intptr_t)row) OBJ_SET_DIRTY(&o.header, 1);
    }
    return number(l->servoscale);
}

const char *down_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    struct Limit *l = limit_of(data);
    // A servoscale_neg of 0 means the down side shares servoscale. Travel is shown negative here
    // but stored as a positive magnitude.
    const s32 shown = -(s32)(l->servoscale_neg ? l->servoscale_neg : l->servoscale);
    u8 changed = 0;
    const s32 v = GUI_TextSelectHelper(shown, -175, -1, (s8)dir, 1, 5, &changed);
    if (changed) {
        const s32 mag = -v;
        // Equal travels fold back into the shared form: with 100 up, setting down to -100 stores
        // 0.
        l->servoscale_neg = mag == l->servoscale ? 0 : (u8)mag;
        l->min = (u8)(mag > 150 ? mag : 150);
    }
    return number(v);
}

void show_rows(int first) {
    // Slots past the last channel stay zeroed, which lets OBJ_IS_USED tell them from live rows.
    // Old rows must be removed from the GUI before this wipes them.
    memset(objs.name, 0, sizeof(objs.name));
    memset(objs.value, 0, sizeof(objs.value));
    memset(objs.value2, 0, sizeof(objs.value2));
    for (int row = 0; row < ROWS && first + row < MIXPAGE_NumChannels(); row++) {
        void *ch = (void *)(intptr_t)(first + row);
        if (kind == TRAVEL) {
            const u16 y = (u16)(TRAVEL_Y + TRAVEL_STEP * row);
            GUI_CreateLabelBox(&objs.name[row], 90, y, 0, 0, &Display.font[DEFAULT_FONT],
                               STDMIX_channelname_cb, nullptr, ch);
            GUI_CreateTextSelect(&objs.value[row], 170, y, TEXTSELECT_96, nullptr, down_cb, ch);
            GUI_CreateTextSelect(&objs.value2[row], 276, y, TEXTSELECT_96, nullptr, up_cb, ch);
            continue;
        }
        const u16 y = (u16)(ROW_Y + ROW_STEP * row);
        GUI_CreateLabelBox(&objs.name[row], 110, y, 0, 0, &Display.font[DEFAULT_FONT], STDMIX_channelname_cb,
                           nullptr, ch);
        switch (kind) {
            case REVERSE:
                GUI_CreateTextSelect(&objs.value[row], 230, y, TEXTSELECT_128, reverse_press_cb, reverse_cb,
                                     ch);
                break;
            case SUBTRIM:
                GUI_CreateTextSelect(&objs.value[row], 230, y, TEXTSELECT_128, nullptr, subtrim_cb, ch);
                break;
            default:
                GUI_CreateTextSelect(&objs.value[row], 230, y, TEXTSELECT_128, failsafe_press_cb, failsafe_cb,
                                     ch);
                break;
        }
    }
}

void rebuild_rows(int first) {
    guiObject_t *sel = GUI_GetSelected();
    int selrow = -1;
    // The selection is remembered by screen row, not by channel, and must be looked up before the
    // rows are removed.
    for (int r = 0; r < ROWS; r++)
        if (sel == &objs.value[r].header || sel == &objs.value2[r].header) selrow = r;
    if (OBJ_IS_USED(&objs.name[0].header)) GUI_RemoveHierObjects(&objs.name[0].header);
    show_rows(first);
    if (selrow >= 0 && OBJ_IS_USED(&objs.value[selrow].header)) GUI_SetSelected(&objs.value[selrow].header);
}

void init(Kind k, enum PageID id, int page) {
    kind = k;
    memset(&objs, 0, sizeof(objs));
    PAGE_SetModal(0);
    PAGE_ShowHeader(PAGE_GetName(id));
    // Last allowed first row: 12 channels give 2, so a page argument of 5 is cut to 2 and the
    // scroll bar gets 3 positions.
    const int max = MIXPAGE_NumChannels() > ROWS ? MIXPAGE_NumChannels() - ROWS : 0;
    const int first = page < 0 ? 0 : page > max ? max : page;
    if (k == TRAVEL) {
        GUI_CreateLabelBox(&objs.downlbl, 170, 52, 96, 16, &Display.font[NARROW_FONT], nullptr, nullptr,
                           _tr("Down"));
        GUI_CreateLabelBox(&objs.uplbl, 276, 52, 96, 16, &Display.font[NARROW_FONT], nullptr, nullptr,
                           _tr("Up"));
    }
    GUI_CreateScrollbar(&objs.scrollbar, 464, 32, 240, (u8)(max + 1), nullptr, STDMIX_ScrollCB,
                        (void *)rebuild_rows);
    GUI_SetScrollbar(&objs.scrollbar, (u8)first);
    show_rows(first);
}
}  // namespace

// In this and the next three functions, page is the index of the first channel to show; init
// clamps it.
void PAGE_ReverseInit(int page) {
    init(REVERSE, PAGEID_REVERSE, page);
}
void PAGE_SubtrimInit(int page) {
    init(SUBTRIM, PAGEID_SUBTRIM, page);
}
void PAGE_FailSafeInit(int page) {
    init(FAILSAFE, PAGEID_FAILSAFE, page);
}
void PAGE_TravelAdjInit(int page) {
    init(TRAVEL, PAGEID_TRAVELADJ, page);
}
