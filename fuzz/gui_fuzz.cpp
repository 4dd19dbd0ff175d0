// Drives a page of every widget kind with arbitrary touches, button events,
// time, removals, hiding, re-creation, dialogs and the keyboard, with
// callbacks that change the page while they run. Any crash, endless walk or
// sanitizer report is a fault in the toolkit's bookkeeping.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "buttons.h"
#include "config/display.h"
#include "gui/gui.h"
#include "screen/480x272x16/lcd.h"

namespace {

// The page owns the storage of its widgets and the toolkit lists them through their headers, so
// one object can be removed, hidden or created again in place.
struct Page {
    guiLabel_t title, press_label, rows[6];
    guiButton_t change_page, plain;
    guiTextSelect_t select, rows_select[6];
    guiImage_t image;
    guiRect_t rect;
    guiBarGraph_t bar, trim;
    guiXYGraph_t graph;
    guiScrollable_t list;
    guiDialog_t dialog;
    guiKeyboard_t keyboard;
    char text[24];
    s32 value, kb_result;
    s16 curve[5];
    u8 rebuild_pending;
} page;

void build();

void on_page_change(guiObject_t *, const void *) {
    // A page change from inside a callback: every object goes, a new page comes.
    build();
}
// Hides the object whose own callback is running, so the toolkit must cope with a target that
// vanishes during the event.
void on_label(guiObject_t *obj, s8 press_type, const void *) {
    if (press_type == 1) GUI_SetHidden(obj, 1);
}
// One static buffer serves every selector, so the returned text holds only until the next call.
const char *select_text(guiObject_t *, int dir, void *data) {
    static char buf[16];
    s32 *v = (s32 *)data;
    *v = GUI_TextSelectHelper(*v, -100, 100, (s8)dir, 1, 10, nullptr);
    tfp_snprintf(buf, sizeof(buf), "%d", (int)*v);
    return buf;
}
void on_select(guiObject_t *, void *) {
    page.value = 0;
}
// The string is static so that the pointer stays valid after the return; its 3000 letters are far
// wider than the screen.
const char *long_text(guiObject_t *, const void *) {
    static std::string s(3000, 'M');
    return s.c_str();
}
s32 bar_value(void *) {
    return page.value * 100;
}
// Interpolates between five points spaced 50 apart from -100 to 100. For x = 30 the segment is 130
// / 50 = 2, which starts at 0, so the result is curve[2] plus 30/50 of the step to curve[3]. The
// clamp to 3 keeps seg + 1 inside the array, and x = 100 still yields curve[4].
s32 curve_at(s32 x, void *) {
    int seg = (x + 100) / 50;
    if (seg < 0) seg = 0;
    if (seg > 3) seg = 3;
    return page.curve[seg] + (page.curve[seg + 1] - page.curve[seg]) * (x - (seg * 50 - 100)) / 50;
}
u8 curve_point(s16 *x, s16 *y, u8 pos, void *) {
    if (pos >= 5) return 0;
    *x = (s16)(pos * 50 - 100);
    *y = page.curve[pos];
    return 1;
}
// Adding 125, not 100, picks the nearest point: x = -30 gives 95 / 50 = 1, the point at -50.
u8 curve_touch(s16 x, s16 y, void *) {
    int p = (x + 125) / 50;
    if (p < 0 || p > 4) return 0;
    page.curve[p] = y;
    return 1;
}
// Only six rows have storage, so later ones create nothing. The 2 returned matches the label and
// the selector, which list_obj gives out as columns 0 and 1.
int list_row(int absrow, int relrow, int y, void *) {
    if (relrow >= 6) return 0;
    LabelDesc d = Display.font[DEFAULT_FONT];
    d.style = LABEL_LISTBOX;
    GUI_CreateLabelBox(&page.rows[relrow], 200, (u16)y, 80, 20, &d, nullptr, on_label, nullptr);
    GUI_CreateTextSelect(&page.rows_select[relrow], 290, (u16)(y + 2), TEXTSELECT_96, nullptr, select_text,
                         &page.value);
    (void)absrow;
    return 2;
}
guiObject_t *list_obj(int relrow, int col, void *) {
    if (relrow < 0 || relrow >= 6) return nullptr;
    return col == 0 ? &page.rows[relrow].header : &page.rows_select[relrow].header;
}
void on_dialog(u8, void *) {}
void on_keyboard(guiObject_t *obj, void *) {
    GUI_RemoveObj(obj);
}

// Empties the list before creating, because the same storage is used again. The dialog and the
// keyboard are left out; the input steps open them on demand.
void build() {
    GUI_RemoveAllObjects();
    const LabelDesc &title = Display.font[TITLE_FONT];
    GUI_CreateLabelBox(&page.title, 4, 4, 0, 0, &title, long_text, nullptr, nullptr);
    GUI_CreateLabelBox(&page.press_label, 4, 30, 90, 20, &Display.font[NORMALBOX_FONT], nullptr, on_label,
                       "x");
    GUI_CreateButton(&page.change_page, 4, 56, BUTTON_96, long_text, 0, on_page_change, nullptr);
    GUI_CreateButton(&page.plain, 420, 250, BUTTON_96, nullptr, 0, nullptr, nullptr);
    GUI_CreateTextSelect(&page.select, 4, 84, TEXTSELECT_128, on_select, select_text, &page.value);
    GUI_CreateImageOffset(&page.image, 450, 4, 32, 31, 0, 0, "media/toggle1.bmp", on_label, nullptr);
    static const LabelDesc frame = {0, LABEL_TRANSPARENT, 0, 0x1234, 0x4321};
    GUI_CreateRect(&page.rect, 140, 30, 50, 50, &frame);
    GUI_CreateBarGraph(&page.bar, 4, 110, 120, 10, -10000, 10000, BAR_HORIZONTAL, bar_value, nullptr);
    GUI_CreateBarGraph(&page.trim, 130, 110, 10, 150, -10000, 10000, TRIM_VERTICAL, bar_value, nullptr);
    GUI_CreateXYGraph(&page.graph, 4, 130, 120, 120, -100, -100, 100, 100, 25, 25, curve_at, curve_point,
                      curve_touch, nullptr);
    GUI_CreateScrollable(&page.list, 200, 40, 280, 200, 24, 20, list_row, list_obj, nullptr, nullptr);
}

// Maps a byte to one of 16 objects: k = 27 gives entry 11, which is rows[27 % 6], or rows[3]. The
// object may not be on the list at that moment, as with a dialog that was not opened.
guiObject_t *object(u8 k) {
    guiObject_t *all[] = {
        &page.title.header,         &page.press_label.header, &page.change_page.header,
        &page.plain.header,         &page.select.header,      &page.image.header,
        &page.rect.header,          &page.bar.header,         &page.trim.header,
        &page.graph.header,         &page.list.header,        &page.rows[k % 6].header,
        &page.dialog.header,        &page.keyboard.header,    &page.rows_select[k % 6].header,
        &page.list.scrollbar.header};
    return all[k % (sizeof(all) / sizeof(all[0]))];
}

// Runs from the data directory of the source tree, found by cutting this file's path at /fuzz/.
// The change of directory comes before any step that uses a relative path.
void init_once() {
    static bool done = false;
    if (done) return;
    done = true;
    std::string src = __FILE__;
    src = src.substr(0, src.rfind("/fuzz/"));
    if (chdir((src + "/filesystem/zadu12").c_str()) != 0) abort();
    CONSOLE_SetQuiet(1);
    EMU_ClockSetVirtual(1);
    FONT_Reset();
    CONFIG_ReadDisplay();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    init_once();
    EMU_ClockReset();
    BUTTON_Reset();
    gui.buttons = 0;
    GUI_TouchRelease();
    GUI_HandleButtons(1);
    // The wipe relies on an empty list: the previous input ended with GUI_RemoveAllObjects, so no
    // listed object lives in this memory.
    memset(&page, 0, sizeof(page));
    strcpy(page.text, "name");
    page.kb_result = 1;
    build();
    // Each step takes three bytes, an operation and two arguments; one or two bytes left over are
    // ignored.
    for (size_t i = 0; i + 2 < size; i += 3) {
        u8 op = data[i] % 14, a = data[i + 1], b = data[i + 2];
        // Reaches x = 510 and y = 255 + 31 = 286, a little past the 480x272 screen, so touches off
        // the edge occur too.
        struct touch t = {(u16)(a * 2), (u16)(b + (b >> 3)), 0, 0};
        switch (op) {
            case 0:
                GUI_CheckTouch(&t, 0);
                break;
            case 1:
                GUI_CheckTouch(&t, 1);
                break;
            case 2:
                GUI_TouchRelease();
                break;
            case 3:
                // The argument stays within 1 to BUT_LAST - 1; the button is then held until a
                // step of operation 4 clears its bit.
                gui.buttons |= CHAN_ButtonMask(1 + a % (BUT_LAST - 1));
                BUTTON_Handler();
                break;
            case 4:
                gui.buttons &= ~CHAN_ButtonMask(1 + a % (BUT_LAST - 1));
                BUTTON_Handler();
                break;
            case 5:
                for (int n = 0; n < a % 32; n++) {
                    EMU_ClockAdvance(10);
                    BUTTON_Handler();
                }
                break;
            case 6:
                GUI_RefreshScreen();
                break;
            case 7:
                // There is no list check here, so removal also meets objects that are not listed.
                GUI_RemoveObj(object(a));
                break;
            case 8:
                if (!GUI_GetDialog())
                    GUI_CreateDialog(&page.dialog, (u16)(a % 200), (u16)(b % 100), 200, 120, "Title", nullptr,
                                     on_dialog, (DialogType)(b % 4), (void *)"Message\nline two");
                break;
            case 9:
                if (!GUI_IsInList(&page.keyboard.header))
                    GUI_CreateKeyboard(&page.keyboard, (KeyboardType)(a % 3), page.text,
                                       a % 3 == KEYBOARD_NUM ? 99999 : 23, on_keyboard, &page.kb_result);
                break;
            case 10:
                build();
                break;
            case 11:
                if (GUI_IsInList(object(a))) GUI_SetHidden(object(a), b & 1);
                break;
            case 12:
                if (b & 1)
                    GUI_RedrawAllObjects();
                else
                    GUI_DrawScreen();
                break;
            case 13:
                // A page rebuilding one widget into storage that is still listed.
                if (GUI_IsInList(&page.press_label.header))
                    GUI_CreateLabelBox(&page.press_label, a, b, 90, 20, &Display.font[NORMALBOX_FONT],
                                       nullptr, on_label, "y");
                break;
        }
        // Every walk of the list must end: a ring would hang here.
        int n = 0;
        for (guiObject_t *o = GUI_ListHead(); o; o = o->next)
            if (++n > 1000) abort();
    }
    GUI_TouchRelease();
    GUI_RemoveAllObjects();
    GUI_HandleButtons(0);
    BUTTON_Reset();
    return 0;
}
