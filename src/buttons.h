// Button events: press, long press with repeat, release, delivered to a chain
// of registered handlers.
#pragma once

#include "common.h"

enum ButtonFlags {
    BUTTON_PRESS = 0x01,
    BUTTON_RELEASE = 0x02,
    BUTTON_LONGPRESS = 0x04,
    BUTTON_REPEAT = 0x20,
    BUTTON_HAD_LONGPRESS = 0x40,  // added to the release that ends a long press
    BUTTON_PRIORITY = 0x80,       // registration option: head of the chain
};

// One registration, owned (statically) by the module that registers it.
struct buttonAction {
    u32 button;                                                     // mask: button N is bit N-1
    u8 flags;                                                       // events handled, plus BUTTON_PRIORITY
    unsigned (*callback)(u32 buttons, unsigned flags, void *data);  // non-zero: consumed
    void *data;
    struct buttonAction *next;
};

unsigned BUTTON_RegisterCallback(struct buttonAction *action, u32 button, unsigned flags,
                                 unsigned (*callback)(u32 buttons, unsigned flags, void *data), void *data);
void BUTTON_UnregisterCallback(struct buttonAction *action);
void BUTTON_Handler();
void BUTTON_InterruptLongPress();
void print_buttons(u32 buttons);
// Tests: empty the chain and forget the scan state.
void BUTTON_Reset();
