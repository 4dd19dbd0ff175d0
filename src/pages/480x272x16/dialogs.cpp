// System dialogs over whatever page is shown: safety, binding, warnings, the
// standard-mixer reset, the permanent-timer reset and the confirmation of a
// file action that would overwrite a model. They share one dialog
// record, so at most one is open; the text is built in tempstring and the
// dialog is redrawn only when that text changes.
#include <cstring>

#include "config/layout.h"
#include "config/model.h"
#include "config/tx.h"
#include "config/values.h"
#include "inputs.h"
#include "mixer.h"
#include "pages/480x272x16/pages.h"
#include "protocol/protocol.h"
#include "timer.h"

namespace {
// The box spans x 90 to 390 and y 58 to 246, which centres it across the 480 pixel width. Codes
// below CHANNEL_CODE_BASE mean transmitter inputs, codes from there on mean output channels.
enum {
    DLG_XOFFSET = 80,
    DLG_YOFFSET = 16,
    DLG_X = DLG_XOFFSET + 10,
    DLG_Y = DLG_YOFFSET + 42,
    DLG_W = 300,
    DLG_H = 188,
    SAFETY_MAX_LISTED = 5,
    CHANNEL_CODE_BASE = NUM_TX_INPUTS,
};

// May point to a dialog the GUI has already removed, so test it through open_dialog() and not
// directly.
guiObject_t *dialog;
// The safety and binding dialogs refresh and close only themselves: a warning
// open at that moment keeps its text and waits for its answer.
enum DialogKind { KIND_OTHER, KIND_SAFETY, KIND_BINDING } dialog_kind;
// Checksum of the text last shown; 0 is set when a dialog opens without a known text.
u32 dialogcrc;
// One bit per safety source. A cleared bit marks a source the user has accepted with Ok; all bits
// return once nothing unsafe remains.
u64 safety_enabled = ~0ull;
// Safe values in percent, indexed by the model's safety setting for the source.
constexpr s8 safeval[4] = {0, -100, 0, 100};

// A page that rebuilds itself removes every object, an open dialog with it.
guiObject_t *open_dialog() {
    if (dialog && !GUI_IsInList(dialog)) dialog = nullptr;
    return dialog;
}

u32 text_crc() {
    return Crc(tempstring, (u32)strlen(tempstring));
}

// ---------------------------------------------------------------- safety
u64 unsafe_set() {
    return PROTOCOL_CheckSafe() & safety_enabled;
}

// The code k counts from 0 while the input array is read from 1, hence the k + 1. Channels are
// read with their safety setting applied.
s32 safety_value(int k) {
    if (k < CHANNEL_CODE_BASE) return MIXER_GetInputs()[k + 1];
    return MIXER_GetChannel((unsigned)(k - CHANNEL_CODE_BASE), APPLY_SAFETY);
}

void build_safety_text() {
    tempstring[0] = 0;
    u64 unsafe = unsafe_set();
    int listed = 0;
    for (int i = 0; i <= NUM_SOURCES && listed < SAFETY_MAX_LISTED; i++) {
        if (!(unsafe & (1ull << i))) continue;
        // Bit 0 stands for the throttle, whichever channel the protocol maps it to, with the third
        // channel as the default. Other bits are shifted by one: bit 5 becomes code 4, and its
        // name is looked up as source 5.
        int k = i == 0 ? PROTOCOL_MapChannel(INP_THROTTLE, CHANNEL_CODE_BASE + 2) : i - 1;
        char name[32];
        INPUT_SourceName(name, (unsigned)(k + 1));
        size_t len = strlen(tempstring);
        // A setting outside the table falls back to entry 0, which keeps the index within safeval.
        u8 kind = Model.safety[i] < 4 ? Model.safety[i] : 0;
        tfp_snprintf(tempstring + len, sizeof(tempstring) - len, "%s", name);
        len = strlen(tempstring);
        tfp_snprintf(tempstring + len, sizeof(tempstring) - len, _tr(" is %d%%, safe value = %d%%\n"),
                     (int)(safety_value(k) / 100), safeval[kind]);
        listed++;
    }
}

// Other text callbacks write tempstring as well, so the checksum decides whether it still holds
// this dialog's text or must be built again.
const char *safety_string_cb(guiObject_t *obj, void *data) {
    (void)obj;
    (void)data;
    // Drawing asks for the text; a text that is current is shown as it is.
    if (!(tempstring[0] && text_crc() == dialogcrc)) build_safety_text();
    return tempstring;
}

void safety_ok_cb(u8 state, void *data) {
    (void)state;
    (void)data;
    dialog = nullptr;
    u64 unsafe = unsafe_set();
    // Walks the bits in the same order and with the same limit as build_safety_text, so one Ok
    // accepts at most five sources. With seven unsafe, two stay enabled and the protocol is not
    // started until they are accepted or become safe.
    for (int i = 0, n = 0; i <= NUM_SOURCES && n < SAFETY_MAX_LISTED; i++) {
        if (!(unsafe & (1ull << i))) continue;
        safety_enabled &= ~(1ull << i);
        n++;
    }
    if (!unsafe_set()) {
        PROTOCOL_Init(1);
        safety_enabled = ~0ull;
    }
}

// ---------------------------------------------------------------- binding
void build_binding_text() {
    tempstring_cpy(
        _tr("Binding is in progress...\nMake sure model is on!\n\nPressing OK will NOT cancel binding "
            "procedure\nbut will allow full control of Tx."));
    u32 left = PROTOCOL_Binding();
    size_t len = strlen(tempstring);
    // The all-ones value means there is no end time to show. Otherwise the milliseconds are cut to
    // whole seconds, so 2999 reads as 2.
    if (left != 0xFFFFFFFFu && len <= 399)
        tfp_snprintf(tempstring + len, sizeof(tempstring) - len, _tr("\n\nBinding will end in %d seconds..."),
                     (int)(left / 1000));
}

const char *binding_string_cb(guiObject_t *obj, void *data) {
    (void)obj;
    (void)data;
    if (!(tempstring[0] && text_crc() == dialogcrc)) build_binding_text();
    return tempstring;
}

void binding_ok_cb(u8 state, void *data) {
    (void)state;
    (void)data;
    // Only the dialog is forgotten. Later calls with update set find none open and leave it
    // closed.
    dialog = nullptr;
}

// ---------------------------------------------------------------- warnings and confirmations
void warning_ok_cb(u8 state, void *data) {
    (void)state;
    (void)data;
    dialog = nullptr;
}

const char *text_cb(guiObject_t *obj, void *data) {
    (void)obj;
    (void)data;
    return tempstring;
}

void invalid_stdmixer_cb(u8 state, void *data) {
    dialog = nullptr;
    // State 1 is Ok; any other answer leaves the model untouched.
    if (state != 1) return;
    PAGE_RemoveHeader();
    // Mixers and limits are cleared before the template is read, since clearing them later would
    // wipe out what it had set.
    memset(Model.mixers, 0, sizeof(Model.mixers));
    for (auto &limit : Model.limits) MIXER_SetDefaultLimit(&limit);
    CONFIG_ReadTemplate("heli_std.ini");
    if (data) _GUI_Redraw((guiObject_t *)data);
}

void reset_permtimer_cb(u8 state, void *data) {
    dialog = nullptr;
    if (state != 1) return;
    int t = (int)(intptr_t)data;
    // The index travelled through a pointer, so it is checked before it selects a timer.
    if (t < 0 || t >= NUM_TIMERS) return;
    Model.timer[t].val = 0;
    TIMER_Init();
}

// The question of a confirmation and what Ok does. The text has its own
// buffer: tempstring is written by every text callback of the page below.
char confirm_text[120];
void (*confirm_action)(void *);
void *confirm_data;

const char *confirm_text_cb(guiObject_t *obj, void *data) {
    (void)obj;
    (void)data;
    return confirm_text;
}

void confirm_cb(u8 state, void *data) {
    (void)data;
    dialog = nullptr;
    void (*action)(void *) = confirm_action;
    // Cleared before the action runs, because the action may itself ask for a confirmation and
    // store a new one here.
    confirm_action = nullptr;
    if (state == 1 && action) action(confirm_data);
}

// Callers check open_dialog() first: every dialog uses the same record, and creating one over
// another would overwrite it.
void open(DialogKind kind, const char *title, dialog_str_cb string_cb, dialog_cb cb, enum DialogType type,
          void *data) {
    dialog_kind = kind;
    dialog = GUI_CreateDialog(&gui_objs.dialog, DLG_X, DLG_Y, DLG_W, DLG_H, title, string_cb, cb, type, data);
}
}  // namespace

// Meant to be called repeatedly: it opens the dialog, refreshes its values while sources are
// unsafe, and closes it when none is left.
void PAGE_ShowSafetyDialog() {
    if (!open_dialog()) {
        // An empty text and a zero checksum make safety_string_cb build the list at the first
        // draw.
        tempstring[0] = 0;
        dialogcrc = 0;
        open(KIND_SAFETY, _tr("Safety"), safety_string_cb, safety_ok_cb, dtOk, nullptr);
        return;
    }
    if (dialog_kind != KIND_SAFETY) return;
    if (!unsafe_set()) {
        DialogClose(dialog, 0);
        return;
    }
    build_safety_text();
    u32 crc = text_crc();
    if (crc != dialogcrc) {
        _GUI_Redraw(dialog);
        dialogcrc = crc;
    }
}

// With update set, only a dialog already open is refreshed; with 0 one is opened if needed. The
// countdown shows whole seconds, so frequent calls redraw it only when the number changes.
void PAGE_ShowBindingDialog(u8 update) {
    if (update && !open_dialog()) return;
    if (open_dialog() && dialog_kind != KIND_BINDING) return;
    build_binding_text();
    u32 crc = text_crc();
    if (open_dialog()) {
        if (crc != dialogcrc) _GUI_Redraw(dialog);
    } else {
        open(KIND_BINDING, Model.name[0] ? Model.name : _tr("Binding"), binding_string_cb, binding_ok_cb,
             dtOk, nullptr);
    }
    dialogcrc = crc;
}

void PAGE_CloseBindingDialog() {
    if (open_dialog() && dialog_kind == KIND_BINDING) DialogClose(dialog, 0);
}

void PAGE_ShowWarning(const char *title, const char *str) {
    if (open_dialog()) return;
    // The caller may have built the text in tempstring already, as PAGE_ShowModuleDialog does;
    // then there is nothing to copy.
    if (str != tempstring) tempstring_cpy(str);
    dialogcrc = 0;
    open(KIND_OTHER, title, nullptr, warning_ok_cb, dtOk, tempstring);
}

void PAGE_ShowLowBattDialog() {
    PAGE_ShowWarning(_tr("Low Battery"), _tr("Critical battery level detected.\nSettings have been saved.\n"
                                             "Any future configuration settings\nwill NOT be saved.\n\n"
                                             "Change batteries now!"));
}

void PAGE_ShowModuleDialog(const char **missing) {
    // Checked here as well as in PAGE_ShowWarning, because building the text would overwrite that
    // of an open dialog.
    if (open_dialog()) return;
    tempstring_cpy(_tr("Missing Modules:\n"));
    // The array must have five entries, where null entries are skipped. A null array leaves just
    // the heading.
    for (int i = 0; missing && i < 5; i++) {
        if (!missing[i]) continue;
        size_t len = strlen(tempstring);
        tfp_snprintf(tempstring + len, sizeof(tempstring) - len, "%s\n", missing[i]);
    }
    PAGE_ShowWarning(_tr("Module Error"), tempstring);
}

void PAGE_ShowInvalidStandardMixerDialog(guiObject_t *guiObj) {
    if (open_dialog()) return;
    tempstring_cpy(_tr("Model needs to be reset\nin order to switch to the standard mixer"));
    dialogcrc = 0;
    // The object comes back as data in invalid_stdmixer_cb, which redraws it after the reset.
    open(KIND_OTHER, _tr("Standard Mixer"), text_cb, invalid_stdmixer_cb, dtOkCancel, guiObj);
}

// The timer index counts from 0 and the question from 1, so data 3 asks about timer 4.
void PAGE_ShowResetPermTimerDialog(guiObject_t *guiObject, int data) {
    (void)guiObject;
    if (open_dialog()) return;
    dialogcrc = 0;
    tfp_snprintf(tempstring, sizeof(tempstring),
                 _tr("Do you really want\nto reset the\n permanent timer %d?"), data + 1);
    open(KIND_OTHER, _tr("Reset Permanent Timer?"), text_cb, reset_permtimer_cb, dtOkCancel,
         (void *)(intptr_t)data);
}

// The question is copied and cut to 119 characters, but data is kept as a bare pointer and must
// stay valid until the answer. If a dialog is already open the request is dropped and on_ok does
// not run.
void PAGE_ShowConfirmDialog(const char *title, const char *question, void (*on_ok)(void *), void *data) {
    if (open_dialog()) return;
    strlcpy(confirm_text, question, sizeof(confirm_text));
    confirm_action = on_ok;
    confirm_data = data;
    dialogcrc = 0;
    open(KIND_OTHER, title, confirm_text_cb, confirm_cb, dtOkCancel, nullptr);
}

namespace {
// What the save-failed dialog does with each answer. Its text has its own
// buffer, like a confirmation's.
char save_text[200];
void (*save_retry)(void *);
void (*save_cancel)(void *);
void *save_data;

const char *save_text_cb(guiObject_t *obj, void *data) {
    (void)obj;
    (void)data;
    return save_text;
}

void save_failed_cb(u8 state, void *data) {
    (void)data;
    dialog = nullptr;
    void (*action)(void *) = state == 1 ? save_retry : save_cancel;
    save_retry = save_cancel = nullptr;
    if (action) action(save_data);
}

void build_save_text(const char *cancel_text) {
    save_text[0] = 0;
    const char *reason = "";
    for (int i = 0; i < 2; i++) {
        const char *path = CONFIG_SaveFailure(i, &reason);
        if (!path) break;
        size_t len = strlen(save_text);
        tfp_snprintf(save_text + len, sizeof(save_text) - len, _tr("Couldn't save %s:\n%s\n"), path, reason);
    }
    size_t len = strlen(save_text);
    tfp_snprintf(save_text + len, sizeof(save_text) - len, "\n%s\n%s %s", _tr("Ok: try again"),
                 _tr("Cancel:"), cancel_text);
}
}  // namespace

void PAGE_ShowSaveFailedDialog(const char *cancel_text, void (*retry)(void *), void (*cancel)(void *),
                               void *data) {
    // Nothing must hide this one: a dialog open now (it comes back by itself
    // if still needed) makes way without being answered.
    if (open_dialog()) GUI_RemoveObj(dialog);
    dialog = nullptr;
    build_save_text(cancel_text);
    save_retry = retry;
    save_cancel = cancel;
    save_data = data;
    dialogcrc = 0;
    open(KIND_OTHER, _tr("Save failed"), save_text_cb, save_failed_cb, dtOkCancel, nullptr);
    // Enter tries again; giving up is the button that has to be chosen.
    GUI_SelectQuiet(&gui_objs.dialog.but1.header);
}

namespace {
void retry_model(void *data) {
    (void)data;
    PAGE_SaveModelOrAsk();
}
void retry_tx(void *data) {
    (void)data;
    PAGE_SaveTxOrAsk();
}
}  // namespace

int PAGE_SaveModelOrAsk() {
    if (CONFIG_SaveModelIfNeeded()) return 1;
    PAGE_ShowSaveFailedDialog(_tr("go on without saving"), retry_model, nullptr, nullptr);
    return 0;
}

int PAGE_SaveTxOrAsk() {
    if (CONFIG_SaveTxIfNeeded()) return 1;
    PAGE_ShowSaveFailedDialog(_tr("go on without saving"), retry_tx, nullptr, nullptr);
    return 0;
}

int PAGE_DialogVisible() {
    return open_dialog() != nullptr;
}

void DIALOG_Reset() {
    // The list check keeps a dialog that went away with its page from being removed twice.
    if (dialog && GUI_IsInList(dialog)) GUI_RemoveObj(dialog);
    dialog = nullptr;
    dialogcrc = 0;
    safety_enabled = ~0ull;
}
