// The toggle icons: the table of pictures that the main page's toggle
// elements show for each switch position, and the page that chooses them.
// Icons come from up to four picture strips of 32 x 31 cells; an icon number
// holds the strip in bits 6-7 and the cell in bits 0-5.
#include <cstring>

#include "config/layout.h"
#include "inputs.h"
#include "pages/480x272x16/pages.h"
#include "screen/480x272x16/lcd.h"
#include "target.h"

namespace {
constexpr int NUM_FILES = 4;
constexpr int ICONS_PER_FILE = 64;
constexpr int ICON_W = 32;
constexpr int ICON_H = 31;
constexpr int GRID_COLS = 11;
constexpr int GRID_CELLS = 55;
constexpr int GRID_ROWS_SHOWN = 4;  // rows beyond the first screen that need no scroll bar

const char *toggle_files[NUM_FILES] = {"media/toggle0.bmp", "media/toggle1.bmp", "media/toggle2.bmp",
                                       "media/toggle3.bmp"};
u8 fourth_checked;
u32 icon_counts;  // file f in bits 8f .. 8f + 7

void count_icons() {
    if (!fourth_checked) {
        // A user's own fourth strip stands in when the shipped one is missing.
        if (!fexists(toggle_files[3])) toggle_files[3] = "mymedia/toggle3.bmp";
        fourth_checked = 1;
    }
    if (icon_counts) return;
    for (int f = 0; f < NUM_FILES; f++) {
        u16 w = 0, h = 0;
        int n = LCD_ImageDimensions(toggle_files[f], &w, &h) ? w / ICON_W : 0;
        if (n > ICONS_PER_FILE) n = ICONS_PER_FILE;
        icon_counts |= (u32)n << (8 * f);
    }
}

int file_icons(int f) {
    return (int)((icon_counts >> (8 * f)) & 0xFF);
}

// The icon after idx in file order, or -1 after the last one.
int get_next_icon(int idx) {
    int f = idx >> 6, i = idx & 0x3F;
    if (i + 1 < file_icons(f)) return idx + 1;
    for (f = f + 1; f < NUM_FILES; f++)
        if (file_icons(f)) return f << 6;
    return -1;
}

// ---------------------------------------------------------------- page
struct toggle_select_page *const tsp = &pagemem.u.toggle_select_page;
struct toggle_obj *const objs = &gui_objs.u.toggle;

u8 cur_pos;  // the switch position whose icon is being chosen
u8 scroll_positions;
char title[SOURCE_NAME_SIZE];
char switch_name[SOURCE_NAME_SIZE];

struct elem *element() {
    return &Model.pagecfg2.elem[tsp->tglidx];
}

void show_page(int pos);

void revert_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    (void)data;
    memcpy(element()->extra, tsp->tglicons, sizeof(tsp->tglicons));
    PAGE_ChangeByID(PAGEID_TGLEDIT, (s8)tsp->tglidx);
}

void position_icon_cb(guiObject_t *obj, s8 press_type, const void *data) {
    (void)obj;
    if (press_type != -1) return;
    int pos = (int)(intptr_t)data;
    if (pos == cur_pos) element()->extra[pos] = 0;
    show_page(pos);
}

void grid_icon_cb(guiObject_t *obj, s8 press_type, const void *data) {
    (void)obj;
    if (press_type != -1) return;
    element()->extra[cur_pos] = (u8)(intptr_t)data;
    show_page(cur_pos);
}

void show_icons(int idx) {
    // The mark of the chosen icon is an outline one pixel outside its cell,
    // so the icon itself stays visible.
    struct LabelDesc mark = {0, LABEL_TRANSPARENT, 0, 0, Display.select_color};
    for (int i = 0; i < GRID_CELLS && idx >= 0; i++) {
        u16 x = (u16)(8 + 40 * (i % GRID_COLS)), y = (u16)(80 + 40 * (i / GRID_COLS));
        struct ImageMap img = TGLICO_GetImage(idx);
        GUI_CreateImageOffset(&objs->symbolicon[i], x, y, ICON_W, ICON_H, img.x_off, img.y_off, img.file,
                              grid_icon_cb, (const void *)(intptr_t)idx);
        if (idx == element()->extra[cur_pos])
            GUI_CreateRect(&objs->symbolframe, (u16)(x - 1), (u16)(y - 1), ICON_W + 2, ICON_H + 2, &mark);
        idx = get_next_icon(idx);
    }
}

int scroll_cb(guiObject_t *parent, u8 pos, s8 direction, void *data) {
    (void)parent;
    (void)data;
    int newpos = pos + (direction > 0 ? 1 : -1);
    if (newpos < 0 || newpos >= scroll_positions) return -1;
    int idx = 0;
    for (int i = 0; i < GRID_COLS * newpos; i++) {
        idx = get_next_icon(idx);
        if (idx < 0) {
            idx = 0;
            break;
        }
    }
    GUI_RemoveHierObjects(&objs->symbolicon[0].header);
    show_icons(idx);
    return newpos;
}

void show_page(int pos) {
    cur_pos = (u8)pos;
    struct elem *e = element();
    unsigned s = MIXER_SRC(e->src);
    PAGE_RemoveAllObjects();
    INPUT_SourceNameAbbrevSwitch(title, s);
    PAGE_ShowHeader(title);
    GUI_CreateButton(
        &objs->revert, 376, 4, BUTTON_96, [](guiObject_t *, const void *) { return _tr("Revert"); }, 0,
        revert_cb, nullptr);
    // An outline around the chosen position's label and icon.
    struct LabelDesc frame = Display.font[DEFAULT_FONT];
    frame.style = LABEL_TRANSPARENT;
    frame.outline_color = frame.font_color;
    GUI_CreateRect(&objs->toggleframe, (u16)(80 + 80 * pos), 39, 77, 33, &frame);
    INPUT_SourceNameAbbrevSwitch(switch_name, e->src);
    GUI_CreateLabelBox(&objs->switchbox, 4, 47, 70, 22, &Display.font[NORMALBOX_FONT], nullptr, nullptr,
                       switch_name);
    int n = INPUT_NumSwitchPos(s);
    if (n < 2) n = 2;
    static const char *const pos_names[3] = {_tr_noop("Pos 0"), _tr_noop("Pos 1"), _tr_noop("Pos 2")};
    for (int i = 0; i < n; i++) {
        // Label and icon share the 77-pixel frame with even margins: the
        // condensed face keeps the label clear of the icon beside it.
        GUI_CreateLabelBox(&objs->togglelabel[i], (u16)(84 + 80 * i), 50, 0, 0, &Display.font[NARROW_FONT],
                           nullptr, nullptr, _tr(pos_names[i]));
        struct ImageMap img = TGLICO_GetImage(e->extra[i]);
        GUI_CreateImageOffset(&objs->toggleicon[i], (u16)(120 + 80 * i), 40, ICON_W, ICON_H, img.x_off,
                              img.y_off, img.file, position_icon_cb, (const void *)(intptr_t)i);
    }
    int rows = (TGLICO_Count() + GRID_COLS - 1) / GRID_COLS;
    scroll_positions = 0;
    if (rows - GRID_ROWS_SHOWN > 1) {
        scroll_positions = (u8)(rows - GRID_ROWS_SHOWN);
        GUI_CreateScrollbar(&objs->scrollbar, 464, 80, 192, scroll_positions, nullptr, scroll_cb,
                            (void *)(intptr_t)pos);
    }
    show_icons(0);
}
}  // namespace

struct ImageMap TGLICO_GetImage(int idx) {
    count_icons();
    int f = (idx >> 6) & 3, i = idx & 0x3F;
    if (i >= file_icons(f)) f = i = 0;
    struct ImageMap img = {toggle_files[f], ICON_W, ICON_H, (u16)(ICON_W * i), 0};
    return img;
}

int TGLICO_Count() {
    count_icons();
    int n = 0;
    for (int f = 0; f < NUM_FILES; f++) n += file_icons(f);
    return n;
}

void TGLICO_Reset() {
    icon_counts = 0;
    fourth_checked = 0;
    toggle_files[3] = "media/toggle3.bmp";
}

void TGLICO_Select(guiObject_t *obj, const void *data) {
    (void)obj;
    int idx = (int)(intptr_t)data;
    if (idx < 0 || idx >= NUM_ELEMS || !Model.pagecfg2.elem[idx].src) return;
    PAGE_PushByID(PAGEID_TGLEDIT, idx);
}

void PAGE_ToggleEditInit(int page) {
    tsp->tglidx = (u8)(page >= 0 && page < NUM_ELEMS ? page : 0);
    memcpy(tsp->tglicons, element()->extra, sizeof(tsp->tglicons));
    show_page(0);
}

void PAGE_ToggleEditExit() {
    if (PAGE_GetCurrentID() == PAGEID_MAINCFG) PAGE_MainLayoutRestoreDialog(tsp->tglidx);
}
