// Millisecond clock, the two periodic slots and the protocol timer.
#include <sys/time.h>

#include "target.h"

namespace {
u32 msec_cbtime[LAST_PRIORITY + 1];
u8 timer_enable;
u16 (*timer_callback)();
s32 delta;

int virtual_clock;
u32 virtual_ms;

u32 host_ms() {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return (u32)((u64)tv.tv_sec * 1000 + (u64)tv.tv_usec / 1000);
}

u32 host_seconds() {
    if (virtual_clock) return 1325376000u + virtual_ms / 1000;
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return (u32)tv.tv_sec;
}

// A due time is reached when now - due, read as signed, is not negative; this
// keeps working across the 32-bit wrap of the millisecond count.
bool reached(u32 now, u32 due) {
    return (s32)(now - due) >= 0;
}

// One tick of work: at most one run of each step.
void alarm_handler() {
    u32 now = CLOCK_getms();
    if (timer_callback && (timer_enable & (1 << LAST_PRIORITY)) && reached(now, msec_cbtime[LAST_PRIORITY])) {
        u16 next = timer_callback();
        if (next) msec_cbtime[LAST_PRIORITY] += next;
    }
    if ((timer_enable & (1 << MEDIUM_PRIORITY)) && reached(now, msec_cbtime[MEDIUM_PRIORITY])) {
        medium_priority_cb();
        PRIORITY_SET(MEDIUM_PRIORITY);
        msec_cbtime[MEDIUM_PRIORITY] += 5;
    }
    if ((timer_enable & (1 << LOW_PRIORITY)) && reached(now, msec_cbtime[LOW_PRIORITY])) {
        PRIORITY_SET(LOW_PRIORITY);
        msec_cbtime[LOW_PRIORITY] += 100;
    }
}
}  // namespace

void CLOCK_Init() {
    timer_callback = nullptr;
}

u32 CLOCK_getms() {
    return virtual_clock ? virtual_ms : host_ms();
}

void CLOCK_SetMsecCallback(int cb, u32 msec) {
    msec_cbtime[cb] = CLOCK_getms() + msec;
    timer_enable |= (u8)(1 << cb);
}

void CLOCK_ClearMsecCallback(int cb) {
    timer_enable &= (u8) ~(1 << cb);
}

void CLOCK_StartTimer(unsigned us, u16 (*cb)()) {
    timer_callback = cb;
    // Protocol delays are microseconds on the transmitter; here they count as
    // milliseconds, so every protocol runs 1000 times slower.
    msec_cbtime[LAST_PRIORITY] = CLOCK_getms() + us;
    timer_enable |= 1 << LAST_PRIORITY;
}

void CLOCK_StopTimer() {
    timer_enable &= (u8) ~(1 << LAST_PRIORITY);
}

void CLOCK_StartWatchdog() {}

void RTC_Init() {
    delta = 1325376000;
}
void RTC_SetValue(u32 value) {
    delta = (s32)(host_seconds() - value);
}
u32 RTC_GetValue() {
    return host_seconds() - (u32)delta;
}

void EMU_ClockSetVirtual(int on) {
    virtual_clock = on;
}

void EMU_ClockSetMs(u32 ms) {
    virtual_ms = ms;
}

void EMU_ClockAdvance(u32 ms) {
    for (u32 i = 0; i < ms; i++) {
        virtual_ms++;
        alarm_handler();
    }
}

void EMU_ClockReset() {
    timer_enable = 0;
    timer_callback = nullptr;
    for (auto &t : msec_cbtime) t = 0;
}
