// USB: the desktop has no USB device side. The joystick reports are taken at
// once (HID_Write reports the whole size sent) and each appears in the radio
// trace, so a script can check what a game would have received.
// HID_Write runs in tick context: the firmware's own print and static buffers only.
#include "target.h"

namespace {
// " XX" per byte after "tx"; a joystick report is far shorter than this.
constexpr unsigned MAX_TRACED = 64;
char trace_text[4 + MAX_TRACED * 3];
}  // namespace

void USB_Enable(unsigned, unsigned) {}
void USB_Disable() {}
void HID_Enable() {}
void HID_Disable() {}

int HID_Write(s8 *packet, u8 size) {
    static const char hex[] = "0123456789ABCDEF";
    unsigned k = 0;
    trace_text[k++] = 't';
    trace_text[k++] = 'x';
    for (unsigned i = 0; packet && i < size && i < MAX_TRACED; i++) {
        u8 b = (u8)packet[i];
        trace_text[k++] = ' ';
        trace_text[k++] = hex[b >> 4];
        trace_text[k++] = hex[b & 15];
    }
    trace_text[k] = '\0';
    EMU_TraceRadioText("USBHID", trace_text);
    return size;
}
