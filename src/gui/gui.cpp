// The object list of the current page: linking and removal, dirty/redraw over
// the background, modal objects, selection, touch and button dispatch.
#include <cstring>

#include "gui/gui.h"
#include "screen/480x272x16/lcd.h"

namespace {
constexpr const char BACKGROUND_FILE[] = "media/backgrnd.bmp";
constexpr u32 NAV_BUTTONS = CHAN_ButtonMask(BUT_LEFT) | CHAN_ButtonMask(BUT_RIGHT) |
                            CHAN_ButtonMask(BUT_DOWN) | CHAN_ButtonMask(BUT_UP) | CHAN_ButtonMask(BUT_ENTER) |
                            CHAN_ButtonMask(BUT_EXIT);
// Sets the lowest BUT_LAST - 1 bits, one for each button number from 1 up. If BUT_LAST were 19,
// the mask would be 0x3FFFF.
constexpr u32 ALL_BUTTONS = (1u << (BUT_LAST - 1)) - 1;
// The two masks split the six navigation buttons by who acts on them: these three go to the
// selected widget, while Up, Down and Exit are handled by handle_buttons itself.
constexpr u32 MASK_LRE = CHAN_ButtonMask(BUT_LEFT) | CHAN_ButtonMask(BUT_RIGHT) | CHAN_ButtonMask(BUT_ENTER);
constexpr u32 MASK_UDX = CHAN_ButtonMask(BUT_UP) | CHAN_ButtonMask(BUT_DOWN) | CHAN_ButtonMask(BUT_EXIT);
static_assert(NAV_BUTTONS == 0x3F000);

// Head of a singly linked list threaded through the widget records. Its order is also the drawing
// order, the order in which touches are tested and the order in which Up and Down move.
guiObject_t *objHEAD;
guiObject_t *objSELECTED;
// The widget on which the current press began. It stays set until the release, and is cleared
// early if that widget is removed, which is how callers notice that a callback took it away.
guiObject_t *objTOUCHED;
guiObject_t *objDIALOG;
// Holds a FULL_REDRAW level. Requests only raise it, and a finished refresh sets it back to
// REDRAW_ONLY_DIRTY.
u8 FullRedraw;
void (*select_notify)(guiObject_t *obj);
u8 in_touch;
u8 change_selection_on_touch = 1;
struct buttonAction button_action;
// A second registration with the same handler, so a dialog can claim the buttons and give them up
// again without disturbing the page's own registration.
struct buttonAction button_modalaction;

typedef void (*draw_fn)(guiObject_t *obj);
// Indexed by GUIType, so the entries must stand in the order of that enum. A null entry makes
// GUI_DrawObject draw nothing for the type.
constexpr draw_fn draw_table[] = {
    nullptr,           // UnknownGUI
    GUI_DrawButton,    // Button
    GUI_DrawLabel,     // Label
    GUI_DrawImage,     // Image
    nullptr,           // CheckBox
    nullptr,           // Dropdown
    GUI_DrawDialog,    // Dialog
    GUI_DrawXYGraph,   // XYGraph
    GUI_DrawBarGraph,  // BarGraph
    GUI_DrawTextSelect,
    GUI_DrawKeyboard,
    GUI_DrawScrollbar,
    GUI_DrawScrollable,
    GUI_DrawRect,
};
// Catches a type added without a table entry, but not two entries that are swapped.
static_assert(ARRAY_COUNT(draw_table) == Rect + 1);

void request_redraw(u8 level) {
    if (level > FullRedraw) FullRedraw = level;
}

// The link that points at obj in the list starting at *head, or none.
guiObject_t **find_link(guiObject_t **head, guiObject_t *obj) {
    // Walks the links rather than the objects, so the caller can unlink with one assignment
    // whether obj is first or in the middle.
    for (guiObject_t **link = head; *link; link = &(*link)->next)
        if (*link == obj) return link;
    return nullptr;
}

// Also searches the inner lists of scrollables. The object looked for is only compared by address
// and not read, so a pointer whose record may have been reused can still be tested.
u8 in_list(guiObject_t *head, guiObject_t *obj) {
    for (guiObject_t *o = head; o; o = o->next) {
        if (o == obj) return 1;
        if (o->Type == Scrollable && in_list(((guiScrollable_t *)o)->head, obj)) return 1;
    }
    return 0;
}

void draw_selection_frame(const guiBox &box) {
    for (int i = 0; i < Display.select_width; i++) {
        int w = box.width - 2 * i, h = box.height - 2 * i;
        if (w <= 0 || h <= 0) break;
        LCD_DrawRect((u16)(box.x + i), (u16)(box.y + i), (u16)w, (u16)h, Display.select_color);
    }
}

// Works in two passes: hidden objects are erased first, and only then are the visible ones drawn.
// In a single pass, erasing a later object could wipe out a neighbour that had just been drawn.
void refresh_list(guiObject_t *start) {
    for (guiObject_t *obj = start; obj; obj = obj->next) {
        if (OBJ_IS_HIDDEN(obj) && OBJ_IS_DIRTY(obj)) {
            GUI_DrawBackground(obj->box.x, obj->box.y, obj->box.width, obj->box.height);
            OBJ_SET_DIRTY(obj, 0);
        }
    }
    for (guiObject_t *obj = start; obj; obj = obj->next) {
        if (OBJ_IS_HIDDEN(obj)) continue;
        // A list with rows is not drawn as a whole; only its dirty inner objects are. An empty one
        // takes the other branch and is drawn like a plain widget.
        if (obj->Type == Scrollable && ((guiScrollable_t *)obj)->head) {
            refresh_list(((guiScrollable_t *)obj)->head);
            OBJ_SET_DIRTY(obj, 0);
        } else if (OBJ_IS_DIRTY(obj)) {
            if (OBJ_IS_TRANSPARENT(obj))
                GUI_DrawBackground(obj->box.x, obj->box.y, obj->box.width, obj->box.height);
            GUI_DrawObject(obj);
        }
    }
}

// The press type is 0 for a press, 1 for a long press and -1 for a release. Releases and Enter
// presses come without coordinates, so coords may be null here.
u8 touch_object(guiObject_t *obj, struct touch *coords, s8 press_type) {
    switch (obj->Type) {
        case Button:
            return GUI_TouchButton(obj, press_type);
        case Label:
            return GUI_TouchLabel(obj, coords, press_type);
        case Image:
            return GUI_TouchImage(obj, coords, press_type);
        case XYGraph:
            return press_type >= 0 ? GUI_TouchXYGraph(obj, coords, (u8)press_type) : 0;
        case TextSelect:
            return GUI_TouchTextSelect(obj, coords, press_type);
        case Keyboard:
            return GUI_TouchKeyboard(obj, coords, press_type);
        case Scrollbar:
            return GUI_TouchScrollbar(obj, coords, press_type);
        default:
            return 0;
    }
}

// The first object in list order that accepts the point gets the touch, and the search ends there.
// Labels, images and graphs without a callback do not accept it, so a touch passes through them to
// objects later in the list.
u8 check_touch_list(guiObject_t *start, struct touch *coords, u8 long_press) {
    for (guiObject_t *obj = start; obj; obj = obj->next) {
        if (OBJ_IS_HIDDEN(obj)) continue;
        u8 inside = coords_in_box(&obj->box, coords);
        u8 hit = 0;
        switch (obj->Type) {
            case Button:
            case TextSelect:
            case Scrollbar:
                hit = inside;
                break;
            case Label:
                hit = inside && ((guiLabel_t *)obj)->pressCallback;
                break;
            case Image:
                hit = inside && ((guiImage_t *)obj)->callback;
                break;
            case XYGraph:
                hit = inside && ((guiXYGraph_t *)obj)->touch_cb;
                break;
            case Keyboard:
                // A keyboard claims a touch wherever it lands, so no object after it is tried.
                hit = 1;
                break;
            case Scrollable:
                // A point inside a list ends the search even when no row object takes it; widgets
                // further along are not offered it.
                if (inside) return check_touch_list(((guiScrollable_t *)obj)->head, coords, long_press);
                break;
            default:
                break;
        }
        if (!hit) continue;
        // A touch that slides onto another widget does nothing.
        if (objTOUCHED && objTOUCHED != obj) return 0;
        objTOUCHED = obj;
        return touch_object(obj, coords, (s8)long_press);
    }
    return 0;
}

void select_new(guiObject_t *obj) {
    if (obj && obj != objSELECTED) GUI_SetSelected(obj);
}

// Returns nonzero when the button has been used up. Left, Right and Enter go to the selected
// widget, Up and Down move the selection, and Exit closes the dialog or drops the selection.
unsigned handle_buttons(u32 button, unsigned flags, void *data) {
    (void)data;
    // Read before the widget acts: if the press closes the dialog, it still counts as taken and
    // does not go on to the page.
    guiObject_t *modal = GUI_IsModal();
    if (button & MASK_LRE) {
        if (objSELECTED) {
            u8 taken = GUI_ObjButton(objSELECTED, button, flags);
            return taken || modal;
        }
        return modal != nullptr;
    }
    if (button & MASK_UDX) {
        // Up, Down and Exit act on the release or the long press. The plain press is only claimed,
        // further down, so that nobody else reacts to it.
        if (flags & (BUTTON_RELEASE | BUTTON_LONGPRESS)) {
            if (button & CHAN_ButtonMask(BUT_DOWN)) {
                select_new(GUI_GetNextSelectable(objSELECTED));
            } else if (button & CHAN_ButtonMask(BUT_UP)) {
                select_new(objSELECTED ? GUI_GetPrevSelectable(objSELECTED) : GUI_GetNextSelectable(nullptr));
            } else if ((flags & BUTTON_RELEASE) && objSELECTED) {
                if (objDIALOG) {
                    DialogClose(objDIALOG, 0);
                } else {
                    guiObject_t *old = objSELECTED;
                    OBJ_SET_DIRTY(old, 1);
                    // Cleared by hand because GUI_SetSelected ignores null. The old object was
                    // marked dirty first, so its selection frame disappears at the next refresh.
                    objSELECTED = nullptr;
                    if (select_notify) select_notify(nullptr);
                }
            }
            return 1;
        }
        // With nothing selected and nothing modal, an Exit press is left to other handlers.
        if ((button & CHAN_ButtonMask(BUT_EXIT)) && !objSELECTED) return modal != nullptr;
        return 1;
    }
    // Any other button reaches here only through the modal registration,
    // which keeps every button away from the page while a dialog is open.
    return 1;
}
}  // namespace

// ---------------------------------------------------------------- list
void connect_object(guiObject_t *obj) {
    // Set even for an object that is already listed, since GUI_ClearRecord has just zeroed its
    // flags.
    obj->flags |= OBJ_USED | OBJ_DIRTY;
    // Creating an object that is already listed (a page rebuilding a widget
    // in place) keeps its place and its followers (GUI_ClearRecord kept the
    // link); appending it again would close the list into a ring that every
    // walk would follow for ever.
    guiObject_t **link = &objHEAD;
    while (*link && *link != obj) link = &(*link)->next;
    if (*link == obj) return;
    obj->next = nullptr;
    *link = obj;
}

void GUI_ClearRecord(guiObject_t *obj, unsigned size) {
    guiObject_t *next = nullptr;
    // The type is read only if the record is found in the current list. Otherwise the storage may
    // never have been filled, and its contents mean nothing.
    if (find_link(&objHEAD, obj)) {
        switch (obj->Type) {
            case Dialog:
            case Scrollable:
                // Their buttons, rows and scroll bar live in the record and
                // follow it in the list: take the whole group down first.
                GUI_RemoveObj(obj);
                break;
            case Scrollbar:
                GUI_RemoveScrollbar(obj);  // its button registration lives in the record
                next = obj->next;
                break;
            case Keyboard:
                GUI_RemoveKeyboard(obj);
                next = obj->next;
                break;
            default:
                next = obj->next;
                break;
        }
    }
    // Size must cover the whole widget, not just the header. The clearing wipes the link as well,
    // so the saved one is put back; it is null for a new record or a removed group.
    memset(obj, 0, size);
    obj->next = next;
}

// Lets the create functions fill another list: they append to whatever list is current. The caller
// has to swap the old head back afterwards. Selection, touch and dialog pointers are not swapped.
guiObject_t *GUI_SwapList(guiObject_t *head) {
    guiObject_t *old = objHEAD;
    objHEAD = head;
    return old;
}

guiObject_t *GUI_ListHead() {
    return objHEAD;
}
u8 GUI_IsInList(guiObject_t *obj) {
    return obj && in_list(objHEAD, obj);
}

void GUI_ForgetObj(guiObject_t *obj) {
    if (objTOUCHED == obj) objTOUCHED = nullptr;
    if (objSELECTED == obj) objSELECTED = nullptr;
}

// Removing a dialog also removes everything listed after it, which includes its buttons. With
// page, dialog, Ok, Cancel in the list, only page is left.
void GUI_RemoveObjFrom(guiObject_t **head, guiObject_t *obj) {
    switch (obj->Type) {
        case Dialog:
            GUI_HandleModalButtons(0);
            while (obj->next) GUI_RemoveObjFrom(head, obj->next);
            if (objDIALOG == obj) objDIALOG = nullptr;
            break;
        case Scrollbar:
            GUI_RemoveScrollbar(obj);
            break;
        case Keyboard:
            GUI_RemoveKeyboard(obj);
            break;
        case Scrollable: {
            // The rows go first, then the scroll bar, which is linked in the outer list but stored
            // inside this record. Left linked, it would point into storage the caller may reuse.
            GUI_RemoveScrollableObjs(obj);
            guiObject_t *bar = &((guiScrollable_t *)obj)->scrollbar.header;
            if (find_link(head, bar)) GUI_RemoveObjFrom(head, bar);
            break;
        }
        default:
            break;
    }
    GUI_ForgetObj(obj);
    guiObject_t **link = find_link(head, obj);
    if (link) *link = obj->next;
    // Cleared so that a stale pointer to this object cannot lead back into the live list.
    obj->next = nullptr;
    obj->flags &= (u8)~OBJ_USED;
    // An emptied list means the page is gone and everything must be repainted. Otherwise the
    // weaker level is enough, and an open dialog stays undisturbed.
    request_redraw(objHEAD ? REDRAW_IF_NOT_MODAL : REDRAW_EVERYTHING);
}

// Looks in the current list first, then in the scrollable that owns the object. Null is ignored,
// and removing an object twice is harmless to the list.
void GUI_RemoveObj(guiObject_t *obj) {
    if (!obj) return;
    guiObject_t **head = &objHEAD;
    if (!find_link(head, obj)) {
        guiScrollable_t *parent = OBJ_IS_SCROLLABLE(obj) ? GUI_FindScrollableParent(obj) : nullptr;
        if (!parent) {
            // Not (or no longer) in a list: never follow its stale links.
            GUI_ForgetObj(obj);
            obj->flags &= (u8)~OBJ_USED;
            return;
        }
        head = &parent->head;
    }
    GUI_RemoveObjFrom(head, obj);
}

void GUI_RemoveAllObjects() {
    while (objHEAD) GUI_RemoveObj(objHEAD);
    request_redraw(REDRAW_EVERYTHING);
}

// Only the pointers are reset. No button registration is dropped, as that would mean reading the
// records.
void GUI_DropAllObjects() {
    objHEAD = objSELECTED = objTOUCHED = objDIALOG = nullptr;
    request_redraw(REDRAW_EVERYTHING);
}

void GUI_RemoveHierObjects(guiObject_t *obj) {
    if (!obj) return;
    if (obj == objHEAD) {
        GUI_RemoveAllObjects();
        return;
    }
    // The predecessor survives, so its link is read again on every turn; one removal may take
    // several objects, as with a dialog. From A, B, C, D, removing at C leaves A and B.
    guiObject_t *prev = objHEAD;
    while (prev && prev->next != obj) prev = prev->next;
    if (!prev) return;
    while (prev->next) GUI_RemoveObj(prev->next);
    request_redraw(REDRAW_IF_NOT_MODAL);
}

u8 GUI_IsEmpty() {
    return objHEAD == nullptr;
}

// A newly hidden object is marked dirty too: that mark makes refresh_list restore the background
// where it stood. Setting the same state again costs no redraw.
void GUI_SetHidden(guiObject_t *obj, u8 state) {
    u8 hidden = state ? OBJ_HIDDEN : 0;
    if ((obj->flags & OBJ_HIDDEN) == hidden) return;
    OBJ_SET_FLAG(obj, OBJ_HIDDEN, hidden);
    OBJ_SET_DIRTY(obj, 1);
}

// An open dialog wins over any other modal object. Callers start their walks at the result, so
// objects listed before it get no touch and no refresh, while those after it do.
guiObject_t *GUI_IsModal() {
    if (objDIALOG) return objDIALOG;
    for (guiObject_t *obj = objHEAD; obj; obj = obj->next)
        if (OBJ_IS_USED(obj) && OBJ_IS_MODAL(obj) && !OBJ_IS_HIDDEN(obj)) return obj;
    return nullptr;
}

void GUI_GetSize(guiObject_t *obj, int *width, int *height) {
    *width = obj->box.width;
    *height = obj->box.height;
}

guiObject_t *GUI_GetTouched() {
    return objTOUCHED;
}
guiObject_t *GUI_GetDialog() {
    return objDIALOG;
}
void GUI_SetDialog(guiObject_t *obj) {
    objDIALOG = obj;
}
u8 GUI_FullRedrawPending() {
    return FullRedraw;
}

// ---------------------------------------------------------------- drawing
void _GUI_Redraw(guiObject_t *obj) {
    OBJ_SET_DIRTY(obj, 1);
}
u8 GUI_ObjectNeedsRedraw(guiObject_t *obj) {
    return OBJ_IS_DIRTY(obj) ? 1 : 0;
}
void GUI_RedrawAllObjects() {
    request_redraw(REDRAW_EVERYTHING);
}

void GUI_DrawObject(guiObject_t *obj) {
    // The cast to unsigned turns a negative type into a large number, so one comparison covers
    // both ends of the table.
    if ((unsigned)obj->Type < ARRAY_COUNT(draw_table) && draw_table[obj->Type]) draw_table[obj->Type](obj);
    if (obj == objSELECTED && obj->Type != Scrollable) draw_selection_frame(obj->box);
    OBJ_SET_DIRTY(obj, 0);
}

void GUI_DrawObjects() {
    for (guiObject_t *obj = objHEAD; obj; obj = obj->next) {
        if (OBJ_IS_HIDDEN(obj))
            OBJ_SET_DIRTY(obj, 0);
        else
            GUI_DrawObject(obj);
    }
}

void GUI_DrawBackground(u16 x, u16 y, u16 w, u16 h) {
    // A widget hanging over the screen edge restores the part that is on
    // screen; the picture has nothing beyond it and would refuse the window.
    if (x >= LCD_WIDTH || y >= LCD_HEIGHT) return;
    // The sum is computed as int and cannot wrap. On a 480-pixel wide screen, x = 470 with w = 20
    // is cut to 10.
    if (x + w > LCD_WIDTH) w = (u16)(LCD_WIDTH - x);
    if (y + h > LCD_HEIGHT) h = (u16)(LCD_HEIGHT - y);
    if (w == 0 || h == 0) return;
    if (FullRedraw) {
        // The whole screen is being repainted: serve only the full-screen request.
        if (x == 0 && y == 0 && w == LCD_WIDTH && h == LCD_HEIGHT)
            LCD_DrawWindowedImageFromFile(0, 0, BACKGROUND_FILE, LCD_WIDTH, LCD_HEIGHT, 0, 0);
        return;
    }
    // Under a dialog the area behind a widget is the dialog's body, not the page picture.
    if (objDIALOG)
        GUI_DialogDrawBackground(x, y, w, h);
    else
        LCD_DrawWindowedImageFromFile(x, y, BACKGROUND_FILE, (s16)w, (s16)h, x, y);
}

void GUI_DrawScreen() {
    LCD_DrawWindowedImageFromFile(0, 0, BACKGROUND_FILE, LCD_WIDTH, LCD_HEIGHT, 0, 0);
    // Nonzero while the objects are drawn, whatever it was before: dialogs then repaint their
    // frame, and widgets asking for their background do not paint the picture a second time.
    FullRedraw = REDRAW_IF_NOT_MODAL;
    GUI_DrawObjects();
    FullRedraw = REDRAW_ONLY_DIRTY;
    LCD_ForceUpdate();
}

void GUI_RefreshScreen() {
    guiObject_t *modal = GUI_IsModal();
    if (FullRedraw) {
        // The full repaint is skipped in one case only: a dialog is open and the request was
        // REDRAW_IF_NOT_MODAL. The request is then dropped, and just the dirty objects from the
        // dialog onwards are drawn.
        if (!modal || modal->Type != Dialog || FullRedraw == REDRAW_EVERYTHING) {
            GUI_DrawScreen();
            return;
        }
        // Keep the page under an open dialog as it is.
        FullRedraw = REDRAW_ONLY_DIRTY;
    }
    refresh_list(modal ? modal : objHEAD);
    LCD_ForceUpdate();
}

struct GuiFitNote GUI_FitNote;

void GUI_SetFittingFont(const char *txt, u8 font, u16 room, u16 *width, u16 *height) {
    static constexpr u8 narrower[] = {NARROW_FONT, TINY_FONT, MICRO_FONT};
    LCD_SetFont(font);
    LCD_GetStringDimensions((const u8 *)txt, width, height);
    u8 best = font;
    u8 taken = 0;
    for (unsigned i = 0; *width > room && i < ARRAY_COUNT(narrower); i++) {
        u8 f = Display.font[narrower[i]].font;
        if (!f || f == best) continue;
        u16 w = 0, h = 0;
        LCD_SetFont(f);
        LCD_GetStringDimensions((const u8 *)txt, &w, &h);
        if (w < *width) {  // only a face that is really narrower for this text
            best = f;
            taken = (u8)(i + 1);
            *width = w;
            *height = h;
        }
    }
    if (taken > GUI_FitNote.narrower) GUI_FitNote.narrower = taken;
    LCD_SetFont(best);
}

// The states of a picture lie below each other in the file: with y_off 0 and height 24, idx 1
// starts at row 24.
void GUI_DrawImageHelper(u16 x, u16 y, const struct ImageMap *map, u8 idx) {
    LCD_DrawWindowedImageFromFile(x, y, map->file, (s16)map->width, (s16)map->height, map->x_off,
                                  (u16)(map->y_off + idx * map->height));
}

void GUI_DrawTextCentered(const struct guiBox *box, const char *txt, u16 color) {
    u16 w = 0, h = 0;
    LCD_GetStringDimensions((const u8 *)txt, &w, &h);
    // Signed arithmetic, because a text wider than the box gives a negative offset. A 40-pixel
    // text in a 96-pixel box at x = 10 starts at 38.
    int x = box->x + ((int)box->width - w) / 2;
    // Centred: the descenders of g, p, y end inside the rim of a 16-high plate.
    int y = box->y + ((int)box->height - h) / 2;
    LCD_SetFontColor(color);
    LCD_PrintStringXY((unsigned)(x < box->x ? box->x : x), (unsigned)(y < box->y ? box->y : y), txt);
}

// ---------------------------------------------------------------- input
u8 coords_in_box(const struct guiBox *box, const struct touch *coords) {
    // The left and top edges belong to the box, the right and bottom ones do not: x = 10 with
    // width 20 covers 10 to 29. The separate equality test lets a box of zero size still be hit at
    // its corner.
    return (coords->x == box->x || (coords->x > box->x && coords->x < box->x + box->width)) &&
           (coords->y == box->y || (coords->y > box->y && coords->y < box->y + box->height));
}

u8 GUI_CheckTouch(struct touch *coords, u8 long_press) {
    in_touch = 1;
    guiObject_t *modal = GUI_IsModal();
    u8 taken = check_touch_list(modal ? modal : objHEAD, coords, long_press);
    in_touch = 0;
    return taken;
}

// Ends the press for the widget it began on, wherever the finger is now. The selection follows
// only afterwards, and only if the widget is still the touched one.
void GUI_TouchRelease() {
    in_touch = 1;
    guiObject_t *obj = objTOUCHED;
    if (obj) {
        touch_object(obj, nullptr, -1);
        // The callback may have removed the object (a page change): then objTOUCHED is clear.
        if (change_selection_on_touch && objTOUCHED == obj && OBJ_IS_SELECTABLE(obj)) GUI_SetSelected(obj);
    }
    objTOUCHED = nullptr;
    in_touch = 0;
}

u8 GUI_InTouch() {
    return in_touch;
}
void GUI_ChangeSelectionOnTouch(int enable) {
    change_selection_on_touch = enable ? 1 : 0;
}

void GUI_HandleButtons(u8 enable) {
    if (enable)
        BUTTON_RegisterCallback(&button_action, NAV_BUTTONS,
                                BUTTON_PRESS | BUTTON_RELEASE | BUTTON_LONGPRESS | BUTTON_PRIORITY,
                                handle_buttons, nullptr);
    else
        BUTTON_UnregisterCallback(&button_action);
}

void GUI_HandleModalButtons(u8 enable) {
    if (enable)
        BUTTON_RegisterCallback(&button_modalaction, ALL_BUTTONS,
                                BUTTON_PRESS | BUTTON_RELEASE | BUTTON_LONGPRESS | BUTTON_PRIORITY,
                                handle_buttons, nullptr);
    else
        BUTTON_UnregisterCallback(&button_modalaction);
}

// Only a selected TextSelect that has an input callback reacts; for anything else the input is
// ignored.
void GUI_HandleInput(int source, int value) {
    if (!objSELECTED || objSELECTED->Type != TextSelect) return;
    guiTextSelect_t *select = (guiTextSelect_t *)objSELECTED;
    if (!select->InputValueCB) return;
    select->InputValueCB(objSELECTED, source, value, select->cb_data);
    OBJ_SET_DIRTY(objSELECTED, 1);
}

u8 GUI_ObjButton(guiObject_t *obj, u32 button, unsigned int flags) {
    // Release is tested first, so an event flagged as both release and long press counts as a
    // release.
    s8 press_type = (flags & BUTTON_RELEASE) ? -1 : (flags & BUTTON_LONGPRESS) ? 1 : 0;
    switch (obj->Type) {
        case TextSelect:
            GUI_PressTextSelect(obj, button, press_type);
            return 1;
        case Button:
        case Label:
        case Image: {
            if (!(button & CHAN_ButtonMask(BUT_ENTER))) return 0;
            // The callback may open another page whose widgets reuse this
            // record, so nothing of it is read after the call.
            const u8 is_button = obj->Type == Button;
            // Enter is played through the touch path, so the widget must look touched, just as it
            // would under a finger.
            objTOUCHED = obj;
            u8 taken = touch_object(obj, nullptr, press_type);
            // The Enter press ends with its release, like a touch.
            if (press_type < 0 && objTOUCHED == obj) objTOUCHED = nullptr;
            return is_button ? taken : 1;
        }
        default:
            return 0;
    }
}

// ---------------------------------------------------------------- selection
guiObject_t *GUI_GetSelected() {
    return objSELECTED;
}

// Both the old and the new object become dirty, one to lose its frame and one to gain it. The
// notify function runs when GUI_GetSelected already returns the new object. Null is ignored.
void GUI_SetSelected(guiObject_t *obj) {
    if (!obj || obj == objSELECTED) return;
    if (objSELECTED) OBJ_SET_DIRTY(objSELECTED, 1);
    objSELECTED = obj;
    if (select_notify) select_notify(obj);
    OBJ_SET_DIRTY(obj, 1);
}

void GUI_SelectQuiet(guiObject_t *obj) {
    if (objSELECTED) OBJ_SET_DIRTY(objSELECTED, 1);
    objSELECTED = obj;
    if (obj) OBJ_SET_DIRTY(obj, 1);
}

void GUI_SetSelectable(guiObject_t *obj, u8 selectable) {
    OBJ_SET_FLAG(obj, OBJ_SELECTABLE, selectable);
    // The selection is dropped without a call to the notify function.
    if (!selectable && obj == objSELECTED) objSELECTED = nullptr;
    OBJ_SET_DIRTY(obj, 1);
}

u8 GUI_IsSelectable(guiObject_t *obj) {
    return OBJ_IS_SELECTABLE(obj) ? 1 : 0;
}

void GUI_Select1stSelectableObj() {
    for (guiObject_t *obj = objHEAD; obj; obj = obj->next) {
        if (OBJ_IS_SELECTABLE(obj)) {
            GUI_SetSelected(obj);
            return;
        }
    }
}

void GUI_SelectionNotify(void (*notify_cb)(guiObject_t *obj)) {
    select_notify = notify_cb;
}

// Tries the rest of the object's own list, then the objects after that list, then starts again
// from the top. From the last of A, B, C it gives A.
guiObject_t *GUI_GetNextSelectable(guiObject_t *origObj) {
    if (!objHEAD) return nullptr;
    if (origObj && OBJ_IS_SCROLLABLE(origObj)) {
        guiScrollable_t *parent = GUI_FindScrollableParent(origObj);
        if (parent) {
            guiObject_t *next = GUI_ScrollableGetNextSelectable(parent, origObj);
            if (next) return next;
            origObj = &parent->header;
        }
    }
    // An origin that has left the list cannot be followed through its link, so the search starts
    // afresh.
    if (origObj && !in_list(objHEAD, origObj)) origObj = nullptr;
    guiObject_t *modal = GUI_IsModal();
    guiObject_t *start = origObj ? origObj->next : (modal ? modal : objHEAD);
    for (guiObject_t *obj = start; obj; obj = obj->next) {
        if (OBJ_IS_HIDDEN(obj) || !OBJ_IS_SELECTABLE(obj)) continue;
        if (obj->Type == Scrollable) return GUI_ScrollableGetNextSelectable((guiScrollable_t *)obj, nullptr);
        return obj;
    }
    // The restart passes null, and a search from null ends here without another, so the recursion
    // goes one level deep.
    return origObj ? GUI_GetNextSelectable(nullptr) : nullptr;
}

guiObject_t *GUI_GetPrevSelectable(guiObject_t *origObj) {
    if (origObj && OBJ_IS_SCROLLABLE(origObj)) {
        guiScrollable_t *parent = GUI_FindScrollableParent(origObj);
        if (parent) {
            guiObject_t *prev = GUI_ScrollableGetPrevSelectable(parent, origObj);
            if (prev) return prev;
            origObj = &parent->header;
        }
    }
    guiObject_t *modal = GUI_IsModal();
    guiObject_t *last = nullptr;
    guiObject_t *obj = modal ? modal : objHEAD;
    // The links run forwards only, so the walk remembers the latest selectable object until it
    // reaches the origin. With a null origin it runs to the end and finds the last one.
    for (; obj && obj != origObj; obj = obj->next)
        if (!OBJ_IS_HIDDEN(obj) && OBJ_IS_SELECTABLE(obj)) last = obj;
    // Nothing selectable comes before the origin, so wrap round to the last one after it: in A, B,
    // C, going back from A gives C.
    if (obj && !last) {
        for (obj = origObj->next; obj; obj = obj->next)
            if (!OBJ_IS_HIDDEN(obj) && OBJ_IS_SELECTABLE(obj)) last = obj;
    }
    // With no other candidate the origin itself is returned, and select_new then changes nothing.
    if (!last) last = origObj;
    if (last && last->Type == Scrollable)
        last = GUI_ScrollableGetPrevSelectable((guiScrollable_t *)last, nullptr);
    return last;
}
