// The USB page: hands the data directory to a host computer until Enter is
// pressed again, then reloads the model the host may have changed.
#include <cstring>

#include "buttons.h"
#include "config/language.h"
#include "config/model.h"
#include "datalog.h"
#include "pages/480x272x16/pages.h"
#include "rtc_text.h"
#include "target.h"

namespace {
// Draws the USB page and runs the file sharing session from it. draw_page builds four labels;
// their callbacks take the time from up->timeval and the on or off state from the data pointer.
// usb_enter_cb handles a whole session in one call: it saves the model, shares the directory,
// waits for the second press and then reloads. PAGE_USBInit registers that callback with a record
// kept in pagemem, and PAGE_USBExit unregisters it.
struct usb_page *const up = &pagemem.u.usb_page;
struct usb_obj *const objs = &gui_objs.u.usb;

const char *time_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    (void)data;
    return RTC_GetTimeFormatted(tempstring, up->timeval);
}

const char *date_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    (void)data;
    return RTC_GetDateFormatted(tempstring, up->timeval);
}

// The directory the host computer sees; a name too long for the headline
// keeps its end, from a directory boundary where there is one.
const char *dir_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    (void)data;
    constexpr size_t SHOWN = 20;
    const char *dir = FS_DataDirName();
    const size_t len = strlen(dir);
    if (len <= SHOWN) return dir;
    // Keeps the last 17 characters, which with the three dots make 20. For a 25-character name the
    // tail starts at index 8, then moves on to the first slash found there. A slash that ends the
    // name is passed over, since it would leave nothing readable after the dots.
    const char *tail = dir + len - (SHOWN - 3);
    const char *slash = strchr(tail, '/');
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "...%s", slash && slash[1] ? slash : tail);
    return tempstring;
}

const char *msg_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    int on = data != nullptr;
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%s\n%s\n\n%s... %s\n%s %s", _tr("Tarvix FW version:"),
                 TARVIX_VERSION, _tr("USB Filesystem is currently "), on ? _tr("On") : _tr("Off"),
                 _tr("Press 'Ent' to turn USB Filesystem"), on ? _tr("Off") : _tr("On"));
    return tempstring;
}

void draw_page(int on) {
    PAGE_RemoveAllObjects();
    PAGE_ShowHeader(PAGE_GetName(PAGEID_USB));
    // Set before the labels exist, because time_cb and date_cb format this value and PAGE_USBEvent
    // compares against it.
    up->timeval = RTC_GetValue();
    GUI_CreateLabelBox(&objs->time, 117, 40, 113, 28, &Display.font[SMALLBOX_FONT], time_cb, nullptr,
                       nullptr);
    GUI_CreateLabelBox(&objs->date, 233, 40, 113, 28, &Display.font[SMALLBOX_FONT], date_cb, nullptr,
                       nullptr);
    GUI_CreateLabelBox(&objs->headline, 140, 60, 200, 40, &Display.font[MODELNAME_FONT], dir_cb, nullptr,
                       nullptr);
    // The data pointer is only a flag: msg_cb tests it for null and does not read through it.
    GUI_CreateLabelBox(&objs->msg, 114, 120, 252, 152, &Display.font[DEFAULT_FONT], msg_cb, nullptr,
                       on ? (const void *)1 : nullptr);
}

unsigned usb_enter_cb(u32 buttons, unsigned flags, void *data) {
    (void)buttons;
    (void)data;
    if (!(flags & BUTTON_RELEASE) || (flags & BUTTON_HAD_LONGPRESS)) return 1;
    // The model is read again afterwards: changes that could not be saved
    // first would be lost, so the data directory is not handed over then.
    if (!PAGE_SaveModelOrAsk()) return 1;
    draw_page(1);
    GUI_RefreshScreen();
    // The host must not meet a file the logger still holds open.
    DATALOG_Close();
    USB_Enable(1, 1);
    wait_release();
    wait_press();
    wait_release();
    USB_Disable();
    CONFIG_ReadModel(Transmitter.current_model);
    DATALOG_Init();
    draw_page(0);
    return 1;
}
}  // namespace

void PAGE_USBInit(int page) {
    (void)page;
    PAGE_SetModal(0);
    draw_page(0);
    BUTTON_RegisterCallback(&up->action, CHAN_ButtonMask(BUT_ENTER),
                            BUTTON_PRESS | BUTTON_RELEASE | BUTTON_PRIORITY, usb_enter_cb, nullptr);
}

void PAGE_USBEvent() {
    u32 now = RTC_GetValue();
    if (now == up->timeval) return;
    u32 old = up->timeval;
    // Stored before the redraw requests, since the label callbacks read it. The date label is
    // redrawn only when the day value changes.
    up->timeval = now;
    _GUI_Redraw(&objs->time.header);
    if (RTC_GetDateValue(now) != RTC_GetDateValue(old)) _GUI_Redraw(&objs->date.header);
}

void PAGE_USBExit() {
    BUTTON_UnregisterCallback(&up->action);
}
