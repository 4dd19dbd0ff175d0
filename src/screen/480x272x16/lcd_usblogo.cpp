// The USB symbol shown while the data directory is shared with a computer,
// kept in the program as run-length data (generated from assets/generator).
#include "screen/480x272x16/lcd.h"

extern constexpr u8 usb_logo[] = {
#include "usb_logo.inc"
};
static_assert(sizeof(usb_logo) == 6 + ((size_t)usb_logo[4] << 8 | usb_logo[5]));
