// The button interface the trim buttons need, until the buttons module's own
// header is in the tree; then that header is used.
#pragma once

#if __has_include("buttons.h")
#include "buttons.h"
#else
#include "common.h"

enum ButtonFlags {
    BUTTON_PRESS = 0x01,
    BUTTON_RELEASE = 0x02,
    BUTTON_LONGPRESS = 0x04,
    BUTTON_REPEAT = 0x20,
    BUTTON_HAD_LONGPRESS = 0x40,
    BUTTON_PRIORITY = 0x80,
};

struct buttonAction {
    u32 button;
    u8 flags;
    unsigned (*callback)(u32 buttons, unsigned flags, void *data);
    void *data;
    struct buttonAction *next;
};

unsigned BUTTON_RegisterCallback(struct buttonAction *action, u32 button, unsigned flags,
                                 unsigned (*callback)(u32 buttons, unsigned flags, void *data), void *data);
void BUTTON_UnregisterCallback(struct buttonAction *action);
void BUTTON_InterruptLongPress();
#endif
