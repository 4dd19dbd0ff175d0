// Turns the scanned button mask into press, long-press and release events and
// hands each to the first registered handler that takes it.
#include "buttons.h"

#include "target.h"
#include "battery.h"

namespace {

constexpr u32 LONGPRESS_FIRST_MS = 500;
constexpr u32 LONGPRESS_REPEAT_MS = 100;

buttonAction *buttonHEAD;
buttonAction *buttonPressed;  // took the last press; only it sees the release
u8 interrupt_longpress;

u32 last_buttons;
u32 last_buttons_pressed;
u32 long_press_at;
u8 longpress_release;  // a long press was sent since the last press

void unlink(buttonAction *action) {
    for (buttonAction **p = &buttonHEAD; *p; p = &(*p)->next) {
        if (*p == action) {
            *p = action->next;
            action->next = nullptr;
            return;
        }
    }
}

void dispatch(u32 buttons, unsigned flags) {
    for (buttonAction *a = buttonHEAD; a; a = a->next) {
        if (!(a->button & buttons) || !(a->flags & flags)) continue;
        if ((flags & BUTTON_RELEASE) && a != buttonPressed) continue;
        if (a->callback && a->callback(buttons, flags, a->data)) {
            buttonPressed = (flags & BUTTON_RELEASE) ? nullptr : a;
            return;
        }
    }
}

}  // namespace

unsigned BUTTON_RegisterCallback(struct buttonAction *action, u32 button, unsigned flags,
                                 unsigned (*callback)(u32 buttons, unsigned flags, void *data), void *data) {
    unlink(action);
    if (flags & BUTTON_PRIORITY) {
        action->next = buttonHEAD;
        buttonHEAD = action;
    } else {
        buttonAction **p = &buttonHEAD;
        for (; *p; p = &(*p)->next) {
            const buttonAction *o = *p;
            if (!(o->flags & BUTTON_PRIORITY) && (o->button & button) && (o->flags & flags))
                tfp_printf("WARNING: Button %08x with flags %d is already assigned\n", (unsigned)button,
                           flags);
        }
        action->next = nullptr;
        *p = action;
    }
    action->button = button;
    action->flags = (u8)flags;
    action->callback = callback;
    action->data = data;
    return 1;
}

void BUTTON_UnregisterCallback(struct buttonAction *action) {
    unlink(action);
    // A handler that is gone cannot receive the release it was owed.
    if (buttonPressed == action) buttonPressed = nullptr;
}

void BUTTON_InterruptLongPress() {
    interrupt_longpress = 1;
}

void BUTTON_Handler() {
    u32 now = CLOCK_getms();
    u32 b = ScanButtons();

    u32 pressed = b & ~last_buttons;
    if (pressed && !longpress_release) {
        AUTODIMMER_Check();
        dispatch(pressed, BUTTON_PRESS);
        last_buttons_pressed = pressed;
        long_press_at = now + LONGPRESS_FIRST_MS;
        longpress_release = 0;
        interrupt_longpress = 0;
    }

    u32 released = ~b & last_buttons;
    if (released) {
        interrupt_longpress = 0;
        dispatch(released, longpress_release ? BUTTON_RELEASE | BUTTON_HAD_LONGPRESS : BUTTON_RELEASE);
        longpress_release = 0;
    }

    // Wrap-safe "now is after long_press_at".
    if (b && b == last_buttons && !interrupt_longpress && (s32)(now - long_press_at) > 0) {
        dispatch(last_buttons_pressed, BUTTON_LONGPRESS);
        longpress_release = 1;
        long_press_at += LONGPRESS_REPEAT_MS;
    }

    last_buttons = b;
}

void print_buttons(u32 buttons) {
    char bits[33];
    for (int i = 0; i < 32; i++) bits[i] = (buttons & (1u << i)) ? '1' : '0';
    bits[32] = 0;
    tfp_printf("Buttons: %s\n", bits);
}

void BUTTON_Reset() {
    // The registrations may be gone already, so they are not touched.
    buttonHEAD = nullptr;
    buttonPressed = nullptr;
    interrupt_longpress = 0;
    last_buttons = 0;
    last_buttons_pressed = 0;
    long_press_at = 0;
    longpress_release = 0;
}
