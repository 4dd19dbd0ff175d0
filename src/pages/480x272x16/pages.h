// The page manager, the shared page storage and the pages of the flight
// screen, its dialogs and the monitor, test and utility pages.
#pragma once

#include "common.h"
#include "gui/gui.h"

// The values index pages and page_group, so the position of an ID here decides which entry of both
// tables it gets. Put a new ID before PAGEID_LAST and its table entries at the same position; an
// ID moved without its entries would open another page's functions.
enum PageID {
    PAGEID_MAIN = 0,
    PAGEID_MENU,
    PAGEID_SETTIMER,
    PAGEID_RTC,
    PAGEID_TOUCH,
    PAGEID_MODELMNU,
    PAGEID_TXMENU,
    PAGEID_USB,
    PAGEID_DEBUGLOG,
    PAGEID_MODEL,
    PAGEID_MIXER,
    PAGEID_REVERSE,
    PAGEID_DREXP,
    PAGEID_SUBTRIM,
    PAGEID_TRAVELADJ,
    PAGEID_THROCURVES,
    PAGEID_PITCURVES,
    PAGEID_THROHOLD,
    PAGEID_GYROSENSE,
    PAGEID_SWASH,
    PAGEID_FAILSAFE,
    PAGEID_SWITCHASSIGN,
    PAGEID_TIMER,
    PAGEID_TELEMCFG,
    PAGEID_TRIM,
    PAGEID_DATALOG,
    PAGEID_MAINCFG,
    PAGEID_TXCFG,
    PAGEID_CHANMON,
    PAGEID_TELEMMON,
    PAGEID_RANGE,
    PAGEID_INPUTMON,
    PAGEID_BTNMON,
    PAGEID_SCANNER,
    PAGEID_SPLASH,
    PAGEID_EDITLIMIT,
    PAGEID_MIXTEMPL,
    PAGEID_EDITCURVE,
    PAGEID_LOADSAVE,
    PAGEID_REORDER,
    PAGEID_LANGUAGE,
    PAGEID_CALIB,
    PAGEID_TRIMEDIT,
    PAGEID_TGLEDIT,
    PAGEID_PROTOCFG,
    PAGEID_TYPECFG,
    PAGEID_TRAINCFG,
    PAGEID_LAST,  // 47
};
// Adding or removing an ID changes the count and stops the build here, so the tables indexed by
// PageID get looked at too. With one more page PAGEID_LAST becomes 48 and this number has to
// follow.
static_assert(PAGEID_LAST == 47);

// The functions that run one page. init gets a page number whose meaning belongs to the page: the
// load/save page takes a loadSaveType, the range, clock and reorder pages ignore it. Not every
// page has all three functions: the range page declares no event function, the clock page no exit
// function, and the reorder page has only its init.
struct page {
    void (*init)(int i);
    void (*event)();
    void (*exit)();
    const char *pageName;
};
extern const struct page pages[PAGEID_LAST];

// Menu group of each page: high nibble the menu (0x10 main, 0x20 model, 0x30
// transmitter), low bits the mixer modes that offer it.
extern const u8 page_group[PAGEID_LAST];

enum { PAGE_STACK_SIZE = 6 };

enum Icons {
    ICON_EXIT = 0,
    ICON_OPTIONS,
    ICON_PREVPAGE,
    ICON_NEXTPAGE,
    ICON_CHANTEST,
    ICON_MODELICO,
    ICON_ORDER,
    ICON_LAYOUT_ADD,
    ICON_LAYOUT_CFG,
    ICON_LAST,
};
// Indexed by enum Icons, so the entries must keep the order of that enum.
extern const struct ImageMap icons[ICON_LAST];

// ---------------------------------------------------------------- page manager
typedef unsigned int (*page_action_cb)(u32 button, unsigned int flags, void *data);

void PAGE_Init();
void PAGE_ChangeByID(enum PageID id, s8 menuPage);
// Opens a page on top of the current one, and PAGE_Pop comes back from it. Whatever the new page's
// init reads must be in place before the push: PAGE_ShowReorderList first stores its arguments and
// only then pushes PAGEID_REORDER.
void PAGE_PushByID(enum PageID id, int page);
void PAGE_Pop();
int PAGE_GetID();
int PAGE_GetCurrentID();
const char *PAGE_GetName(int i);
int PAGE_GetNumPages();
int PAGE_GetStartPage();
void PAGE_Event();
void PAGE_Test();
u8 PAGE_SetModal(u8 _modal);
u8 PAGE_GetModal();
void PAGE_SetActionCB(page_action_cb callback);
void PAGE_SetScrollable(guiScrollable_t *scroll, u16 *selected);
void PAGE_SaveCurrentPos();
void PAGE_ShowHeader(const char *title);
void PAGE_ShowHeader_SetLabel(label_str_cb label_cb, void *data);
void PAGE_RemoveHeader();
// A page that rebuilds itself in place calls this before it creates its widgets again, because the
// same widget records are used a second time. The header has to be shown again afterwards, as the
// range and clock pages do.
void PAGE_RemoveAllObjects();
guiObject_t *PAGE_CreateOkButton(u16 x, u16 y, but_cb CallBack);
guiObject_t *PAGE_CreateCancelButton(u16 x, u16 y, but_cb CallBack);
u8 PAGE_TelemStateCheck(char *str, int strlen);
int PAGE_IsValidQuickPage(int page);
int PAGE_QuickPage(u32 buttons, u8 flags, void *data);
void PAGE_ChangeQuick(int dir);
int PAGE_GetStackDepth();  // entries above the root

// ---------------------------------------------------------------- pages of this family
void PAGE_MenuInit(int page);
void PAGE_ModelMenuInit(int page);
void PAGE_TxMenuInit(int page);

void PAGE_MainInit(int page);
void PAGE_MainEvent();
void PAGE_MainExit();
void PAGE_MainLayoutInit(int page);
void PAGE_MainLayoutEvent();
void PAGE_MainLayoutExit();
void PAGE_MainLayoutRestoreDialog(int idx);

void PAGE_ChantestInit(int page);
void PAGE_InputtestInit(int page);
void PAGE_ButtontestInit(int page);
// The channel, input and button monitors have an init function each but share this event function
// and the exit function below. The type in chantest_page tells the three apart.
void PAGE_ChantestEvent();
void PAGE_ChantestExit();
void PAGE_ScannerInit(int page);
void PAGE_ScannerEvent();
void PAGE_ScannerExit();
void PAGE_RangeInit(int page);
void PAGE_RangeExit();
// Nonzero starts the test, zero stops it. Asking for the state the test is already in leaves the
// power alone, but the page is redrawn in every case, so call this only while the range page is
// shown.
void RANGE_test(int start);

void PAGE_TrimInit(int page);
void PAGE_TrimEditInit(int page);
void PAGE_ToggleEditInit(int page);
void PAGE_ToggleEditExit();
void PAGE_ReorderInit(int page);

void PAGE_SplashInit(int page);
void PAGE_SplashEvent();
void PAGE_SplashExit();
void PAGE_USBInit(int page);
void PAGE_USBEvent();
void PAGE_USBExit();
void PAGE_DebuglogInit(int page);
void PAGE_DebuglogEvent();
void PAGE_LanguageInit(int page);
void PAGE_DatalogInit(int page);
void PAGE_DatalogEvent();

// ---------------------------------------------------------------- pages of the editing and setup families
void PAGE_SetTimerInit(int page);
void PAGE_SetTimerExit();
void PAGE_RTCInit(int page);
void PAGE_RTCEvent();
void PAGE_TouchInit(int page);
void PAGE_TouchEvent();
void PAGE_ModelInit(int page);
void PAGE_ModelEvent();
void PAGE_MixerInit(int page);
void PAGE_ReverseInit(int page);
void PAGE_DrExpInit(int page);
void PAGE_DrExpCurvesEvent();
void PAGE_SubtrimInit(int page);
void PAGE_TravelAdjInit(int page);
void PAGE_ThroCurvesInit(int page);
void PAGE_PitCurvesInit(int page);
void PAGE_CurvesEvent();
void PAGE_ThroHoldInit(int page);
void PAGE_GyroSenseInit(int page);
void PAGE_SwashInit(int page);
void PAGE_FailSafeInit(int page);
void PAGE_SwitchAssignInit(int page);
void PAGE_TimerInit(int page);
void PAGE_TimerEvent();
void PAGE_TelemconfigInit(int page);
void PAGE_TelemconfigEvent();
void PAGE_TxConfigureInit(int page);
void PAGE_TelemtestInit(int page);
void PAGE_TelemtestEvent();
void PAGE_EditLimitsInit(int page);
void PAGE_MixTemplateInit(int page);
void PAGE_MixTemplateEvent();
void PAGE_EditCurvesInit(int page);
void PAGE_LoadSaveInit(int page);
// What the load/save page lists, given as its page number.
enum loadSaveType { LOAD_MODEL = 0, SAVE_MODEL = 1, LOAD_TEMPLATE = 2, LOAD_ICON = 3, LOAD_LAYOUT = 4 };
void PAGE_CalibInit(int page);
void PAGE_ModelProtoInit(int page);
void PAGE_ModelConfigInit(int page);
void PAGE_TrainConfigInit(int page);

// ---------------------------------------------------------------- dialogs
void PAGE_ShowSafetyDialog();
void PAGE_ShowBindingDialog(u8 update);
void PAGE_CloseBindingDialog();
void PAGE_ShowWarning(const char *title, const char *str);
void PAGE_ShowLowBattDialog();
void PAGE_ShowModuleDialog(const char **missing);
void PAGE_ShowInvalidStandardMixerDialog(guiObject_t *guiObj);
void PAGE_ShowResetPermTimerDialog(guiObject_t *guiObject, int data);
// Ok/Cancel question before an action that overwrites a model: Ok runs
// on_ok(data), Cancel changes nothing.
void PAGE_ShowConfirmDialog(const char *title, const char *question, void (*on_ok)(void *), void *data);
// A save failed (CONFIG_SaveFailure names the files and why): Ok calls retry,
// Cancel (shown as "Cancel: " and cancel_text) calls cancel, each with data.
void PAGE_ShowSaveFailedDialog(const char *cancel_text, void (*retry)(void *), void (*cancel)(void *),
                               void *data);
// Save the model (the settings) if changed; when that fails, the save-failed
// dialog offers to try again or to go on without saving. 1 when saved.
int PAGE_SaveModelOrAsk();
int PAGE_SaveTxOrAsk();
int PAGE_DialogVisible();
void DIALOG_Reset();  // tests and start-up: forget the open dialog and the safety state

// ---------------------------------------------------------------- main page and its layout
enum {
    BOX_W = 113,
    SMALLBOX_H = 24,
    BIGBOX_H = 39,
    GRAPH_W = 10,
    GRAPH_H = 59,
    VTRIM_W = 10,
    VTRIM_H = 140,
    HTRIM_W = 125,
    HTRIM_H = 10,
    MODEL_ICO_W = 96,
    MODEL_ICO_H = 96,
    BATTERY_W = 0,
    BATTERY_H = 0,
    TXPOWER_W = 0,
    TXPOWER_H = 0,
    TOGGLE_W = 32,
    TOGGLE_H = 31,
    HEADER_Y = 32,
};
void GetElementSize(unsigned type, u16 *w, u16 *h);
u8 GetWidgetLoc(struct elem *elem, u16 *x, u16 *y, u16 *w, u16 *h);
int MAINPAGE_FindNextElem(unsigned type, int idx);
int MAINPAGE_ElemCount();  // elements before the end of the list
const char *GetBoxSource(char *str, int src);
const char *GetBoxSourceReal(char *str, int src);
const char *GetElemName(int type);
// Look of a box element (small or big), normal or negative.
const struct LabelDesc *get_box_font(unsigned type, int neg);

// ---------------------------------------------------------------- trims, toggles, reorder
struct ImageMap TGLICO_GetImage(int idx);
void TGLICO_Select(guiObject_t *obj, const void *data);
int TGLICO_Count();   // icons of all four files
void TGLICO_Reset();  // tests: count the files again
// Gives the text for an entry's value, not for its row: 1 is the entry that stood first when the
// page opened, wherever it stands now, and 255 is an inserted one. It is not called for 0, which
// the page shows as blank.
typedef const char *(*reorder_text_cb)(u8 entry);
// Gets the same array that was handed to PAGE_ShowReorderList, without a count. The entries end at
// the first 0, or at the end of the array when it is full. It runs on Save only, while the reorder
// page is still open.
typedef void (*reorder_return_cb)(u8 *list);
// The list is the caller's storage and must stay alive until the page closes. It needs room for
// the larger of count and max_allowed bytes. Its old contents don't matter: the page fills it with
// 1 to count, then zeros. A max_allowed of 0 means a fixed length, so Insert and Remove are not
// offered.
void PAGE_ShowReorderList(u8 *list, u8 count, u8 selected, u8 max_allowed, reorder_text_cb text_cb,
                          reorder_return_cb return_page);

// ---------------------------------------------------------------- debug log
void DEBUGLOG_AddStr(const char *str);
void DEBUGLOG_Reset();  // tests: empty the ring
// Start of line n (0 = newest) of the ring, or nullptr; the line is copied
// into buf (at most len bytes, ended by a zero byte).
const char *DEBUGLOG_Line(int n, char *buf, int len);

// ---------------------------------------------------------------- build values
extern const char *const TARVIX_VERSION;

// ---------------------------------------------------------------- shared page storage
// Widgets of the page shown live in gui_objs, its working data in pagemem; only
// the members of the current page are valid.
struct pageobj {
    guiButton_t exitico;
    guiButton_t previco;
    guiButton_t nextico;
    guiLabel_t title;
};

struct menu_obj {
    guiLabel_t idx[10];
    guiButton_t name[10];
    guiScrollable_t scrollable;
};
struct splash_obj {
    guiLabel_t version;
    guiImage_t splash_image;
    guiLabel_t notice[2];  // a damaged model file, tx.ini
};
struct debuglog_obj {
    guiLabel_t line[12];
    guiScrollable_t scrollable;
};
struct usb_obj {
    guiLabel_t headline;
    guiLabel_t msg;
    guiLabel_t time;
    guiLabel_t date;
};
struct lang_obj {
    guiButton_t ok;
    guiLabel_t label[9];
    guiScrollable_t scrollable;
};
struct datalog_obj {
    guiLabel_t enlbl, ratelbl, sellbl, remaining;
    guiTextSelect_t enable, rate;
    guiButton_t reset, all, none;
    guiLabel_t checkbox[2][8];
    guiLabel_t source[2][8];
    guiScrollable_t scrollable;
};
// One element is a bar, a text box or an image, never two at once, so the three share storage. Use
// only the member that was created for the element; another one would read the same bytes as the
// wrong type.
union mainpage_elem {
    guiBarGraph_t bar;
    guiLabel_t box;
    guiImage_t img;
};
union mainpage_batt {
    guiImage_t ico;
    guiLabel_t lbl;
};
struct mainpage_obj {
    guiButton_t optico;
    guiButton_t modelico;
    guiLabel_t name;
    union mainpage_elem elem[NUM_ELEMS];
    union mainpage_batt batt;
    guiLabel_t time;
    guiImage_t pwr;
};
struct mainlayout_obj {
    struct LabelDesc desc[5];
    guiButton_t newelem;
    guiButton_t editelem;
    guiTextSelect_t x, y;
    guiLabel_t xlbl, ylbl;
    guiDialog_t dialog;
    guiScrollable_t scrollable;
    guiLabel_t dlglbl[8];
    guiTextSelect_t dlgts[8];
    guiButton_t dlgbut[8];
    guiButton_t dlgbut2[8];
    guiLabel_t elem[NUM_ELEMS];
};
struct chantest_obj {
    guiLabel_t lock;
    guiLabel_t chan[30];
    guiLabel_t value[30];
    guiBarGraph_t bar[30];
    guiScrollable_t scrollable;
};
// The number of bars equals the number of entries in scanner_page.channelnoise. Change both sizes
// together.
struct scanner_obj {
    guiButton_t enable, scan_mode, attenuator;
    guiBarGraph_t bar[80];
};
// info and help are created in every state of the page, but button only when a test is possible or
// running. Don't touch button without checking for that.
struct range_obj {
    guiLabel_t info;
    guiLabel_t help;
    guiButton_t button;
};
struct trim_obj {
    guiLabel_t inplbl, neglbl, poslbl, steplbl;
    guiButton_t src[10];
    guiLabel_t neg[10];
    guiLabel_t pos[10];
    guiTextSelect_t step[10];
    guiScrollable_t scrollable;
};
struct trimedit_obj {
    guiLabel_t srclbl, neglbl, poslbl, steplbl, swlbl;
    guiTextSelect_t src, neg, pos, step, sw;
};
struct toggle_obj {
    guiButton_t revert;
    guiLabel_t switchbox;
    guiLabel_t togglelabel[3];
    guiRect_t toggleframe;
    guiImage_t toggleicon[3];
    guiImage_t symbolicon[55];
    guiRect_t symbolframe;
    guiScrollbar_t scrollbar;
};
// name has one label for each visible row, not for each entry: the list is 216 pixels high with
// rows of 24, which makes 9. When the list scrolls, the same labels serve other entries.
struct reorder_obj {
    guiButton_t up, down, apply, insert, remove, save;
    guiTextSelect_t value, copy;
    guiLabel_t name[9];
    guiScrollable_t scrollable;
};

// The header widgets and the dialog lie outside the union, so they can exist beside the widgets of
// whichever page is shown. The page records inside it overlap, so the widgets of one page must be
// removed from the screen before the next page creates its own. raw keeps the union at 16384 bytes
// or more; a record laid over raw by a cast must fit into that, as the compiler doesn't check it.
struct gui_objs_t {
    struct pageobj page;
    guiDialog_t dialog;
    union {
        struct splash_obj splash;
        struct chantest_obj chantest;
        struct range_obj range;
        struct lang_obj lang;
        struct toggle_obj toggle;
        struct mainlayout_obj mainlayout;
        struct mainpage_obj mainpage;
        struct menu_obj menu;
        struct datalog_obj datalog;
        struct scanner_obj scanner;
        struct trim_obj trim;
        struct trimedit_obj trimedit;
        struct usb_obj usb;
        struct debuglog_obj debuglog;
        struct reorder_obj reorder;
        // The mixer-editing and setup pages add their records here.
        u8 raw[16384];
    } u;
};
extern struct gui_objs_t gui_objs;

enum monitor_type { MONITOR_MIXEROUTPUT = 0, MONITOR_RAWINPUT = 1, MONITOR_BUTTONTEST = 2 };

struct main_page {
    struct buttonAction action;
    u8 ignore_release;
    s16 battery;
    s32 elem[NUM_ELEMS];
    u32 time;
};
struct layout_page {
    u8 newelem;
    u8 long_press;
    u16 selected_x, selected_y, selected_w, selected_h;
    int selected_for_move;
};
struct chantest_page {
    enum monitor_type type;
    u8 num_bars;
    u8 is_locked;
    s16 pctvalue[NUM_TX_INPUTS];
    struct buttonAction action;
};
struct scanner_page {
    u8 channelnoise[80];
    u8 channel;
    u8 time_to_scan;
    u8 enable;
    u8 scan_mode;
    u8 attenuator;
};
// old_power is the model's own power and counts only while testing is nonzero. During a test it is
// the only place that still holds this value, so it must not be overwritten before the power has
// been put back.
struct range_page {
    int testing;
    enum TxPower old_power;
};
// Holds a whole struct Trim and not a pointer to one, so a change made here stays here until it is
// copied out.
struct trim_page {
    u8 index;
    struct Trim trim;
};
struct usb_page {
    struct buttonAction action;
    u32 timeval;
    // As a C string this takes at most 11 characters and the zero byte.
    char datetime[12];
};
// tglicons has one entry for each of the three toggleicon widgets in toggle_obj.
struct toggle_select_page {
    u8 tglicons[3];
    u8 tglidx;
};
struct menu_page {
    u8 menu_id;
};

// The page records overlap, so an init function finds whatever the page before it left and must
// set each member it relies on; PAGE_RangeInit clears testing for this reason. Opening another
// page may overwrite the data of the one below, so results that have to last belong elsewhere.
struct pagemem_t {
    union {
        struct main_page main_page;
        struct layout_page layout_page;
        struct chantest_page chantest_page;
        struct scanner_page scanner_page;
        struct range_page range_page;
        struct trim_page trim_page;
        struct usb_page usb_page;
        struct toggle_select_page toggle_select_page;
        struct menu_page menu_page;
        // The mixer-editing and setup pages add their working data here.
        u8 raw[4096];
    } u;
    // Lies outside the union, so writing a page's working data doesn't change it.
    u8 modal_page;
};
extern struct pagemem_t pagemem;
