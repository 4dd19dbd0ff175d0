// The main page layout editor: every layout element as a coloured box of its
// real size and place; pick one, move it with the arrows or the X and Y
// selectors, choose what the elements of its kind show, delete them, add new
// ones, load a layout and choose the quick pages. Edits go straight into the
// model's layout.
#include <cstring>

#include "buttons.h"
#include "config/layout.h"
#include "inputs.h"
#include "pages/480x272x16/pages.h"
#include "protocol/protocol.h"
#include "screen/480x272x16/lcd.h"
#include "telemetry.h"
#include "timer.h"
#include "rtc_text.h"

namespace {
// The page's state sits in the shared pagemem, so PAGE_MainLayoutInit clears it before anything
// reads it. selected_for_move is the index of the element being edited, or -1 for none.
struct layout_page *const lp = &pagemem.u.layout_page;
struct mainlayout_obj *const lo = &gui_objs.u.mainlayout;
// Element index waiting for the next PAGE_MainLayoutInit, with zero meaning no request. It is kept
// outside lp because the init clears lp.
u8 show_config_menu;

// Pixel positions and sizes of the two dialogs, with the wider TGLDLG pair used when the rows hold
// toggles. BOX_SRC_LAST is the highest source that the box selector can step to.
enum {
    ADD_DIALOG_X = 96,
    ADD_DIALOG_Y = 26,
    ADD_DIALOG_W = 288,
    ADD_DIALOG_H = 220,
    ADD_LBL_X = 106,
    ADD_TS_X = 176,
    ADD_BUT_X = 192,
    ADD_ADDBUT_X = 315,
    ADD_MENU_X = 155,
    LAYDLG_X = 125,
    LAYDLG_Y = 42,
    LAYDLG_MIN_WIDTH = 229,
    LAYDLG_HEIGHT = 220,
    LAYDLG_SCROLLABLE_X = 10,
    LAYDLG_SCROLLABLE_Y = 74,
    LAYDLG_SCROLLABLE_H = 156,
    LAYDLG_TEXT_HEIGHT = 20,
    TGLDLG_X = 91,
    TGLDLG_WIDTH = 293,
    BOX_SRC_LAST = 86,
};

constexpr u32 NAV_BUTTONS = CHAN_ButtonMask(BUT_LEFT) | CHAN_ButtonMask(BUT_RIGHT) |
                            CHAN_ButtonMask(BUT_DOWN) | CHAN_ButtonMask(BUT_UP) | CHAN_ButtonMask(BUT_ENTER) |
                            CHAN_ButtonMask(BUT_EXIT);

struct buttonAction action;

// Fill colours of the five looks: model icon, trims, boxes and texts, bars, toggles.
constexpr u16 look_fill[5] = {0xAA28, 0x4548, 0x4235, 0x4228, 0x3186};

// Folds big boxes into small boxes and horizontal trims into vertical ones, so that both variants
// are counted, listed and edited together.
unsigned kind_of(unsigned type) {
    if (type == ELEM_BIGBOX) return ELEM_SMALLBOX;
    if (type == ELEM_HTRIM) return ELEM_VTRIM;
    return type;
}

// The result indexes both look_fill and lo->desc, so the numbers have to match the order in which
// PAGE_MainLayoutInit fills the descriptions. Battery and power elements fall to the default and
// share the look of the boxes.
int look_of(int type) {
    switch (type) {
        case ELEM_MODELICO:
            return 0;
        case ELEM_VTRIM:
        case ELEM_HTRIM:
            return 1;
        case ELEM_BAR:
            return 3;
        case ELEM_TOGGLE:
            return 4;
        default:
            return 2;
    }
}

struct elem *elem_at(int idx) {
    return &Model.pagecfg2.elem[idx];
}

int elem_type(int idx) {
    return ELEM_TYPE(elem_at(idx));
}

// Counts the elements of the same kind before idx. In a layout of small box, toggle, big box, the
// big box at index 2 gets 1, because the small box counts as its kind.
int elem_abs_to_rel(int idx) {
    unsigned kind = kind_of((unsigned)elem_type(idx));
    int n = 0;
    for (int i = 0; i < idx; i++)
        if (kind_of((unsigned)elem_type(i)) == kind) n++;
    return n;
}

// The inverse of elem_abs_to_rel: rel counts down on each match and the element that finds it at
// zero is the answer. The result is -1 when there are fewer elements of the kind, which row_cb
// uses to build no row.
int elem_rel_to_abs(unsigned kind, int rel) {
    int count = MAINPAGE_ElemCount();
    for (int i = 0; i < count; i++) {
        if (kind_of((unsigned)elem_type(i)) != kind_of(kind)) continue;
        if (rel-- == 0) return i;
    }
    return -1;
}

int elem_get_count(unsigned kind) {
    int n = 0, count = MAINPAGE_ElemCount();
    for (int i = 0; i < count; i++)
        if (kind_of((unsigned)elem_type(i)) == kind_of(kind)) n++;
    return n;
}

// Tells element boxes from all other objects by address: a pointer outside the lo->elem array
// gives -1. The cast back to a label needs the header to be the first member of guiLabel_t.
int guielem_idx(guiObject_t *obj) {
    if (obj < &lo->elem[0].header || obj > &lo->elem[NUM_ELEMS - 1].header) return -1;
    return (int)((guiLabel_t *)obj - lo->elem);
}

// ---------------------------------------------------------------- element boxes
const char *elem_label_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    // The callback data is the element index, so the text follows the model even after a source
    // change. Most texts are built in the shared tempstring and have to be used before the next
    // one is formatted.
    int idx = (int)(intptr_t)data;
    int type = elem_type(idx);
    // Elements are numbered from 1 within their kind, so the second toggle shows 2 wherever it
    // stands in the list.
    int n = elem_abs_to_rel(idx) + 1;
    switch (type) {
        case ELEM_SMALLBOX:
        case ELEM_BIGBOX:
            return GetBoxSource(tempstring, elem_at(idx)->src);
        case ELEM_MODELICO:
            return _tr("Model");
        case ELEM_BATTERY:
            tfp_snprintf(tempstring, sizeof(tempstring), "B: %d", n);
            return tempstring;
        case ELEM_TXPOWER:
            tfp_snprintf(tempstring, sizeof(tempstring), "P: %d", n);
            return tempstring;
        default:
            tfp_snprintf(tempstring, sizeof(tempstring), "%d", n);
            return tempstring;
    }
}

// Keeps the header in step with the selection: the config icon is shown and the X and Y selectors
// work while an element is selected, and -1 turns all of them off.
void set_selected_for_move(int idx) {
    lp->selected_for_move = idx;
    int moving = idx >= 0;
    GUI_SetHidden(&lo->editelem.header, !moving);
    GUI_TextSelectEnable(&lo->x, (u8)moving);
    GUI_TextSelectEnable(&lo->y, (u8)moving);
    GUI_SetSelectable(&lo->x.header, (u8)moving);
    GUI_SetSelectable(&lo->y.header, (u8)moving);
}

// Gives a box back the plain look of its kind. Callers pass the old index before selected_for_move
// is overwritten, since it is the record of which box carries the outline.
void restore_look(int idx) {
    if (idx < 0 || !OBJ_IS_USED(&lo->elem[idx].header)) return;
    GUI_SetLabelDesc(&lo->elem[idx], &lo->desc[look_of(elem_type(idx))]);
    _GUI_Redraw(&lo->elem[idx].header);
}

// Makes a box both the GUI selection and the element that the arrows move. An object that is not
// an element box is ignored, and so is the element already selected, which keeps its outline.
void select_for_move(guiLabel_t *label) {
    GUI_SetSelected(&label->header);
    int idx = guielem_idx(&label->header);
    if (idx < 0 || idx == lp->selected_for_move) return;
    restore_look(lp->selected_for_move);
    set_selected_for_move(idx);
    // The element being moved gets an outline in its text colour rather than
    // a box filled in that colour: it keeps the colour of its kind, and a
    // white slab would hide more of what it is moved over.
    struct LabelDesc desc = lo->desc[look_of(elem_type(idx))];
    desc.outline_color = desc.font_color;
    GUI_SetLabelDesc(label, &desc);
    _GUI_Redraw(&label->header);
}

void show_config();

void touch_elem_cb(guiObject_t *obj, s8 press_type, const void *data) {
    (void)data;
    // After a long press the finger is still down, so further calls are swallowed until the
    // release (-1) clears the flag. Without this the same touch would act on the boxes again after
    // the dialog has opened.
    if (lp->long_press) {
        if (press_type == -1) lp->long_press = 0;
        return;
    }
    // The first contact already selects the element; holding on then opens the dialog for it.
    if (press_type == 0) {
        select_for_move((guiLabel_t *)obj);
    } else if (press_type == 1) {
        select_for_move((guiLabel_t *)obj);
        show_config();
        lp->long_press = 1;
    }
}

// Element boxes are sized as on the main page; the text-sized battery and
// power elements get the size of their text so they can be seen and touched.
void box_size(int idx, u16 *x, u16 *y, u16 *w, u16 *h) {
    GetWidgetLoc(elem_at(idx), x, y, w, h);
    if (*w && *h) return;
    // Measuring depends on the current font, so the font of the boxes is set first and the old one
    // put back afterwards.
    u8 old = LCD_SetFont(lo->desc[2].font);
    // The label callback does not use its object, so it can supply the text before the box exists.
    // The margin turns a text of 30 by 12 pixels into a box of 34 by 14.
    LCD_GetStringDimensions((const u8 *)elem_label_cb(nullptr, (const void *)(intptr_t)idx), w, h);
    LCD_SetFont(old);
    *w = (u16)(*w + 4);
    *h = (u16)(*h + 2);
}

// Rebuilds all element boxes from the model. It drops the selection, so callers that want to keep
// it save the index first and call select_for_move afterwards.
void draw_elements() {
    GUI_ChangeSelectionOnTouch(1);
    set_selected_for_move(-1);
    // The Y selector is the last fixed object of the page, so everything behind it in the list is
    // an old element box or part of a dialog and goes away here.
    if (lo->y.header.next) GUI_RemoveHierObjects(lo->y.header.next);
    int count = MAINPAGE_ElemCount();
    for (int i = 0; i < count; i++) {
        u16 x, y, w, h;
        box_size(i, &x, &y, &w, &h);
        // Box i always stands for element i, which lets guielem_idx turn a box into a model index.
        GUI_CreateLabelBox(&lo->elem[i], x, y, w, h, &lo->desc[look_of(elem_type(i))], elem_label_cb,
                           touch_elem_cb, (const void *)(intptr_t)i);
    }
}

// The selected element's place and size follow the selection.
void notify_cb(guiObject_t *obj) {
    // Selecting anything but an element box leaves the stored values alone, so the X and Y
    // selectors can take the focus and still work on the element picked before.
    int idx = guielem_idx(obj);
    if (idx < 0) return;
    u16 x, y, w, h;
    // The values come from the model and not from the drawn box, so xpos_cb and ypos_cb start from
    // the stored position.
    GetWidgetLoc(elem_at(idx), &x, &y, &w, &h);
    lp->selected_x = x;
    lp->selected_y = y;
    lp->selected_w = w;
    lp->selected_h = h;
    // The selectors draw their numbers from lp, so they have to be redrawn once it has changed.
    _GUI_Redraw(&lo->x.header);
    _GUI_Redraw(&lo->y.header);
}

// ---------------------------------------------------------------- moving
void move_elem() {
    // The index is copied because draw_elements resets selected_for_move to -1; the copy then
    // selects the rebuilt box again.
    int idx = lp->selected_for_move;
    if (idx < 0) return;
    // ELEM_SET writes position and type together, so the present type is passed back in unchanged.
    ELEM_SET(elem_at(idx), lp->selected_x, lp->selected_y, elem_type(idx));
    draw_elements();
    select_for_move(&lo->elem[idx]);
}

// Both draws the X value and changes it. action_cb calls it with a null object for its side effect
// and drops the text; the redraw of the selector then comes through move_elem and the selection
// notice.
const char *xpos_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    (void)data;
    if (lp->selected_for_move >= 0) {
        u8 changed = 0;
        // The right edge stays on the screen: with a width of 480, an element 100 pixels wide
        // stops at x 380. An element wider than the screen would give a negative limit, so the
        // range shrinks to 0.
        int max = LCD_WIDTH - lp->selected_w;
        s32 x = GUI_TextSelectHelper(lp->selected_x, 0, max < 0 ? 0 : max, (s8)dir, 1, 10, &changed);
        if (changed) {
            lp->selected_x = (u16)x;
            move_elem();
        }
    }
    tfp_snprintf(tempstring, sizeof(tempstring), "%d", lp->selected_x);
    return tempstring;
}

const char *ypos_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    (void)data;
    if (lp->selected_for_move >= 0) {
        u8 changed = 0;
        // The same as for X, but the lowest value is HEADER_Y, which keeps elements out of the
        // header. An element too tall for the space below it stays pinned at HEADER_Y.
        int max = LCD_HEIGHT - lp->selected_h;
        s32 y = GUI_TextSelectHelper(lp->selected_y, HEADER_Y, max < HEADER_Y ? HEADER_Y : max, (s8)dir, 1,
                                     10, &changed);
        if (changed) {
            lp->selected_y = (u16)y;
            move_elem();
        }
    }
    tfp_snprintf(tempstring, sizeof(tempstring), "%d", lp->selected_y);
    return tempstring;
}

// Turns the buttons into moves while an element is selected. Returning 0 leaves the button
// unhandled, which happens with no selection and while a dialog is open, so the dialog can be
// worked with the same buttons.
unsigned action_cb(u32 button, unsigned flags, void *data) {
    (void)data;
    if (!GUI_GetSelected() || lp->selected_for_move < 0 || GUI_IsModal()) return 0;
    // A held button passes 2 instead of 1 as the direction, which asks the selector helper for its
    // larger step.
    int step = (flags & BUTTON_LONGPRESS) ? 2 : 1;
    // EXIT first lets go of the element. With nothing selected the next EXIT is no longer handled
    // here.
    if (button & CHAN_ButtonMask(BUT_EXIT)) {
        restore_look(lp->selected_for_move);
        set_selected_for_move(-1);
    } else if (button & CHAN_ButtonMask(BUT_ENTER)) {
        show_config();
    } else if (button & CHAN_ButtonMask(BUT_LEFT)) {
        xpos_cb(nullptr, -step, nullptr);
    } else if (button & CHAN_ButtonMask(BUT_RIGHT)) {
        xpos_cb(nullptr, step, nullptr);
    } else if (button & CHAN_ButtonMask(BUT_UP)) {
        ypos_cb(nullptr, -step, nullptr);
    } else if (button & CHAN_ButtonMask(BUT_DOWN)) {
        ypos_cb(nullptr, step, nullptr);
    } else {
        return 0;
    }
    return 1;
}

// ---------------------------------------------------------------- dialogs
const char *empty_cb(guiObject_t *obj, void *data) {
    (void)obj;
    (void)data;
    // The dialog frame has no message of its own; its contents are separate objects placed on top
    // of it.
    return "";
}

const char *str_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    // The text is translated when it is drawn, which is why callers pass the untranslated key
    // marked with _tr_noop.
    return _tr((const char *)data);
}

void dialog_ok_cb(u8 state, void *data) {
    (void)state;
    (void)data;
    // The index is saved before the rebuild clears it, and checked against the count because
    // elements may have been deleted while the dialog was open.
    int idx = lp->selected_for_move;
    draw_elements();
    if (idx >= 0 && idx < MAINPAGE_ElemCount()) select_for_move(&lo->elem[idx]);
}

// A new element goes into the first free slot, centred in the layout area.
int create_element() {
    // The list has no gaps, so the element count is also the index of the first free slot. A full
    // list gives -1, and add_cb then leaves the dialog as it is.
    int i = MAINPAGE_ElemCount();
    if (i >= NUM_ELEMS) return -1;
    // Clearing the slot keeps the source and icons of an earlier element from showing up in the
    // new one.
    memset(elem_at(i), 0, sizeof(struct elem));
    u16 w, h;
    GetElementSize(lp->newelem, &w, &h);
    // The 240 is the height used for the area below the header. An element 40 pixels high gets y =
    // 100 + HEADER_Y.
    ELEM_SET(elem_at(i), (LCD_WIDTH - w) / 2, (240 - h) / 2 + HEADER_Y, lp->newelem);
    return i;
}

const char *newelem_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    (void)data;
    // The range ends at ELEM_MODELICO, so battery and power elements cannot be added here although
    // existing ones are shown and moved.
    lp->newelem = (u8)GUI_TextSelectHelper(lp->newelem, 0, ELEM_MODELICO, (s8)dir, 1, 1, nullptr);
    return GetElemName(lp->newelem);
}

void add_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    (void)data;
    // The element is written to the model first, because draw_elements creates boxes from the
    // model and select_for_move needs the new box.
    int idx = create_element();
    if (idx < 0) return;
    draw_elements();  // closes the dialog with the old boxes
    select_for_move(&lo->elem[idx]);
}

void load_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    (void)data;
    DialogClose(&lo->dialog.header, 1);
    PAGE_PushByID(PAGEID_LOADSAVE, LOAD_LAYOUT);
}

const char *menulabel_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    // The data counts from 0 and the label from 1, so entry 0 reads "Menu 1".
    tfp_snprintf(tempstring, sizeof(tempstring), "%s %d", _tr("Menu"), (int)(intptr_t)data + 1);
    return tempstring;
}

// Page 0 is no quick page: a stop on the way down, so an entry can be cleared.
const char *quickpage_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    u8 *q = &Model.pagecfg2.quickpage[(intptr_t)data];
    u8 changed = 0;
    int v = GUI_TextSelectHelper(*q, 0, PAGEID_LAST - 1, (s8)dir, 1, 1, &changed);
    if (changed) {
        // Keeps going in the direction of the step until a page is allowed. Going up from 3 with 4
        // not allowed and 5 allowed stores 5. If the end is reached without a match, the entry
        // keeps its old value.
        int step = v > *q ? 1 : -1;
        for (; v >= 0 && v < PAGEID_LAST; v += step) {
            if (v == 0 || PAGE_IsValidQuickPage(v)) {
                *q = (u8)v;
                break;
            }
        }
    }
    return PAGE_GetName(*q);
}

// A dialog opened by a touch chooses its own selection: the touch's release
// must not select the icon behind it again. Rebuilding the boxes turns
// selection on touch back on.
void dialog_owns_selection() {
    GUI_ChangeSelectionOnTouch(0);
}

void show_add_dialog() {
    // A dialog is already open, and a second one would reuse the same objects.
    if (GUI_IsModal()) return;
    dialog_owns_selection();
    GUI_CreateDialog(&lo->dialog, ADD_DIALOG_X, ADD_DIALOG_Y, ADD_DIALOG_W, ADD_DIALOG_H, _tr("Page Config"),
                     empty_cb, dialog_ok_cb, dtOk, nullptr);
    const struct LabelDesc *font = &Display.font[DEFAULT_FONT];
    GUI_CreateLabelBox(&lo->dlglbl[0], ADD_LBL_X, 56, 0, 0, font, str_cb, nullptr, _tr_noop("Type"));
    GUI_CreateTextSelect(&lo->dlgts[0], ADD_TS_X, 56, TEXTSELECT_128, nullptr, newelem_cb, nullptr);
    guiObject_t *add = GUI_CreateButton(&lo->dlgbut[0], ADD_ADDBUT_X, 56, BUTTON_64x16, str_cb, 0, add_cb,
                                        (const void *)_tr_noop("Add"));
    GUI_CreateLabelBox(&lo->dlglbl[1], ADD_LBL_X, 86, 0, 0, font, str_cb, nullptr, _tr_noop("Template"));
    GUI_CreateButton(&lo->dlgbut2[0], ADD_BUT_X, 86, BUTTON_96x16, str_cb, 0, load_cb,
                     (const void *)_tr_noop("Load"));
    // One row for each quick page, 24 pixels apart from y 116. The labels start at slot 2 and the
    // selectors at slot 1, because the rows above have taken the earlier ones.
    for (int i = 0; i < NUM_QUICKPAGES; i++) {
        u16 y = (u16)(116 + 24 * i);
        GUI_CreateLabelBox(&lo->dlglbl[2 + i], ADD_LBL_X, y, 0, 0, font, menulabel_cb, nullptr,
                           (const void *)(intptr_t)i);
        GUI_CreateTextSelect(&lo->dlgts[1 + i], ADD_MENU_X, y, TEXTSELECT_224, nullptr, quickpage_cb,
                             (void *)(intptr_t)i);
    }
    GUI_SetSelected(add);
}

void add_dialog_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    (void)data;
    show_add_dialog();
}

// Telemetry values that the protocol does not have are skipped while stepping.
int box_source_step(int src, int dir) {
    u8 changed = 0;
    int v = GUI_TextSelectHelper(src, 0, BOX_SRC_LAST, (s8)dir, 1, 1, &changed);
    // A call that only draws changes nothing, so a stored telemetry source stays in the model even
    // while the protocol does not offer it.
    if (!changed) return v;
    // Sources 7 to 64 are telemetry and 65 is the first channel, the same split that main_page.cpp
    // uses.
    int first_telem = 7, first_chan = 65;
    // Without telemetry the whole range is jumped: a step up from 6 lands on 65 and a step down
    // from 65 lands on 6.
    if (PROTOCOL_GetTelemetryState() != PROTO_TELEM_ON) {
        if (v >= first_telem && v < first_chan) v = dir > 0 ? first_chan : first_telem - 1;
    } else {
        // With 10 telemetry values the last one is 16: a step up from there reaches 17 and goes on
        // to 65, and a step down from 65 comes back to 16.
        int last = TELEMETRY_GetNumTelemSrc() + first_telem - 1;
        if (v > last && v < first_chan) v = dir > 0 ? first_chan : last;
    }
    return v;
}

// Draws and edits the source of one element, writing the result straight into the model. The
// meaning of src depends on the kind, so each kind has its own range and naming.
const char *source_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    int idx = (int)(intptr_t)data;
    struct elem *e = elem_at(idx);
    switch (kind_of((unsigned)elem_type(idx))) {
        case ELEM_TOGGLE:
            e->src = (u8)INPUT_SelectAbbrevSource(e->src, dir);
            return INPUT_SourceNameAbbrevSwitch(tempstring, e->src);
        case ELEM_BAR:
            e->src = (u8)GUI_TextSelectHelper(e->src, 0, NUM_OUT_CHANNELS + NUM_VIRT_CHANNELS, (s8)dir, 1, 1,
                                              nullptr);
            // Bar sources count channels from 1, while the name function counts the transmitter
            // inputs first, hence the offset. Zero stays zero and means no source.
            return INPUT_SourceName(tempstring, e->src ? NUM_TX_INPUTS + e->src : 0);
        case ELEM_VTRIM:
            e->src = (u8)GUI_TextSelectHelper(e->src, 0, NUM_TRIMS, (s8)dir, 1, 1, nullptr);
            if (!e->src) return _tr("None");
            tfp_snprintf(tempstring, sizeof(tempstring), "%s%d", _tr("Trim"), e->src);
            return tempstring;
        case ELEM_MODELICO:
            return _tr("None");
        default:
            e->src = (u8)box_source_step(e->src, dir);
            return GetBoxSource(tempstring, e->src);
    }
}

const char *rownum_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    tfp_snprintf(tempstring, sizeof(tempstring), "%d", (int)(intptr_t)data + 1);
    return tempstring;
}

void edit_toggle_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    int idx = (int)(intptr_t)data;
    DialogClose(&lo->dialog.header, 1);
    // A toggle without a source has no switch positions to give icons to, so the dialog closes and
    // the icon editor does not open.
    if (elem_at(idx)->src) PAGE_PushByID(PAGEID_TGLEDIT, idx);
}

void delete_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    int idx = (int)(intptr_t)data;
    int count = MAINPAGE_ElemCount();
    // The kind is read before the list moves, since afterwards another element may stand at idx.
    unsigned kind = kind_of((unsigned)elem_type(idx));
    // Closing the gap is required: counting and drawing stop at the first unused slot, so a hole
    // would hide all elements behind it.
    for (int i = idx; i < count - 1; i++) *elem_at(i) = *elem_at(i + 1);
    ELEM_SET(elem_at(count - 1), 0, 0, 0);  // the new end of the list
    // The dialog goes on with the first element left of the same kind. Deleting index 0 from
    // toggle, box, toggle leaves box, toggle and selects index 1. With none left this is -1, and
    // show_config just redraws the page.
    lp->selected_for_move = MAINPAGE_FindNextElem(kind, 0);
    show_config();
}

// The row buttons carry the element index, so their texts are fixed.
const char *edit_str_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    (void)data;
    return _tr("Edit");
}
const char *delete_str_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    (void)data;
    return _tr("Delete");
}

// Builds one visible row. absrow counts the elements of the kind and relrow picks the objects to
// build it from. The result is the number of selectable objects: 1 for the model icon, 3 for a
// toggle and 2 for other kinds.
int row_cb(int absrow, int relrow, int y, void *data) {
    (void)data;
    if (relrow >= 8) return 0;
    // The kind comes from the selected element, so selected_for_move has to stay valid for as long
    // as the dialog is open.
    unsigned kind = kind_of((unsigned)elem_type(lp->selected_for_move));
    int idx = elem_rel_to_abs(kind, absrow);
    if (idx < 0) return 0;
    int toggle = kind == ELEM_TOGGLE;
    u16 x0 = toggle ? 101 : 135;
    const struct LabelDesc *font = &Display.font[DEFAULT_FONT];
    int n = 1;
    if (kind == ELEM_MODELICO) {
        GUI_CreateLabelBox(&lo->dlglbl[relrow], x0, (u16)y, 115, LAYDLG_TEXT_HEIGHT, font, str_cb, nullptr,
                           _tr_noop("Model"));
    } else {
        GUI_CreateLabelBox(&lo->dlglbl[relrow], x0, (u16)y, 10, 16, font, rownum_cb, nullptr,
                           (const void *)(intptr_t)absrow);
        // The callbacks get the index in the whole list, not the row number, so they can go
        // straight to the element.
        GUI_CreateTextSelect(&lo->dlgts[relrow], (u16)(x0 + 15), (u16)y, TEXTSELECT_96, nullptr, source_cb,
                             (void *)(intptr_t)idx);
        n++;
        if (toggle) {
            GUI_CreateButton(&lo->dlgbut2[relrow], (u16)(x0 + 125), (u16)y, BUTTON_64x16, edit_str_cb, 0,
                             edit_toggle_cb, (const void *)(intptr_t)idx);
            n++;
        }
    }
    GUI_CreateButton(&lo->dlgbut[relrow], toggle ? 294 : 264, (u16)y, BUTTON_64x16, delete_str_cb, 0,
                     delete_cb, (const void *)(intptr_t)idx);
    return n;
}

// Has to list the objects in the same order and number as row_cb creates them: source selector,
// Edit, Delete. A column past the end gives Delete.
guiObject_t *getobj_cb(int relrow, int col, void *data) {
    (void)data;
    unsigned kind = kind_of((unsigned)elem_type(lp->selected_for_move));
    guiObject_t *row[3];
    int n = 0;
    if (kind != ELEM_MODELICO) row[n++] = &lo->dlgts[relrow].header;
    if (kind == ELEM_TOGGLE) row[n++] = &lo->dlgbut2[relrow].header;
    row[n++] = &lo->dlgbut[relrow].header;
    return row[col < n ? col : n - 1];
}

// Opens the dialog for all elements of the selected one's kind. delete_cb calls it with the dialog
// still open, so an old dialog is removed first.
void show_config() {
    if (OBJ_IS_USED(&lo->dialog.header) && GUI_IsInList(&lo->dialog.header))
        GUI_RemoveObj(&lo->dialog.header);
    int idx = lp->selected_for_move;
    // Battery and power elements have nothing to choose, and after the last deletion nothing is
    // selected. In both cases the boxes are just rebuilt, which also drops the selection.
    if (idx < 0 || idx >= MAINPAGE_ElemCount() || elem_type(idx) >= ELEM_BATTERY) {
        draw_elements();
        return;
    }
    unsigned kind = kind_of((unsigned)elem_type(idx));
    int count = elem_get_count(kind);
    int toggle = kind == ELEM_TOGGLE;
    u16 x = toggle ? TGLDLG_X : LAYDLG_X;
    u16 w = toggle ? TGLDLG_WIDTH : LAYDLG_MIN_WIDTH;
    dialog_owns_selection();
    GUI_CreateDialog(&lo->dialog, x, LAYDLG_Y, w, LAYDLG_HEIGHT, _tr("Page Config"), empty_cb, dialog_ok_cb,
                     dtOk, nullptr);
    // The list starts 10 pixels inside the dialog and is 19 narrower: a dialog of 229 gets a list
    // of 210, leaving 9 pixels on the right.
    GUI_CreateScrollable(&lo->scrollable, (u16)(x + LAYDLG_SCROLLABLE_X), LAYDLG_SCROLLABLE_Y, (u16)(w - 19),
                         LAYDLG_SCROLLABLE_H, LAYDLG_TEXT_HEIGHT, (u8)count, row_cb, getobj_cb, nullptr,
                         nullptr);
    // Scrolls to the row of the element that was picked and puts the focus on its first object,
    // which is the source selector, or Delete for a model icon.
    guiObject_t *first = GUI_ShowScrollableRowCol(&lo->scrollable, elem_abs_to_rel(idx), 0);
    if (first) GUI_SetSelected(first);
}

void show_config_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    (void)data;
    show_config();
}

const char *title_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    return (const char *)data;
}
}  // namespace

// ---------------------------------------------------------------- names shared with other pages
const char *GetElemName(int type) {
    // Indexed by element type, so the order has to follow the ELEM values.
    static const char *const names[ELEM_LAST] = {
        _tr_noop("Small-box"), _tr_noop("Big-box"), _tr_noop("Toggle"),
        _tr_noop("Bargraph"),  _tr_noop("V-trim"),  _tr_noop("H-trim"),
        _tr_noop("Model"),     _tr_noop("Battery"), _tr_noop("TxPower")};
    if (type < 0 || type >= ELEM_LAST) return "";
    return _tr(names[type]);
}

// Maps a box source to the module that names it, each with its own numbering: source 3 is timer 0
// and source 7 is telemetry value 1. From 65 on it is an input name, shifted by 33, so 65 asks for
// name 32.
static const char *box_source_name(char *str, int src, int real) {
    if (src == 1 || src == 2) return RTC_Name(str, src - 1);
    if (src >= 3 && src <= 6) return TIMER_Name(str, (u8)(src - 3));
    if (src >= 7 && src <= 64) return TELEMETRY_Name(str, (unsigned)(src - 6));
    unsigned s = src ? (unsigned)(src - 33) : 0;
    return real ? INPUT_SourceNameReal(str, s) : INPUT_SourceName(str, s);
}

const char *GetBoxSource(char *str, int src) {
    return box_source_name(str, src, 0);
}
const char *GetBoxSourceReal(char *str, int src) {
    return box_source_name(str, src, 1);
}

// Has to be called before the page is entered; PAGE_MainLayoutInit picks the index up once and
// clears it.
void PAGE_MainLayoutRestoreDialog(int idx) {
    show_config_menu = (u8)idx;
}

// ---------------------------------------------------------------- the page
void PAGE_MainLayoutInit(int page) {
    (void)page;
    memset(lp, 0, sizeof(*lp));
    // Zero is a valid element index, so after the clear "none selected" has to be set explicitly.
    lp->selected_for_move = -1;
    PAGE_SetModal(0);
    BUTTON_RegisterCallback(&action, NAV_BUTTONS, BUTTON_PRESS | BUTTON_LONGPRESS | BUTTON_PRIORITY,
                            action_cb, nullptr);
    PAGE_ShowHeader(nullptr);
    for (int i = 0; i < 5; i++) {
        struct LabelDesc *d = &lo->desc[i];
        // Look 1 is the trims, which get the tiny font.
        d->font = Display.font[i == 1 ? TINY_FONT : DEFAULT_FONT].font;
        d->style = LABEL_FILL;
        d->font_color = 0xFFFF;
        // Outline and fill are equal, so a box shows no edge until select_for_move gives it one.
        d->fill_color = d->outline_color = look_fill[i];
    }
    GUI_CreateIcon(&lo->newelem, 32, 0, &icons[ICON_LAYOUT_ADD], add_dialog_cb, nullptr);
    GUI_CreateIcon(&lo->editelem, 64, 0, &icons[ICON_LAYOUT_CFG], show_config_cb, nullptr);
    GUI_SetHidden(&lo->editelem.header, 1);
    // The position selectors start clear of the config icon (64 to 95).
    GUI_CreateLabelBox(&lo->xlbl, 99, 9, 0, 0, &Display.font[TITLE_FONT], title_cb, nullptr, "X");
    GUI_CreateTextSelect(&lo->x, 113, 8, TEXTSELECT_64, nullptr, xpos_cb, nullptr);
    GUI_CreateLabelBox(&lo->ylbl, 181, 9, 0, 0, &Display.font[TITLE_FONT], title_cb, nullptr, "Y");
    // Has to stay the last fixed object: draw_elements removes everything created after it.
    GUI_CreateTextSelect(&lo->y, 195, 8, TEXTSELECT_64, nullptr, ypos_cb, nullptr);
    GUI_SelectionNotify(notify_cb);
    draw_elements();
    if (show_config_menu) {
        // The request is cleared before it is used, so a later visit does not open the dialog
        // again. The index is checked because the layout may have become shorter in the meantime.
        int idx = show_config_menu;
        show_config_menu = 0;
        if (idx < MAINPAGE_ElemCount()) {
            select_for_move(&lo->elem[idx]);
            show_config();
        }
    }
}

void PAGE_MainLayoutEvent() {}

void PAGE_MainLayoutExit() {
    // action_cb works on lp, which lies in memory shared between pages, so it must not be called
    // once this page has gone.
    BUTTON_UnregisterCallback(&action);
}
