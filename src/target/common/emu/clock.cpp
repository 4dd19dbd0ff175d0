// Millisecond clock, the two periodic slots, the protocol timer and the
// seconds counter of the real-time clock.
//
// The 1 ms tick stands in for a timer interrupt: a POSIX timer delivers a
// signal to the main thread only (SIGEV_THREAD_ID), and the signal handler
// runs the tick work there.
// - No overlap: tick work and the rest of the firmware run on the same
//   thread, so the tick can only interrupt firmware code, never run beside
//   it. No other thread ever runs firmware code that the tick touches (the
//   sound thread only renders the tone table).
// - No deadlock: nothing in tick context waits for anything. The tick work
//   (mixer, protocol callbacks and what they call: console writes with
//   write(2), the debug ring, tone-table set-up, tune requests handed over
//   through an atomic) takes no lock and allocates nothing, so whatever the
//   interrupted code holds (a stdio, heap or toolkit lock), the handler never
//   needs it. The main thread in turn never waits for the tick: it only
//   blocks the signal for a few instructions around the schedule updates the
//   tick must never see half done, and for good at shutdown; a tick that
//   comes meanwhile stays pending and runs when the signal is unblocked.
// In the headless back-end the same handler runs from EMU_ClockAdvance, at
// the points where the firmware lets time pass.
//
// Protocol time. By default a protocol's microseconds count as milliseconds
// (every protocol runs 1000 times slower). With real radio time
// (EMU_ClockSetRadioReal) the protocol timer keeps a due time in
// microseconds: the headless clock runs the callback at that exact virtual
// microsecond between two 1 ms ticks. The window runs each callback at its
// exact microsecond too, as the firmware sees it: while a callback runs, the
// firmware's clock (and so the radio trace and the chip models) reads the
// callback's due time, and the host timer wakes for the protocol at most
// once a millisecond, running every callback that has come due since. A
// wake-up costs far more than a callback (most of it the host's task
// switch), so a 150 us protocol costs a wake-up a millisecond instead of six
// or seven. The window's guarantee does not change: a protocol run is one
// more piece of work of the same timer's expiry, delivered as the same
// signal to the main thread, so it still only interrupts firmware code and
// never runs beside it. The firmware's clock never goes back: a callback due
// before the latest time firmware code has read runs at that time instead.
// The millisecond clock and the two periodic slots keep their schedule in
// both modes.
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "target.h"

namespace {
constexpr int TICK_SIGNAL = SIGALRM;
constexpr u32 MEDIUM_PERIOD_MS = 5;
constexpr u32 LOW_PERIOD_MS = 100;

volatile u32 msec_cbtime[LAST_PRIORITY + 1];
volatile u32 slot_runs[LAST_PRIORITY + 1];  // runs since each slot was armed (tests)
volatile u8 timer_enable;
u16 (*volatile timer_callback)();
s32 delta;

volatile int virtual_clock;
volatile u32 virtual_ms;
volatile u64 virtual_us;  // the same instant in microseconds; virtual_us / 1000 == virtual_ms (mod 2^32)
volatile int radio_real;
volatile u64 proto_due_us;  // due time of the protocol timer with real radio time
volatile sig_atomic_t in_tick;
// Window with real radio time: the firmware's microsecond while a protocol
// callback runs (0 outside one), the latest microsecond the firmware has
// been given, and the host time of the last wake-up that ran the protocol.
volatile u64 callback_us;
volatile u64 given_us;
volatile u64 protocol_woke_us;
volatile u32 host_wakeups;  // timer expiries handled (tests)
int tick_running;
timer_t host_timer;

// Time of day; clock_gettime is safe in the signal handler.
u32 host_ms() {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return (u32)((u64)ts.tv_sec * 1000 + (u64)ts.tv_nsec / 1000000);
}

u64 host_us() {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return (u64)ts.tv_sec * 1000000 + (u64)ts.tv_nsec / 1000;
}

u32 (*wall_clock)();

// The transmitter's clock shows the time of day where the pilot is: the
// host's offset from UTC, taken when the clock starts (localtime_r is no
// call for the signal handler; a change to or from summer time shows at the
// next start).
s32 local_offset;

u32 host_seconds() {
    if (virtual_clock) return wall_clock ? wall_clock() : 1325376000u + virtual_ms / 1000;
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return (u32)(ts.tv_sec + local_offset);
}

// The window's firmware clock with real radio time: the running callback's
// due time, else the host's, never earlier than what it gave before.
u64 firmware_us() {
    u64 t = callback_us ? callback_us : host_us();
    u64 given = given_us;
    if (t < given) return given;
    given_us = t;
    return t;
}

bool window_radio_real() {
    return radio_real && !virtual_clock;
}

// A due time is reached when now - due, read as signed, is not negative; this
// keeps working across the 32-bit wrap of the millisecond count.
bool reached(u32 now, u32 due) {
    return (s32)(now - due) >= 0;
}

bool protocol_armed() {
    return timer_callback && (timer_enable & (1 << LAST_PRIORITY));
}

// One protocol run with real radio time. A zero result asks for the next run
// at the next 1 ms tick, as it does with the millisecond unit.
void run_protocol_us(u64 next_tick_us) {
    u16 (*cb)() = timer_callback;
    slot_runs[LAST_PRIORITY] = slot_runs[LAST_PRIORITY] + 1;
    u16 next = cb();
    // The callback may have restarted the timer with a new due time; only a
    // run that left the schedule alone moves it on.
    if (timer_callback != cb) return;
    proto_due_us = next ? proto_due_us + next : next_tick_us;
}

// The window's protocol runs with real radio time: every callback due by
// `now_us`, each at its own microsecond. A callback that keeps returning tiny
// delays cannot hold the tick: at most 1000 runs a wake-up, and what is then
// still owed follows at the next one.
constexpr int MAX_RUNS_PER_WAKEUP = 1000;
void run_due_protocol(u64 now_us) {
    for (int runs = 0; runs < MAX_RUNS_PER_WAKEUP && protocol_armed() && proto_due_us <= now_us; runs++) {
        // Its due time, or the latest time the firmware has read when that
        // is later: the firmware's clock never goes back.
        callback_us = proto_due_us;
        const u64 at = firmware_us();
        callback_us = at;
        run_protocol_us(at + 1000);
        callback_us = 0;
    }
    protocol_woke_us = now_us;
}

// One tick of work: at most one run of each step. Due times advance from the
// previous due time, so runs missed during a stall are caught up one per tick.
void alarm_handler() {
    in_tick = 1;
    // The window's firmware clock stands at what the firmware was last given
    // until firmware code reads it, so the tick's own look at the time is
    // the host's: it must not move the clock past the callbacks it runs.
    bool window_real = window_radio_real();
    u32 now = window_real ? host_ms() : CLOCK_getms();
    u16 (*cb)() = timer_callback;
    if (window_real) {
        run_due_protocol(host_us());
    } else if (radio_real) {
        u64 now_us = EMU_ClockMicros();
        if (protocol_armed() && proto_due_us <= now_us) run_protocol_us(now_us + 1000);
    } else if (cb && (timer_enable & (1 << LAST_PRIORITY)) && reached(now, msec_cbtime[LAST_PRIORITY])) {
        slot_runs[LAST_PRIORITY] = slot_runs[LAST_PRIORITY] + 1;
        u16 next = cb();
        // The callback may have restarted the timer with a new due time; only
        // a run that left the schedule alone moves it on.
        if (next && timer_callback == cb) msec_cbtime[LAST_PRIORITY] = msec_cbtime[LAST_PRIORITY] + next;
    }
    if ((timer_enable & (1 << MEDIUM_PRIORITY)) && reached(now, msec_cbtime[MEDIUM_PRIORITY])) {
        slot_runs[MEDIUM_PRIORITY] = slot_runs[MEDIUM_PRIORITY] + 1;
        medium_priority_cb();
        PRIORITY_SET(MEDIUM_PRIORITY);
        msec_cbtime[MEDIUM_PRIORITY] = msec_cbtime[MEDIUM_PRIORITY] + MEDIUM_PERIOD_MS;
    }
    if ((timer_enable & (1 << LOW_PRIORITY)) && reached(now, msec_cbtime[LOW_PRIORITY])) {
        slot_runs[LOW_PRIORITY] = slot_runs[LOW_PRIORITY] + 1;
        PRIORITY_SET(LOW_PRIORITY);
        msec_cbtime[LOW_PRIORITY] = msec_cbtime[LOW_PRIORITY] + LOW_PERIOD_MS;
    }
    in_tick = 0;
}

// The host timer fires only when a tick can have work: at the earliest due
// time, or 1 ms after a tick while anything is still overdue (catch-up, one
// run per tick as before), and at least every 100 ms. A tick with nothing due
// does nothing, so skipping those changes no result, and a window at rest
// wakes 200 times a second (the mixer slot) instead of 1000. Safe in the
// signal handler: timer_settime is async-signal-safe.
constexpr u32 TICK_MS = 1;
constexpr u32 MAX_SLEEP_MS = 100;
volatile int first_tick_done;

// An overdue protocol run with real radio time is caught up this soon.
constexpr u32 PROTOCOL_CATCH_UP_US = 20;
// The window wakes for the protocol at most this often; the callbacks due
// in between run at the next wake-up, each at its own microsecond.
constexpr u64 PROTOCOL_WAKE_SPACING_US = 1000;

void program_timer_us(u64 us) {
    struct itimerspec its = {};
    its.it_value.tv_sec = (time_t)(us / 1000000);
    its.it_value.tv_nsec = (long)(us % 1000000) * 1000;
    timer_settime(host_timer, 0, &its, nullptr);
}

void schedule_next() {
    if (!tick_running || virtual_clock || !first_tick_done) return;
    u32 now = host_ms();  // the window only: the host timer counts host time
    u32 wait = MAX_SLEEP_MS;
    for (int i = 0; i <= LAST_PRIORITY; i++) {
        if (!(timer_enable & (1 << i))) continue;
        if (i == LAST_PRIORITY && (!timer_callback || radio_real)) continue;
        s32 d = (s32)(msec_cbtime[i] - now);
        u32 w = d < (s32)TICK_MS ? TICK_MS : (u32)d;
        if (w < wait) wait = w;
    }
    u64 wait_us = (u64)wait * 1000;
    if (radio_real && protocol_armed()) {
        // The host timer takes nanoseconds, so the protocol's own due time is
        // armed as it is instead of being rounded to the next millisecond,
        // but no sooner than a wake-up spacing after the last protocol
        // wake-up. Runs still owed after a full wake-up follow at once.
        u64 now_us = host_us();
        u64 at = proto_due_us;
        u64 spaced = protocol_woke_us + PROTOCOL_WAKE_SPACING_US;
        if (at > now_us && at < spaced) at = spaced;
        u64 d = at > now_us ? at - now_us : 0;
        if (d < PROTOCOL_CATCH_UP_US) d = PROTOCOL_CATCH_UP_US;
        if (d < wait_us) wait_us = d;
    }
    program_timer_us(wait_us);
}

void tick_signal(int) {
    int saved = errno;
    if (!virtual_clock) {
        host_wakeups = host_wakeups + 1;
        first_tick_done = 1;
        alarm_handler();
        schedule_next();
    }
    errno = saved;
}

// Keeps the tick out while the main thread changes a schedule entry.
struct TickGuard {
    sigset_t old;
    TickGuard() {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, TICK_SIGNAL);
        pthread_sigmask(SIG_BLOCK, &set, &old);
    }
    ~TickGuard() { pthread_sigmask(SIG_SETMASK, &old, nullptr); }
};

int start_host_timer() {
#ifdef __EMSCRIPTEN__
    // The browser build has no timer signal: it always runs on the virtual
    // clock, which its back-end moves at each animation frame.
    (void)tick_signal;
    return 0;
#else
    struct sigaction sa = {};
    sa.sa_handler = tick_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    if (sigaction(TICK_SIGNAL, &sa, nullptr) != 0) return 0;

    struct sigevent sev = {};
    sev.sigev_notify = SIGEV_THREAD_ID;
    sev.sigev_signo = TICK_SIGNAL;
    sev._sigev_un._tid = (pid_t)syscall(SYS_gettid);
    if (timer_create(CLOCK_MONOTONIC, &sev, &host_timer) != 0) return 0;

    struct itimerspec its = {};
    its.it_value.tv_nsec = 100 * 1000 * 1000;  // first tick after 100 ms, then as schedule_next says
    if (timer_settime(host_timer, 0, &its, nullptr) != 0) {
        timer_delete(host_timer);
        return 0;
    }
    tick_running = 1;
    return 1;
#endif
}
}  // namespace

void CLOCK_Init() {
    timer_callback = nullptr;
    if (virtual_clock || tick_running) return;
    if (!start_host_timer()) {
        tfp_printf("Couldn't start timer\n");
        exit(1);
    }
}

u32 CLOCK_getms() {
    if (virtual_clock) return virtual_ms;
    if (radio_real) return (u32)(firmware_us() / 1000);
    return host_ms();
}

void CLOCK_SetMsecCallback(int cb, u32 msec) {
    TickGuard guard;
    msec_cbtime[cb] = CLOCK_getms() + msec;
    slot_runs[cb] = 0;
    timer_enable = (u8)(timer_enable | (1 << cb));
    schedule_next();
}

void CLOCK_ClearMsecCallback(int cb) {
    TickGuard guard;
    timer_enable = (u8)(timer_enable & ~(1 << cb));
}

void CLOCK_StartTimer(unsigned us, u16 (*cb)()) {
    TickGuard guard;
    timer_callback = cb;
    // Protocol delays are microseconds on the transmitter; by default they
    // count as milliseconds here, so every protocol runs 1000 times slower.
    msec_cbtime[LAST_PRIORITY] = CLOCK_getms() + us;
    proto_due_us = EMU_ClockMicros() + us;
    slot_runs[LAST_PRIORITY] = 0;
    timer_enable = (u8)(timer_enable | (1 << LAST_PRIORITY));
    schedule_next();
}

void CLOCK_StopTimer() {
    TickGuard guard;
    timer_enable = (u8)(timer_enable & ~(1 << LAST_PRIORITY));
}

void CLOCK_StartWatchdog() {}

void CLOCK_ResetWatchdog() {
    // The only duty on the desktop: once the window is up and the settings are
    // loaded, put the emulated sticks at their start positions.
    if (gui.init) set_stick_positions();
}

int CLOCK_InTick() {
    return in_tick;
}

void CLOCK_BlockTick() {
    if (!tick_running) return;
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, TICK_SIGNAL);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void RTC_Init() {
    delta = 1325376000;
    time_t now = time(nullptr);
    // The offset from the broken-down UTC time read back as local time:
    // tm_gmtoff is not in every C library the host layer is built with.
    struct tm local, utc;
    local_offset = 0;
    if (localtime_r(&now, &local) && gmtime_r(&now, &utc)) {
        utc.tm_isdst = local.tm_isdst;
        time_t as_local = mktime(&utc);
        if (as_local != (time_t)-1) local_offset = (s32)(now - as_local);
    }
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

void EMU_ClockSetWallClock(u32 (*seconds)()) {
    wall_clock = seconds;
}

int EMU_ClockIsVirtual() {
    return virtual_clock;
}

void EMU_ClockSetMs(u32 ms) {
    virtual_ms = ms;
    virtual_us = (u64)ms * 1000;
}

void EMU_ClockSetRadioReal(int on) {
    TickGuard guard;
    radio_real = on;
}

int EMU_ClockRadioReal() {
    return radio_real;
}

u64 EMU_ClockMicros() {
    if (virtual_clock) return virtual_us;
    return radio_real ? firmware_us() : host_us();
}

u32 EMU_ClockWakeups() {
    return host_wakeups;
}

namespace {
// With real radio time, the protocol runs due before the next millisecond
// happen at their own microsecond. A callback that keeps returning tiny
// delays cannot hold the clock: at most one run per microsecond.
void run_protocol_between_ticks() {
    u64 tick_us = virtual_us - virtual_us % 1000;
    u64 next_tick = tick_us + 1000;
    for (int runs = 0; runs < 1000 && protocol_armed() && proto_due_us < next_tick; runs++) {
        if (proto_due_us > virtual_us) virtual_us = proto_due_us;
        in_tick = 1;
        run_protocol_us(next_tick);
        in_tick = 0;
    }
    virtual_us = next_tick;
}
}  // namespace

void EMU_ClockAdvance(u32 ms) {
    for (u32 i = 0; i < ms; i++) {
        if (radio_real)
            run_protocol_between_ticks();
        else
            virtual_us = virtual_us + 1000;
        virtual_ms = virtual_ms + 1;
        alarm_handler();
    }
}

u32 EMU_ClockRuns(int slot) {
    return slot_runs[slot];
}

u32 EMU_ClockDue(int slot) {
    return msec_cbtime[slot];
}

void EMU_ClockReset() {
    TickGuard guard;
    timer_enable = 0;
    timer_callback = nullptr;
    for (auto &t : msec_cbtime) t = 0;
    proto_due_us = 0;
}
