// The widget toolkit: one list of on-screen objects per page, drawn over the
// background picture, redrawn when dirty, and driven by touch and the six
// navigation buttons. Widget records are caller storage; nothing is allocated.
#pragma once

#include "common.h"
#include "target.h"

#include "buttons.h"
#include "inputs.h"
#include "music.h"
#include "config/language.h"

// ---------------------------------------------------------------- object model
struct guiBox {
    // In screen pixels from the top left corner. All four are unsigned, so code that subtracts
    // sizes has to work in int or check the order first.
    u16 x, y, width, height;
};

// The values index the drawing table in gui.cpp, whose length is checked against Rect. A new type
// needs an entry there at the same position, and that check has to follow the new last value.
enum GUIType {
    UnknownGUI = 0,
    Button = 1,
    Label = 2,
    Image = 3,
    CheckBox = 4,
    Dropdown = 5,
    Dialog = 6,
    XYGraph = 7,
    BarGraph = 8,
    TextSelect = 9,
    Keyboard = 10,
    Scrollbar = 11,
    Scrollable = 12,
    Rect = 13,
};

// The eight values fill the u8 flags field of guiHeader completely; another flag would need a
// wider field.
enum ObjFlags {
    OBJ_USED = 0x01,
    // Left out of drawing, touch and the search for the next or previous selectable object.
    // Together with OBJ_DIRTY it means the area still has to be erased.
    OBJ_HIDDEN = 0x02,
    OBJ_MODAL = 0x04,
    OBJ_DIRTY = 0x08,
    // The widget does not paint its whole box, so refresh_list restores the background under it
    // before drawing it again.
    OBJ_TRANSPARENT = 0x10,
    OBJ_SELECTABLE = 0x20,
    OBJ_SCROLLABLE = 0x40,  // lives in a scrollable list's own object list
    OBJ_ROW_START = 0x80,   // first object of a row of a scrollable list
};

// The first member of every widget struct below. That makes a guiObject_t pointer and a pointer to
// the widget the same address, and the casts all over the toolkit depend on it, so nothing may be
// placed before it.
struct guiHeader {
    struct guiBox box;
    // The link is part of the record, so an object can be in one list at a time, and its storage
    // must stay valid until it is removed.
    struct guiHeader *next;
    enum GUIType Type;
    u8 flags;
};
typedef struct guiHeader guiObject_t;

// Ordered by strength, since requests are merged by keeping the larger value. The middle level
// gives way to an open dialog; the highest repaints the page under it as well.
enum FULL_REDRAW { REDRAW_ONLY_DIRTY = 0, REDRAW_IF_NOT_MODAL = 1, REDRAW_EVERYTHING = 2 };

// A rectangle within an image file. Width and height are the size of one state; further states are
// found by stepping down whole heights from y_off.
struct ImageMap {
    const char *file;
    u16 width;
    u16 height;
    u16 x_off;
    u16 y_off;
};

// Indexes for image_map. FILE_LAST is the size of that array, so new names belong before it and
// need an entry at the matching place.
enum ImageNames {
    FILE_BTN_MENUITEM = 0,
    FILE_BTN96_24,
    FILE_BTN48_24,
    FILE_BTN96_16,
    FILE_BTN64_16,
    FILE_BTN48_16,
    FILE_BTN32_16,
    FILE_SPIN192,
    FILE_SPIN96,
    FILE_SPIN64,
    FILE_SPIN32,
    FILE_SPINPRESS96,
    FILE_SPINPRESS64,
    FILE_SPINPRESS32,
    FILE_ARROW_16_UP,
    FILE_ARROW_16_DOWN,
    FILE_ARROW_16_RIGHT,
    FILE_ARROW_16_LEFT,
    FILE_LAST,
};
extern const struct ImageMap image_map[FILE_LAST];

// ---------------------------------------------------------------- simple widgets
enum ButtonType {
    // Not interchangeable with the ImageNames values: BUTTON_96 is 2, but FILE_BTN96_24 is 1.
    BUTTON_MENUITEM = 0,
    BUTTON_SMALLSCREEN = 1,
    BUTTON_96 = 2,
    BUTTON_48 = 3,
    BUTTON_96x16 = 4,
    BUTTON_64x16 = 5,
    BUTTON_48x16 = 6,
    BUTTON_32x16 = 7,
};

enum { FLAG_ENABLE = 1, FLAG_LONGPRESS = 2 };

// Gives the text on request, so it can differ from one call to the next; the dialog's Ok and
// Cancel look up their translation this way.
typedef const char *(*but_str_cb)(guiObject_t *obj, const void *data);
typedef void (*but_cb)(guiObject_t *obj, const void *data);

struct guiButton {
    struct guiHeader header;
    struct LabelDesc desc;
    struct ImageMap image;
    but_str_cb strCallback;
    but_cb CallBack;
    const void *cb_data;
    u16 fontColor;
    u8 flags;
};
typedef struct guiButton guiButton_t;

// With dtNone no button is created and the selection stays where it was. Such a dialog is closed
// by calling DialogClose, or by Exit while some object is selected.
enum DialogType { dtOk = 0, dtCancel = 1, dtOkCancel = 2, dtNone = 3 };

typedef const char *(*dialog_str_cb)(guiObject_t *obj, void *data);
// Called after the dialog has left the list, so it may open another one in the same record. State
// is 1 for Ok, 0 for Cancel and Exit, or whatever the caller of DialogClose passed.
typedef void (*dialog_cb)(u8 state, void *data);

// Holds its own buttons, so one record is all the storage a dialog needs. It must stay valid while
// the dialog is open, because the list links run through the buttons as well.
struct guiDialog {
    struct guiHeader header;
    // Where the message was last drawn, used to erase it before the next text. A width or height
    // of zero makes the next draw paint the whole frame.
    struct guiBox txtbox;
    struct guiButton but1;
    struct guiButton but2;
    // Only the pointer is kept, so the text must outlive the dialog.
    const char *title;
    dialog_str_cb string_cb;
    dialog_cb CallBack;
    // Has two meanings: the argument for string_cb if there is one, otherwise the message text
    // itself.
    void *cbData;
    guiObject_t *prev_selected;  // selection before the dialog opened
};
typedef struct guiDialog guiDialog_t;

typedef void (*img_cb)(guiObject_t *obj, s8 press_type, const void *data);

struct guiImage {
    struct guiHeader header;
    const char *file;
    u16 x_off;
    u16 y_off;
    u32 crc;
    // May be null; the image then lets touches through to the objects listed after it.
    img_cb callback;
    const void *cb_data;
};
typedef struct guiImage guiImage_t;

typedef const char *(*label_str_cb)(guiObject_t *obj, const void *data);
typedef void (*label_press_cb)(guiObject_t *obj, s8 press_type, const void *data);

struct guiLabel {
    struct guiHeader header;
    struct LabelDesc desc;
    label_str_cb strCallback;
    // May be null, which makes the label pure display: touches inside it go on to later objects.
    label_press_cb pressCallback;
    const void *cb_data;
};
typedef struct guiLabel guiLabel_t;

typedef void (*rect_cb)(guiObject_t *obj, const void *data);

struct guiRect {
    struct guiHeader header;
    struct LabelDesc desc;
    rect_cb CallBack;
    const void *cbData;
};
typedef struct guiRect guiRect_t;

// ---------------------------------------------------------------- selectors and lists
enum TextSelectType {
    TEXTSELECT_224 = 0,
    TEXTSELECT_128 = 1,
    TEXTSELECT_64 = 2,
    TEXTSELECT_96 = 3,
    TEXTSELECT_SMALLSCREEN = 4,
    TEXTSELECT_VERT_64 = 5,
};

typedef const char *(*textsel_value_cb)(guiObject_t *obj, int dir, void *data);
typedef void (*textsel_select_cb)(guiObject_t *obj, void *data);
// Receives the source and value handed to GUI_HandleInput while this selector is the selected
// object. The selector is redrawn afterwards, whatever text is returned.
typedef const char *(*textsel_input_cb)(guiObject_t *obj, int src, int value, void *data);

struct guiTextSelect {
    struct guiHeader header;
    struct ImageMap button;
    u8 state;
    enum TextSelectType type;
    u16 fontColor;
    textsel_value_cb ValueCB;
    textsel_select_cb SelectCB;
    textsel_input_cb InputValueCB;
    void *cb_data;
    struct LabelDesc desc;
    u8 enable;  // 1: arrows shown and active, 2: middle press active
};
typedef struct guiTextSelect guiTextSelect_t;

typedef int (*scrollbar_cb)(guiObject_t *parent, u8 pos, s8 direction, void *data);

struct guiScrollbar {
    struct guiHeader header;
    u8 state;
    u8 num_items;
    u8 cur_pos;
    // The button registration lives inside the record, so GUI_RemoveScrollbar must run before the
    // record is cleared or reused. GUI_ClearRecord and GUI_RemoveObjFrom both see to that.
    struct buttonAction action;
    guiObject_t *parent;
    scrollbar_cb callback;
    void *cb_data;
};
typedef struct guiScrollbar guiScrollbar_t;

typedef int (*scroll_row_cb)(int absrow, int relrow, int y, void *data);
typedef guiObject_t *(*scroll_getobj_cb)(int relrow, int col, void *data);
typedef int (*scroll_size_cb)(int absrow, void *data);

struct guiScrollable {
    struct guiHeader header;
    // Rows are counted in a u8, so a list holds at most 255 items.
    u8 item_count;
    u8 row_height;
    u8 selectable_rows;
    u8 visible_rows;
    u8 cur_row;
    u8 max_visible_rows;
    // The row objects form a list of their own and are not linked in the page's list. Code that
    // starts from a row object needs GUI_FindScrollableParent to get back to this record.
    guiObject_t *head;
    // Stored here but linked in the outer list, so removing the scrollable has to unlink it
    // separately.
    struct guiScrollbar scrollbar;
    scroll_row_cb row_cb;
    scroll_getobj_cb getobj_cb;
    scroll_size_cb size_cb;
    void *cb_data;
};
typedef struct guiScrollable guiScrollable_t;

// ---------------------------------------------------------------- graphs and keyboard
enum BarGraphDirection {
    BAR_HORIZONTAL = 0,
    BAR_VERTICAL = 1,
    TRIM_HORIZONTAL = 2,
    TRIM_INVHORIZONTAL = 3,
    TRIM_VERTICAL = 4,
};

typedef s32 (*bar_cb)(void *data);

struct guiBarGraph {
    struct guiHeader header;
    s16 min;
    s16 max;
    u8 direction;
    bar_cb CallBack;
    void *cb_data;
};
typedef struct guiBarGraph guiBarGraph_t;

typedef s32 (*xy_cb)(s32 xval, void *data);
typedef u8 (*xy_point_cb)(s16 *x, s16 *y, u8 pos, void *data);
typedef u8 (*xy_touch_cb)(s16 x, s16 y, void *data);

struct guiXYGraph {
    struct guiHeader header;
    s16 min_x, min_y, max_x, max_y;
    u16 grid_x, grid_y;
    xy_cb CallBack;
    xy_point_cb point_cb;
    // Without it the graph ignores touches, and they reach the objects listed after it.
    xy_touch_cb touch_cb;
    void *cb_data;
    s16 marked;  // the point drawn as being edited; -1: none
};
typedef struct guiXYGraph guiXYGraph_t;
// Marks point `pos` (as the point callback numbers them) as the one being
// edited; -1 marks none.
void GUI_XYGraphMarkPoint(guiXYGraph_t *graph, int pos);

enum KeyboardType { KEYBOARD_ALPHA = 0, KEYBOARD_NUM = 1, KEYBOARD_SPECIAL = 2 };
enum { KB_FLAG_CAPS = 1, KB_FLAG_HIGHLIGHT = 2 };

typedef void (*kb_cb)(guiObject_t *obj, void *data);

struct guiKeyboard {
    struct guiHeader header;
    u8 last_row;
    u8 last_col;
    u8 lastchar;
    char *text;
    s32 max_size;
    u8 flags;
    enum KeyboardType type;
    // Registered from inside the record, as with the scroll bar: GUI_RemoveKeyboard has to come
    // before the storage is cleared.
    struct buttonAction action;
    kb_cb CallBack;
    void *cb_data;  // s32 result: 1 on Done, 0 on Exit
};
typedef struct guiKeyboard guiKeyboard_t;

// ---------------------------------------------------------------- object list
void connect_object(guiObject_t *obj);
// Clears a widget record before its create function fills it. A record that is
// still listed keeps its place (and, for a dialog or list, is removed first).
void GUI_ClearRecord(guiObject_t *obj, unsigned size);
// Accepts null and objects that are no longer listed. It also drops selection and touch references
// to the object, so pointers from GUI_GetSelected should be read again afterwards.
void GUI_RemoveObj(guiObject_t *obj);
void GUI_RemoveObjFrom(guiObject_t **head, guiObject_t *obj);  // obj must be linked in *head
// Forgets every listed object without reading its record: for storage that
// is already gone (a test's widgets on its stack) or about to be reused whole.
void GUI_DropAllObjects();
void GUI_RemoveAllObjects();
// Removes obj and everything listed after it, which takes down whatever was created later on top
// of a page. An obj that is not in the list changes nothing.
void GUI_RemoveHierObjects(guiObject_t *obj);
u8 GUI_IsEmpty();
void GUI_SetHidden(guiObject_t *obj, u8 state);
guiObject_t *GUI_IsModal();
void GUI_GetSize(guiObject_t *obj, int *width, int *height);

// drawing
void _GUI_Redraw(guiObject_t *obj);
u8 GUI_ObjectNeedsRedraw(guiObject_t *obj);
void GUI_RedrawAllObjects();
void GUI_RefreshScreen();
void GUI_DrawScreen();
void GUI_DrawBackground(u16 x, u16 y, u16 w, u16 h);
void GUI_DrawObject(guiObject_t *obj);
void GUI_DrawObjects();
void GUI_DrawImageHelper(u16 x, u16 y, const struct ImageMap *map, u8 idx);
// Sets the font of a text to be drawn in a plate or button `room` pixels wide:
// the given font, or the first narrower face of the style (narrow, tiny, micro)
// it fits in. Gives the text's size in the chosen font.
void GUI_SetFittingFont(const char *txt, u8 font, u16 room, u16 *width, u16 *height);
// The longest label text GUI_CutToWidth handles, with its end byte.
enum { LABEL_CUT_SIZE = 256 };
const char *GUI_CutToWidth(const char *txt, u16 room);
const char *GUI_FitToBox(const char *txt, u16 room, u16 box_h);
// What the texts drawn since the last clear needed to fit their places: the
// narrowest of the style's narrower faces taken (0: none, 1: the narrow
// face, 2: the tiny one, 3: the micro one), and whether a line was cut with ".." or broken
// in two. Kept for the screen checks of every page in every language: a
// translation too long for its place shows here.
struct GuiFitNote {
    u8 narrower;
    u8 cut;
    u8 wrapped;
};
extern struct GuiFitNote GUI_FitNote;
// Prints txt in the current font, centred in box; a text too big for the box
// starts at its top left corner rather than outside it.
void GUI_DrawTextCentered(const struct guiBox *box, const char *txt, u16 color);

// input
u8 GUI_CheckTouch(struct touch *coords, u8 long_press);
// Must follow each touch accepted by GUI_CheckTouch. Until it runs, the widget stays the touched
// one and touches on other widgets are refused.
void GUI_TouchRelease();
u8 GUI_InTouch();
void GUI_ChangeSelectionOnTouch(int enable);
void GUI_HandleButtons(u8 enable);
void GUI_HandleModalButtons(u8 enable);
void GUI_HandleInput(int source, int value);
// Returns nonzero if the widget used the button. A TextSelect takes whatever it is given, while
// buttons, labels and images respond to Enter alone.
u8 GUI_ObjButton(guiObject_t *obj, u32 button, unsigned int flags);

// selection
guiObject_t *GUI_GetSelected();
void GUI_SetSelected(guiObject_t *obj);
void GUI_SetSelectable(guiObject_t *obj, u8 selectable);
u8 GUI_IsSelectable(guiObject_t *obj);
void GUI_Select1stSelectableObj();
void GUI_SelectionNotify(void (*notify_cb)(guiObject_t *obj));
// Null as origin means from the start: the open dialog if there is one, else the head of the list.
// The result is null only when nothing selectable is found, and the selection itself is not
// changed.
guiObject_t *GUI_GetNextSelectable(guiObject_t *origObj);
guiObject_t *GUI_GetPrevSelectable(guiObject_t *origObj);

// shared with the widget files
u8 coords_in_box(const struct guiBox *box, const struct touch *coords);
guiObject_t *GUI_GetTouched();
guiObject_t *GUI_GetDialog();
void GUI_SetDialog(guiObject_t *obj);
u8 GUI_FullRedrawPending();
guiObject_t *GUI_SwapList(guiObject_t *head);  // make head the current list, return the old one
guiObject_t *GUI_ListHead();
void GUI_ForgetObj(guiObject_t *obj);    // clear selection/touch references to obj
void GUI_SelectQuiet(guiObject_t *obj);  // select without calling the notify function
u8 GUI_IsInList(guiObject_t *obj);       // linked in the current list (or a list inside it)

// ---------------------------------------------------------------- simple widgets
guiObject_t *GUI_CreateButton(guiButton_t *button, u16 x, u16 y, enum ButtonType type, but_str_cb strCallback,
                              u16 fontColor, but_cb CallBack, const void *cb_data);
guiObject_t *GUI_CreateIcon(guiButton_t *button, u16 x, u16 y, const struct ImageMap *image, but_cb CallBack,
                            const void *cb_data);
u16 GUI_ButtonWidth(enum ButtonType type);
u16 GUI_ButtonHeight(enum ButtonType type);
u8 GUI_IsButtonLongPress(guiObject_t *obj);
void GUI_ButtonEnable(guiObject_t *obj, u8 enable);
void GUI_DrawButton(guiObject_t *obj);
u8 GUI_TouchButton(guiObject_t *obj, int press_type);

guiObject_t *GUI_CreateDialog(guiDialog_t *dialog, u16 x, u16 y, u16 width, u16 height, const char *title,
                              dialog_str_cb string_cb, dialog_cb CallBack, enum DialogType dgType,
                              void *data);
// Works only on a dialog that is still listed, so a second call does nothing and the callback runs
// once. Afterwards the earlier selection returns if that object still exists in the list.
void DialogClose(guiObject_t *obj, u8 state);
void GUI_DialogDrawBackground(u16 x, u16 y, u16 w, u16 h);
void GUI_DrawDialog(guiObject_t *obj);

guiObject_t *GUI_CreateImageOffset(guiImage_t *image, u16 x, u16 y, u16 width, u16 height, u16 x_off,
                                   u16 y_off, const char *file, img_cb CallBack, const void *cb_data);
void GUI_ChangeImage(guiImage_t *image, const char *file, u16 x_off, u16 y_off);
void GUI_ReplaceImage(guiImage_t *image, const char *file, u16 x_off, u16 y_off);
void GUI_DrawImage(guiObject_t *obj);
u8 GUI_TouchImage(guiObject_t *obj, struct touch *coords, s8 press_type);

guiObject_t *GUI_CreateLabelBox(guiLabel_t *label, u16 x, u16 y, u16 width, u16 height,
                                const struct LabelDesc *desc, label_str_cb strCallback,
                                label_press_cb pressCallback, const void *data);
void GUI_SetLabelDesc(guiLabel_t *label, const struct LabelDesc *desc);
void GUI_DrawLabel(guiObject_t *obj);
u8 GUI_TouchLabel(guiObject_t *obj, struct touch *coords, s8 press_type);
void GUI_DrawLabelHelper(u16 obj_x, u16 obj_y, u16 obj_w, u16 obj_h, const char *str,
                         const struct LabelDesc *desc, u8 is_selected);

guiObject_t *GUI_CreateRect(guiRect_t *rect, u16 x, u16 y, u16 width, u16 height,
                            const struct LabelDesc *desc);
guiObject_t *GUI_CreateRectCB(guiRect_t *rect, u16 x, u16 y, u16 width, u16 height,
                              const struct LabelDesc *desc, rect_cb CallBack, const void *data);
void GUI_DrawRect(guiObject_t *obj);

// ---------------------------------------------------------------- selectors and lists
guiObject_t *GUI_CreateTextSelect(guiTextSelect_t *select, u16 x, u16 y, enum TextSelectType type,
                                  textsel_select_cb select_cb, textsel_value_cb value_cb, void *cb_data);
guiObject_t *GUI_CreateTextSource(guiTextSelect_t *select, u16 x, u16 y, enum TextSelectType type,
                                  textsel_select_cb select_cb, textsel_value_cb value_cb,
                                  textsel_input_cb input_value_cb, void *cb_data);
void GUI_TextSelectEnable(guiTextSelect_t *select, u8 enable);
u8 GUI_IsTextSelectEnabled(guiObject_t *obj);
void GUI_TextSelectEnablePress(guiTextSelect_t *select, u8 enable);
s32 GUI_TextSelectHelper(s32 value, s32 min, s32 max, s8 dir, u32 shortstep, u32 longstep, u8 *_changed);
void GUI_DrawTextSelect(guiObject_t *obj);
u8 GUI_TouchTextSelect(guiObject_t *obj, struct touch *coords, s8 press_type);
u8 GUI_PressTextSelect(guiObject_t *obj, u32 button, s8 press_type);

guiObject_t *GUI_CreateScrollbar(guiScrollbar_t *scrollbar, u16 x, u16 y, u16 height, u8 num_items,
                                 guiObject_t *parent, scrollbar_cb press_cb, void *data);
void GUI_SetScrollbar(guiScrollbar_t *scrollbar, u8 pos);
u8 GUI_GetScrollbarNumItems(guiScrollbar_t *scrollbar);
void GUI_DrawScrollbar(guiObject_t *obj);
u8 GUI_TouchScrollbar(guiObject_t *obj, struct touch *coords, s8 press_type);
void GUI_RemoveScrollbar(guiObject_t *obj);  // drops its button registration

guiObject_t *GUI_CreateScrollable(guiScrollable_t *scrollable, u16 x, u16 y, u16 width, u16 height,
                                  u8 row_height, u8 item_count, scroll_row_cb row_cb,
                                  scroll_getobj_cb getobj_cb, scroll_size_cb size_cb, void *data);
guiObject_t *GUI_GetScrollableObj(guiScrollable_t *scrollable, int row, int col);
guiObject_t *GUI_ShowScrollableRowCol(guiScrollable_t *scrollable, int absrow, int col);
guiObject_t *GUI_ShowScrollableRowOffset(guiScrollable_t *scrollable, int row_idx);
int GUI_ScrollableGetObjRowOffset(guiScrollable_t *scrollable, guiObject_t *obj);
int GUI_ScrollableCurrentRow(guiScrollable_t *scrollable);
int GUI_ScrollableVisibleRows(guiScrollable_t *scrollable);
guiScrollable_t *GUI_FindScrollableParent(guiObject_t *obj);
// Null for obj asks for the first selectable object of the list, and in the Prev function for the
// last. A null result lets the caller carry on outside the list.
guiObject_t *GUI_ScrollableGetNextSelectable(guiScrollable_t *scrollable, guiObject_t *obj);
guiObject_t *GUI_ScrollableGetPrevSelectable(guiScrollable_t *scrollable, guiObject_t *obj);
void GUI_DrawScrollable(guiObject_t *obj);
void GUI_RemoveScrollableObjs(guiObject_t *obj);

// ---------------------------------------------------------------- graphs and keyboard
guiObject_t *GUI_CreateBarGraph(guiBarGraph_t *graph, u16 x, u16 y, u16 width, u16 height, s16 min, s16 max,
                                u8 direction, bar_cb Callback, void *cb_data);
void GUI_DrawBarGraph(guiObject_t *obj);

guiObject_t *GUI_CreateXYGraph(guiXYGraph_t *graph, u16 x, u16 y, u16 width, u16 height, s16 min_x, s16 min_y,
                               s16 max_x, s16 max_y, u16 gridx, u16 gridy, xy_cb Callback,
                               xy_point_cb point_cb, xy_touch_cb touch_cb, void *cb_data);
void GUI_DrawXYGraph(guiObject_t *obj);
// Takes an unsigned press type, unlike the other touch functions, so the dispatcher does not pass
// releases on to it.
u8 GUI_TouchXYGraph(guiObject_t *obj, struct touch *coords, u8 long_press);

guiObject_t *GUI_CreateKeyboard(guiKeyboard_t *keyboard, enum KeyboardType type, char *text, s32 max_size,
                                kb_cb CallBack, void *cb_data);
void GUI_DrawKeyboard(guiObject_t *obj);
u8 GUI_TouchKeyboard(guiObject_t *obj, struct touch *coords, s8 press_type);
void GUI_RemoveKeyboard(guiObject_t *obj);  // drops its button registration

// Flag helpers.
#define OBJ_IS_USED(o) ((o)->flags & OBJ_USED)
// These tests yield the masked bit, not 1: a hidden object gives 0x02. Use them as conditions, and
// convert with ? 1 : 0 where a plain flag is expected.
#define OBJ_IS_HIDDEN(o) ((o)->flags & OBJ_HIDDEN)
#define OBJ_IS_MODAL(o) ((o)->flags & OBJ_MODAL)
#define OBJ_IS_DIRTY(o) ((o)->flags & OBJ_DIRTY)
#define OBJ_IS_TRANSPARENT(o) ((o)->flags & OBJ_TRANSPARENT)
#define OBJ_IS_SELECTABLE(o) ((o)->flags & OBJ_SELECTABLE)
#define OBJ_IS_SCROLLABLE(o) ((o)->flags & OBJ_SCROLLABLE)
#define OBJ_IS_ROWSTART(o) ((o)->flags & OBJ_ROW_START)
// Uses o more than once, so the argument must have no side effects. With flags 0x29, clearing
// OBJ_DIRTY (0x08) leaves 0x21, and the other bits stay as they were.
#define OBJ_SET_FLAG(o, f, v) ((o)->flags = (v) ? ((o)->flags | (f)) : ((o)->flags & ~(f)))
// Only marks the object; nothing is drawn until the next refresh, so several changes in between
// cost one redraw.
#define OBJ_SET_DIRTY(o, v) OBJ_SET_FLAG(o, OBJ_DIRTY, v)
