// The page manager: the page table, the page stack, page changes, the page
// button handler, the common header and Ok/Cancel buttons, quick pages and the
// three menus.
#include "pages/480x272x16/pages.h"

#include <cstring>

#include "buttons.h"
#include "config/language.h"
#include "inputs.h"
#include "protocol/protocol.h"
#include "telemetry.h"
#include "target.h"

// A single set of widget storage serves every page. PAGE_RemoveAllObjects zeroes it on each page
// change, so no pointer into it may be used after that.
struct gui_objs_t gui_objs;
// Shared page state. Unlike gui_objs it is not cleared by a page change here, so an init has to
// set the fields it relies on, as menu_init does with menu_id.
struct pagemem_t pagemem;

// Indexed directly by page id, so the rows must stay in the order of enum PageID. Init is called
// without a null check and must be set; event and exit may be null. Names are stored untranslated
// and pass through _tr in PAGE_GetName.
const struct page pages[PAGEID_LAST] = {
    {PAGE_MainInit, PAGE_MainEvent, PAGE_MainExit, _tr_noop("Main page")},
    {PAGE_MenuInit, nullptr, nullptr, _tr_noop("Main menu")},
    {PAGE_SetTimerInit, nullptr, PAGE_SetTimerExit, _tr_noop("Set permanent timer")},
    {PAGE_RTCInit, PAGE_RTCEvent, nullptr, _tr_noop("Real Time Clock")},
    {PAGE_TouchInit, PAGE_TouchEvent, nullptr, _tr_noop("Touch Test")},
    {PAGE_ModelMenuInit, nullptr, nullptr, _tr_noop("Model menu")},
    {PAGE_TxMenuInit, nullptr, nullptr, _tr_noop("Transmitter menu")},
    {PAGE_USBInit, PAGE_USBEvent, PAGE_USBExit, _tr_noop("USB")},
    {PAGE_DebuglogInit, PAGE_DebuglogEvent, nullptr, _tr_noop("Debuglog")},
    {PAGE_ModelInit, PAGE_ModelEvent, nullptr, _tr_noop("Model setup")},
    {PAGE_MixerInit, nullptr, nullptr, _tr_noop("Mixer")},
    {PAGE_ReverseInit, nullptr, nullptr, _tr_noop("Reverse")},
    {PAGE_DrExpInit, PAGE_DrExpCurvesEvent, nullptr, _tr_noop("D/R & Exp")},
    {PAGE_SubtrimInit, nullptr, nullptr, _tr_noop("Subtrim")},
    {PAGE_TravelAdjInit, nullptr, nullptr, _tr_noop("Travel adjust")},
    {PAGE_ThroCurvesInit, PAGE_CurvesEvent, nullptr, _tr_noop("Throttle curves")},
    {PAGE_PitCurvesInit, PAGE_CurvesEvent, nullptr, _tr_noop("Pitch curves")},
    {PAGE_ThroHoldInit, nullptr, nullptr, _tr_noop("Throttle hold")},
    {PAGE_GyroSenseInit, nullptr, nullptr, _tr_noop("Gyro sense")},
    {PAGE_SwashInit, nullptr, nullptr, _tr_noop("Swash")},
    {PAGE_FailSafeInit, nullptr, nullptr, _tr_noop("Fail-safe")},
    {PAGE_SwitchAssignInit, nullptr, nullptr, _tr_noop("Switch assignment")},
    {PAGE_TimerInit, PAGE_TimerEvent, nullptr, _tr_noop("Timers")},
    {PAGE_TelemconfigInit, PAGE_TelemconfigEvent, nullptr, _tr_noop("Telemetry config")},
    {PAGE_TrimInit, nullptr, nullptr, _tr_noop("Trims")},
    {PAGE_DatalogInit, PAGE_DatalogEvent, nullptr, _tr_noop("Datalog")},
    {PAGE_MainLayoutInit, PAGE_MainLayoutEvent, PAGE_MainLayoutExit, _tr_noop("Main page config")},
    {PAGE_TxConfigureInit, nullptr, nullptr, _tr_noop("Transmitter config")},
    {PAGE_ChantestInit, PAGE_ChantestEvent, PAGE_ChantestExit, _tr_noop("Channel monitor")},
    {PAGE_TelemtestInit, PAGE_TelemtestEvent, nullptr, _tr_noop("Telemetry monitor")},
    {PAGE_RangeInit, nullptr, PAGE_RangeExit, _tr_noop("Range Test")},
    {PAGE_InputtestInit, PAGE_ChantestEvent, PAGE_ChantestExit, _tr_noop("Input monitor")},
    {PAGE_ButtontestInit, PAGE_ChantestEvent, PAGE_ChantestExit, _tr_noop("Button monitor")},
    {PAGE_ScannerInit, PAGE_ScannerEvent, PAGE_ScannerExit, _tr_noop("Scanner")},
    {PAGE_SplashInit, PAGE_SplashEvent, PAGE_SplashExit, _tr_noop("Welcome")},
    {PAGE_EditLimitsInit, nullptr, nullptr, ""},
    {PAGE_MixTemplateInit, PAGE_MixTemplateEvent, nullptr, ""},
    {PAGE_EditCurvesInit, nullptr, nullptr, ""},
    {PAGE_LoadSaveInit, nullptr, nullptr, ""},
    {PAGE_ReorderInit, nullptr, nullptr, ""},
    {PAGE_LanguageInit, nullptr, nullptr, _tr_noop("Select Language")},
    {PAGE_CalibInit, nullptr, nullptr, ""},
    {PAGE_TrimEditInit, nullptr, nullptr, ""},
    {PAGE_ToggleEditInit, nullptr, PAGE_ToggleEditExit, ""},
    {PAGE_ModelProtoInit, nullptr, nullptr, ""},
    {PAGE_ModelConfigInit, nullptr, nullptr, ""},
    {PAGE_TrainConfigInit, nullptr, nullptr, ""},
};

// Indexed by page id like pages[]. The high nibble is the menu that lists the page, the low nibble
// a mask tested against Model.mixer_mode. For example 0x21 is in menu 0x20 for mode bit 1 only,
// while 0x23 is there for bits 1 and 2. A zero keeps a page out of the menus and out of the quick
// pages.
const u8 page_group[PAGEID_LAST] = {
    0,    0,    0,    0,    0,    0x13, 0x13, 0x13, 0x13, 0x23, 0x21, 0x22, 0x22, 0x22, 0x22, 0x22,
    0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x23, 0x23, 0x21, 0x23, 0x23, 0x33, 0x33, 0x33, 0x33, 0x33,
    0x33, 0x33, 0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
};

// Indexed by the ICON_ constants, so the order must match them.
const struct ImageMap icons[ICON_LAST] = {
    {"media/exit.bmp", 32, 31, 0, 0},     {"media/options.bmp", 32, 31, 0, 0},
    {"media/prevpage.bmp", 32, 31, 0, 0}, {"media/nextpage.bmp", 32, 31, 0, 0},
    {"media/chansico.bmp", 32, 31, 0, 0}, {"media/modelico.bmp", 32, 31, 0, 0},
    {"media/orderico.bmp", 32, 31, 0, 0}, {"media/lay_add.bmp", 32, 31, 0, 0},
    {"media/lay_cfg.bmp", 32, 31, 0, 0},
};

namespace {
// Up, Down and Enter are included so that a page's own ActionCB can see them; the default handler
// returns 0 for all three.
constexpr u32 PAGE_BUTTONS = CHAN_ButtonMask(BUT_LEFT) | CHAN_ButtonMask(BUT_RIGHT) |
                             CHAN_ButtonMask(BUT_DOWN) | CHAN_ButtonMask(BUT_UP) |
                             CHAN_ButtonMask(BUT_ENTER) | CHAN_ButtonMask(BUT_EXIT);

// Slot 0 stands for the main page and stays 0: PAGE_PushByID advances the pointer before it
// writes, so pushed pages start at slot 1.
u8 _page_stack[PAGE_STACK_SIZE];
u16 menu_selected[3];  // remembered list position of each menu
u8 *page_stack = _page_stack;
u8 cur_page;
u8 modal;
// The current page's button handler. PAGE_ChangeByID puts the default back before each init, so a
// page's own handler lasts only as long as the page.
page_action_cb ActionCB;
guiScrollable_t *page_scrollable;
// Where the selected row of page_scrollable is kept between visits. Both pointers must be set for
// a position to be saved or restored.
u16 *current_selected;
struct buttonAction button_action;

int is_quick_page(int id) {
    // The test for non-zero skips empty entries, which would otherwise match the main page's id of
    // 0.
    for (u8 q : Model.pagecfg2.quickpage)
        if (q && q == id) return 1;
    return 0;
}

unsigned int default_button_action_cb(u32 button, unsigned int flags, void *data) {
    // On a quick page Left and Right go on around the ring, as on the main
    // page, unless the page has a widget selected that wants them.
    if ((button & (CHAN_ButtonMask(BUT_LEFT) | CHAN_ButtonMask(BUT_RIGHT))) && is_quick_page(cur_page) &&
        !GUI_GetSelected()) {
        // Only the release changes the page, but press and long press also return 1, so the whole
        // key stroke is claimed here.
        if (flags & BUTTON_RELEASE) PAGE_QuickPage(button, (u8)flags, data);
        return 1;
    }
    if (!(button & CHAN_ButtonMask(BUT_EXIT))) return 0;
    if (flags & BUTTON_LONGPRESS) {
        // Emptying the stack first makes PAGE_Pop take its main page branch, however deep the user
        // was.
        page_stack = _page_stack;
        PAGE_Pop();
    } else if (flags & BUTTON_RELEASE) {
        // The release that ends a long press has already emptied the stack.
        if (!(flags & BUTTON_HAD_LONGPRESS)) PAGE_Pop();
    }
    return 1;
}

// Stays registered for the whole run and forwards to whatever ActionCB is at that moment, so pages
// swap handlers without registering again.
unsigned page_change_cb(u32 buttons, unsigned flags, void *data) {
    if (cur_page == PAGEID_TELEMMON && (buttons & (CHAN_ButtonMask(BUT_ENTER) | CHAN_ButtonMask(BUT_EXIT))))
        TELEMETRY_MuteAlarm();
    return ActionCB(buttons, flags, data);
}

void changepage_cb(guiObject_t *obj, const void *data) {
    (void)data;
    // A long press on the exit icon goes straight to the main page, a short one goes back one
    // level, matching the Exit button.
    if (obj && GUI_IsButtonLongPress(obj)) page_stack = _page_stack;
    PAGE_Pop();
}

const char *title_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    // The label's data is the text itself and is not copied here, so a title given to
    // PAGE_ShowHeader must stay valid as long as its label.
    return (const char *)data;
}

const char *okcancel_str(guiObject_t *obj, const void *data) {
    (void)obj;
    // Only null or non-null matters: the Ok button passes 1, the Cancel button null.
    return data ? _tr("Ok") : _tr("Cancel");
}
}  // namespace

// ---------------------------------------------------------------- changing pages
void PAGE_Init() {
    cur_page = PAGEID_MAIN;
    // Must be cleared before the page change at the end, which is refused while modal is set.
    modal = 0;
    page_scrollable = nullptr;
    current_selected = nullptr;
    page_stack = _page_stack;
    memset(_page_stack, 0, sizeof(_page_stack));
    memset(menu_selected, 0, sizeof(menu_selected));
    ActionCB = default_button_action_cb;
    GUI_SelectionNotify(nullptr);
    PAGE_RemoveAllObjects();
    BUTTON_RegisterCallback(&button_action, PAGE_BUTTONS,
                            BUTTON_PRESS | BUTTON_RELEASE | BUTTON_LONGPRESS | BUTTON_PRIORITY,
                            page_change_cb, nullptr);
    // Opened without a push, so the stack is still empty and a PAGE_Pop from the splash page leads
    // to the main page.
    PAGE_ChangeByID(PAGEID_SPLASH, 0);
}

void PAGE_SaveCurrentPos() {
    // Needs the old page's widgets to exist still, which is why PAGE_ChangeByID calls it before
    // anything is removed.
    if (!page_scrollable || !current_selected) return;
    *current_selected = (u16)GUI_ScrollableGetObjRowOffset(page_scrollable, GUI_GetSelected());
}

// Switches pages without touching the stack; PAGE_PushByID and PAGE_Pop manage that around it. The
// request is dropped silently while a modal state is active or if the id is out of range.
void PAGE_ChangeByID(enum PageID id, s8 menuPage) {
    if (modal || GUI_IsModal()) return;
    if ((unsigned)id >= PAGEID_LAST) return;
    PAGE_SaveCurrentPos();
    // Cleared because it points into widgets about to be removed. Left set, a new page without a
    // list would have the old one used for restoring its position.
    page_scrollable = nullptr;
    current_selected = nullptr;
    // The exit hook runs while cur_page and the widgets still belong to the old page.
    if (pages[cur_page].exit) pages[cur_page].exit();
    GUI_SelectionNotify(nullptr);
    cur_page = (u8)id;
    BUTTON_InterruptLongPress();
    PAGE_RemoveAllObjects();
    GUI_ChangeSelectionOnTouch(1);
    // Set before init so that init can install its own handler with PAGE_SetActionCB.
    ActionCB = default_button_action_cb;
    pages[cur_page].init(menuPage);
    // Holds only if init called PAGE_SetScrollable. The list is scrolled back to the remembered
    // row, and that row is selected unless the screen is being touched.
    if (page_scrollable && current_selected) {
        guiObject_t *obj = GUI_ShowScrollableRowOffset(page_scrollable, *current_selected);
        if (obj && !GUI_InTouch()) GUI_SetSelected(obj);
    }
}

void PAGE_PushByID(enum PageID id, int page) {
    // Slot 0 is never used for a pushed page, so at most PAGE_STACK_SIZE - 1 pages can be stacked.
    if (page_stack == &_page_stack[PAGE_STACK_SIZE - 1]) {
        tfp_printf("ERROR: Page stack limit(%d) exceeded\n", PAGE_STACK_SIZE);
        return;
    }
    // A refused change must not leave a stack entry behind.
    if (modal || GUI_IsModal()) return;
    page_stack++;
    *page_stack = (u8)id;
    PAGE_ChangeByID(id, (s8)page);
}

// Goes back one level. With the menu in slot 1 and model setup in slot 2, the first pop reopens
// the menu and the second, finding only slot 1 in use, empties the stack and opens the main page.
// The page argument given at the push is not kept: a reopened page gets 0.
void PAGE_Pop() {
    if (modal || GUI_IsModal()) return;
    if (page_stack > &_page_stack[1]) {
        page_stack--;
        PAGE_ChangeByID((enum PageID)(*page_stack), 0);
    } else {
        page_stack = _page_stack;
        PAGE_ChangeByID(PAGEID_MAIN, 0);
    }
}

int PAGE_GetID() {
    return cur_page;
}
// Returns the top of the stack, which can differ from PAGE_GetID: quick pages and the splash page
// are opened without a push. With an empty stack it is 0.
int PAGE_GetCurrentID() {
    return *page_stack;
}
int PAGE_GetStackDepth() {
    return (int)(page_stack - _page_stack);
}
const char *PAGE_GetName(int i) {
    if (i < 0 || i >= PAGEID_LAST) return "";
    return _tr(pages[i].pageName);
}
int PAGE_GetNumPages() {
    return PAGEID_LAST;
}
int PAGE_GetStartPage() {
    return PAGEID_MAIN;
}

void PAGE_Event() {
    if (pages[cur_page].event) pages[cur_page].event();
}

void PAGE_Test() {
    if (cur_page != PAGEID_RANGE) return;
    // Leaving ends a running test and gives the model its power back.
    u8 old_modal = modal;
    // Cleared for the moment because PAGE_ChangeByID would refuse otherwise. Reopening the same
    // page runs its exit and then its init. If the GUI itself is modal the change would still be
    // refused, so the exit hook is called directly and the page stays up.
    modal = 0;
    if (!GUI_IsModal())
        PAGE_ChangeByID(PAGEID_RANGE, 0);
    else if (pages[cur_page].exit)
        pages[cur_page].exit();
    modal = old_modal;
}

// Returns the previous value so that a caller can put it back afterwards.
u8 PAGE_SetModal(u8 _modal) {
    u8 old = modal;
    modal = _modal;
    return old;
}
u8 PAGE_GetModal() {
    return modal;
}
// Call it from a page's init or later, since the page change resets the handler just before init.
// Null restores the default.
void PAGE_SetActionCB(page_action_cb callback) {
    ActionCB = callback ? callback : default_button_action_cb;
}
// Meant to be called during init: PAGE_ChangeByID restores the row right after init returns and
// writes it back through `selected` on leaving. That variable must therefore outlive the page, as
// menu_selected does.
void PAGE_SetScrollable(guiScrollable_t *scroll, u16 *selected) {
    page_scrollable = scroll;
    current_selected = selected;
}

// ---------------------------------------------------------------- header and common buttons
void PAGE_ShowHeader(const char *title) {
    guiObject_t *obj =
        GUI_CreateIcon(&gui_objs.page.exitico, 0, 0, &icons[ICON_EXIT], changepage_cb, nullptr);
    // Keeps the icon out of the selection, so the buttons move only among the page's own widgets.
    GUI_SetSelectable(obj, 0);
    if (title && *title)
        GUI_CreateLabelBox(&gui_objs.page.title, 40, 10, 0, 0, &Display.font[TITLE_FONT], title_cb, nullptr,
                           title);
}

void PAGE_ShowHeader_SetLabel(label_str_cb label_cb, void *data) {
    // The same title object is used again, so the old label must be taken out of the GUI before it
    // is created anew.
    if (OBJ_IS_USED(&gui_objs.page.title.header)) GUI_RemoveObj(&gui_objs.page.title.header);
    GUI_CreateLabelBox(&gui_objs.page.title, 40, 10, 0, 0, &Display.font[TITLE_FONT], label_cb, nullptr,
                       data);
}

void PAGE_RemoveHeader() {
    if (OBJ_IS_USED(&gui_objs.page.exitico.header)) GUI_RemoveObj(&gui_objs.page.exitico.header);
    if (OBJ_IS_USED(&gui_objs.page.title.header)) GUI_RemoveObj(&gui_objs.page.title.header);
}

void PAGE_RemoveAllObjects() {
    // The widgets live inside gui_objs, so the GUI has to let go of them before their memory is
    // zeroed.
    if (!GUI_IsEmpty()) GUI_RemoveAllObjects();
    memset(&gui_objs, 0, sizeof(gui_objs));
    BUTTON_InterruptLongPress();
}

guiObject_t *PAGE_CreateOkButton(u16 x, u16 y, but_cb CallBack) {
    // Takes the nextico slot, as Cancel takes previco, so a page can have just one of each and
    // cannot use those slots for something else.
    return GUI_CreateButton(&gui_objs.page.nextico, x, y, BUTTON_48, okcancel_str, 0, CallBack,
                            (const void *)1);
}

guiObject_t *PAGE_CreateCancelButton(u16 x, u16 y, but_cb CallBack) {
    return GUI_CreateButton(&gui_objs.page.previco, x, y, BUTTON_96, okcancel_str, 0, CallBack, nullptr);
}

// Returns 1 and leaves str untouched when telemetry is on; otherwise returns 0 with the reason in
// str, cut to strlen.
u8 PAGE_TelemStateCheck(char *str, int strlen) {
    int state = PROTOCOL_GetTelemetryState();
    if (state == PROTO_TELEM_ON) return 1;
    tfp_snprintf(str, strlen, "%s%s%s", _tr("Telemetry"), " ",
                 state == PROTO_TELEM_UNSUPPORTED ? _tr("is not supported") : _tr("is turned off"));
    return 0;
}

// ---------------------------------------------------------------- quick pages
int PAGE_IsValidQuickPage(int page) {
    if (page < 0 || page >= PAGEID_LAST || page == PAGEID_SPLASH) return 0;
    // The page must belong to the current mixer mode: group 0x21 with mode 2 gives 0x21 & 2 = 0
    // and is refused. Pages of group 0, the main page among them, are refused in every mode.
    return (page_group[page] & Model.mixer_mode & 0x0F) ? 1 : 0;
}

int PAGE_QuickPage(u32 buttons, u8 flags, void *data) {
    (void)flags;
    (void)data;
    const u8 *q = Model.pagecfg2.quickpage;
    // With no quick page set the button is left unhandled, so the caller can use it for something
    // else.
    if (!q[0] && !q[1] && !q[2] && !q[3]) return 0;
    if (buttons & CHAN_ButtonMask(BUT_RIGHT)) {
        PAGE_ChangeQuick(1);
        return 1;
    }
    if (buttons & CHAN_ButtonMask(BUT_LEFT)) {
        PAGE_ChangeQuick(-1);
        return 1;
    }
    return 0;
}

// Treats the main page and the quick page entries as a ring, with the main page at position 0 and
// entry i at i + 1. A current page that is not in the list counts as position 0. The page stack is
// left alone.
void PAGE_ChangeQuick(int dir) {
    const u8 *q = Model.pagecfg2.quickpage;
    int pos = 0;
    // Empty entries hold 0, the main page's id; the main page is position 0.
    for (int i = 0; i < NUM_QUICKPAGES && cur_page != PAGEID_MAIN; i++) {
        if (q[i] == cur_page) {
            pos = i + 1;
            break;
        }
    }
    // Going back one is done by adding NUM_QUICKPAGES modulo NUM_QUICKPAGES + 1, which avoids a
    // negative remainder. With four entries, 0 goes to 4, then (4 + 4) % 5 = 3.
    int step = dir > 0 ? 1 : NUM_QUICKPAGES;
    for (;;) {
        pos = (pos + step) % (NUM_QUICKPAGES + 1);
        // Position 0 is always accepted, and either step reaches it in at most one full turn, so
        // the loop ends even if no entry is valid.
        if (pos == 0) break;
        if (q[pos - 1] && PAGE_IsValidQuickPage(q[pos - 1])) break;
    }
    PAGE_ChangeByID(pos ? (enum PageID)q[pos - 1] : PAGEID_MAIN, 0);
}

// ---------------------------------------------------------------- menus
namespace {
// Finds the n-th page, counted from 0, of a menu in the current mixer mode, in page id order, or
// -1 past the end. For menu 0x20 in mode 2, n = 0 gives model setup (0x23) and n = 1 gives
// Reverse, because Mixer (0x21) is skipped.
int menu_entry(int menu_id, int n) {
    for (int i = 0; i < PAGEID_LAST; i++) {
        if ((page_group[i] & 0xF0) != menu_id || !(page_group[i] & Model.mixer_mode & 0x0F)) continue;
        if (n-- == 0) return i;
    }
    return -1;
}

int menu_count(int menu_id) {
    int n = 0;
    while (menu_entry(menu_id, n) >= 0) n++;
    return n;
}

const char *menu_idx_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    // Rows count from 0 but are shown from 1. The text is built in the shared tempstring, so it
    // holds only until the next use of that buffer.
    tfp_snprintf(tempstring, sizeof(tempstring), "%d.", (int)(intptr_t)data + 1);
    return tempstring;
}

const char *menu_name_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    return PAGE_GetName((int)(intptr_t)data);
}

void menu_press_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    PAGE_PushByID((enum PageID)(intptr_t)data, 0);
}

int menu_row_cb(int absrow, int relrow, int y, void *data) {
    (void)data;
    // absrow is the position in the whole menu and picks the page; relrow is the position on
    // screen and picks the widget slots, which are reused as the list scrolls.
    int id = menu_entry(pagemem.u.menu_page.menu_id, absrow);
    if (id < 0 || relrow >= 10) return 0;
    struct menu_obj *mp = &gui_objs.u.menu;
    GUI_CreateLabelBox(&mp->idx[relrow], 0, (u16)y, 16, 20, &Display.font[DEFAULT_FONT], menu_idx_cb, nullptr,
                       (const void *)(intptr_t)absrow);
    GUI_CreateButton(&mp->name[relrow], 20, (u16)y, BUTTON_MENUITEM, menu_name_cb, 0, menu_press_cb,
                     (const void *)(intptr_t)id);
    return 1;
}

guiObject_t *menu_getobj_cb(int relrow, int col, void *data) {
    (void)col;
    (void)data;
    // Only the name button is offered for selection; the number beside it is a plain label.
    return &gui_objs.u.menu.name[relrow].header;
}

void menu_init(int page_id, int menu_id) {
    PAGE_SetModal(0);
    PAGE_RemoveAllObjects();
    // Must be set before the scrollable is created, because menu_row_cb reads it to find each
    // row's page.
    pagemem.u.menu_page.menu_id = (u8)menu_id;
    PAGE_ShowHeader(PAGE_GetName(page_id));
    int count = menu_count(menu_id);
    // A height of 232 with rows of 29 shows 8 entries at a time, within the limit of 10 in
    // menu_row_cb.
    GUI_CreateScrollable(&gui_objs.u.menu.scrollable, 0, 40, 480, 232, 29, (u8)count, menu_row_cb,
                         menu_getobj_cb, nullptr, nullptr);
    // Menu ids 0x10, 0x20 and 0x30 map to slots 0, 1 and 2, so each menu remembers its own row. A
    // further menu would need menu_selected to grow.
    PAGE_SetScrollable(&gui_objs.u.menu.scrollable, &menu_selected[(menu_id >> 4) - 1]);
}
}  // namespace

void PAGE_MenuInit(int page) {
    (void)page;
    menu_init(PAGEID_MENU, 0x10);
}
void PAGE_ModelMenuInit(int page) {
    (void)page;
    menu_init(PAGEID_MODELMNU, 0x20);
}
void PAGE_TxMenuInit(int page) {
    (void)page;
    menu_init(PAGEID_TXMENU, 0x30);
}
