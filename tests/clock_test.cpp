// Clock: slot periods, the protocol timer's result rule, catch-up after a
// stall, the 32-bit wrap, the real-time counter, and the real 1 ms tick.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <vector>

#include "target.h"

namespace {
struct VirtualClock : ::testing::Test {
    void SetUp() override {
        EMU_ClockSetVirtual(1);
        EMU_ClockReset();
        EMU_ClockSetMs(1000);
        priority_ready = 0;
    }
    void TearDown() override {
        EMU_ClockReset();
        priority_ready = 0;
    }
};

// Counts how often each bit of priority_ready was raised over `ms` ticks.
void count_bits(u32 ms, int *medium, int *low) {
    *medium = *low = 0;
    for (u32 i = 0; i < ms; i++) {
        EMU_ClockAdvance(1);
        if (priority_ready & 1) ++*medium;
        if (priority_ready & 2) ++*low;
        priority_ready = 0;
    }
}

std::vector<u32> calls;
u16 proto_result;
u16 proto_cb() {
    calls.push_back(CLOCK_getms());
    return proto_result;
}
u16 other_cb() {
    calls.push_back(0xFFFFFFFF);
    return 0;
}
}  // namespace

TEST_F(VirtualClock, SlotsRunEvery5And100Ms) {
    CLOCK_SetMsecCallback(LOW_PRIORITY, 100);
    CLOCK_SetMsecCallback(MEDIUM_PRIORITY, 5);
    int medium, low;
    count_bits(1000, &medium, &low);
    EXPECT_EQ(medium, 200);
    EXPECT_EQ(low, 10);
}

TEST_F(VirtualClock, FirstDueTimeFromArgumentPeriodFixed) {
    // A first delay of 30 ms is followed by the fixed 100 ms period.
    CLOCK_SetMsecCallback(LOW_PRIORITY, 30);
    std::vector<u32> at;
    for (int i = 0; i < 350; i++) {
        EMU_ClockAdvance(1);
        if (priority_ready & 2) at.push_back(CLOCK_getms());
        priority_ready = 0;
    }
    EXPECT_EQ(at, (std::vector<u32>{1030, 1130, 1230, 1330}));
}

TEST_F(VirtualClock, ClearedSlotStops) {
    CLOCK_SetMsecCallback(MEDIUM_PRIORITY, 5);
    EMU_ClockAdvance(20);
    CLOCK_ClearMsecCallback(MEDIUM_PRIORITY);
    priority_ready = 0;
    int medium, low;
    count_bits(100, &medium, &low);
    EXPECT_EQ(medium, 0);
}

TEST_F(VirtualClock, ProtocolTimerResult) {
    struct Case {
        u16 result;
        std::vector<u32> expected;  // times of the calls within 10 ms after start
    };
    const Case cases[] = {
        {0, {1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010}},  // zero: again on every tick
        {4, {1003, 1007}},
        {2000, {1003}},
    };
    for (const Case &c : cases) {
        EMU_ClockSetMs(1000);
        calls.clear();
        proto_result = c.result;
        CLOCK_StartTimer(3, proto_cb);
        EMU_ClockAdvance(10);
        CLOCK_StopTimer();
        EXPECT_EQ(calls, c.expected) << "result " << c.result;
    }
    // The 2000 case: the next call comes 2000 ms after the first.
    EMU_ClockSetMs(1000);
    calls.clear();
    proto_result = 2000;
    CLOCK_StartTimer(3, proto_cb);
    EMU_ClockAdvance(2010);
    EXPECT_EQ(calls, (std::vector<u32>{1003, 3003}));
}

TEST_F(VirtualClock, StopThenStartUsesOnlyTheNewCallback) {
    calls.clear();
    proto_result = 1;
    CLOCK_StartTimer(1, proto_cb);
    EMU_ClockAdvance(3);
    CLOCK_StopTimer();
    EMU_ClockAdvance(5);
    EXPECT_EQ(calls.size(), 3u);
    CLOCK_StartTimer(1, other_cb);
    EMU_ClockAdvance(3);
    ASSERT_EQ(calls.size(), 6u);
    for (size_t i = 3; i < 6; i++) EXPECT_EQ(calls[i], 0xFFFFFFFFu);
}

TEST_F(VirtualClock, StoppedTimerDoesNotRun) {
    calls.clear();
    proto_result = 0;
    CLOCK_StartTimer(1, proto_cb);
    CLOCK_StopTimer();
    EMU_ClockAdvance(10);
    EXPECT_TRUE(calls.empty());
}

TEST_F(VirtualClock, StallIsCaughtUpOnePerTick) {
    // Also with the stall across the 32-bit wrap of the millisecond count.
    for (u32 start : {1000u, 0xFFFFFFFFu - 20}) {
        SCOPED_TRACE(start);
        EMU_ClockReset();
        EMU_ClockSetMs(start);
        CLOCK_SetMsecCallback(MEDIUM_PRIORITY, 5);
        EMU_ClockAdvance(5);  // first run at start + 5
        priority_ready = 0;
        // The main thread was stopped for 50 ms: ten runs are owed.
        EMU_ClockSetMs(CLOCK_getms() + 50);
        int runs = 0;
        for (int i = 0; i < 10; i++) {
            EMU_ClockAdvance(1);
            if (priority_ready & 1) runs++;
            priority_ready = 0;
        }
        EXPECT_EQ(runs, 10) << "one missed run per tick";
        // Over the next 90 ms no owed run is lost and none is added: due times
        // start + 60 to start + 155 give exactly 20 more runs, and then the
        // slot is on time.
        int medium, low;
        count_bits(90, &medium, &low);
        EXPECT_EQ(medium, 20);
        count_bits(100, &medium, &low);
        EXPECT_EQ(medium, 20) << "back to one run every 5 ms";
    }
}

TEST_F(VirtualClock, WrapOfMillisecondCountDoesNotStall) {
    EMU_ClockSetMs(0xFFFFFFFFu - 52);
    CLOCK_SetMsecCallback(LOW_PRIORITY, 100);
    CLOCK_SetMsecCallback(MEDIUM_PRIORITY, 5);
    calls.clear();
    proto_result = 30;
    CLOCK_StartTimer(10, proto_cb);
    int medium, low;
    count_bits(400, &medium, &low);
    EXPECT_LT(CLOCK_getms(), 400u) << "the clock wrapped";
    EXPECT_EQ(medium, 80);
    EXPECT_EQ(low, 4);
    EXPECT_EQ(calls.size(), 14u);  // at 10, 40, ... 400 ms after start
}

TEST_F(VirtualClock, RealTimeCounter) {
    RTC_Init();
    EMU_ClockSetMs(5000);
    EXPECT_EQ(RTC_GetValue(), 5u) << "seconds since 2012-01-01 on an unset clock";
    RTC_SetValue(123456789);
    EXPECT_EQ(RTC_GetValue(), 123456789u);
    EMU_ClockAdvance(3000);
    EXPECT_EQ(RTC_GetValue(), 123456792u);
}

// On the real clock (the window) the transmitter shows the host's local time
// of day, as a pilot's watch does: here three hours east of UTC.
TEST(RealClock, ShowsTheLocalTimeOfDay) {
    const char *old_tz = getenv("TZ");
    const std::string saved = old_tz ? old_tz : "";
    setenv("TZ", "XYZ-3", 1);
    tzset();
    EMU_ClockSetVirtual(0);
    RTC_Init();
    const long shown = (long)RTC_GetValue();
    const long utc = (long)time(nullptr) - 1325376000L;
    EMU_ClockSetVirtual(1);
    if (old_tz)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    RTC_Init();  // the host's own offset again for what runs next
    EXPECT_NEAR(shown - utc, 3 * 3600, 2);
}

// The real tick in a child process: the work must run on the main thread
// (it interrupts it like an interrupt), on the stated schedule. What a
// loaded machine changes is only how late a run comes, so the checks are
// about the schedule, never about wall-clock rates: no run before it is due,
// every due time a whole number of periods after the first (a late run, or
// a stall, moves no later one and loses none), and the runs keep coming.
namespace {
pid_t main_tid;
volatile int wrong_thread;
u8 raised;  // the bits of priority_ready seen set
u16 tid_cb() {
    if (syscall(SYS_gettid) != main_tid) wrong_thread = 1;
    if (!CLOCK_InTick()) wrong_thread = 1;
    return 10;
}

struct TickSlot {
    int id;
    u32 period;
    u32 first_due;
};
TickSlot tick_slots[] = {{MEDIUM_PRIORITY, 5, 0}, {LOW_PRIORITY, 100, 0}, {LAST_PRIORITY, 10, 0}};

void block_tick(bool block) {
    sigset_t tick;
    sigemptyset(&tick);
    sigaddset(&tick, SIGALRM);
    pthread_sigmask(block ? SIG_BLOCK : SIG_UNBLOCK, &tick, nullptr);
}

// One look at the clock and every slot with the tick held off, so that they
// belong together. 0 while all is well, else the failure's exit code.
// `runs` gets the run count of each slot.
int check_schedule(u32 runs[3]) {
    block_tick(true);
    raised = (u8)(raised | priority_ready);
    u32 now = CLOCK_getms();
    u32 due[3];
    for (int i = 0; i < 3; i++) {
        runs[i] = EMU_ClockRuns(tick_slots[i].id);
        due[i] = EMU_ClockDue(tick_slots[i].id);
    }
    block_tick(false);
    for (int i = 0; i < 3; i++) {
        const TickSlot &t = tick_slots[i];
        if (due[i] != t.first_due + runs[i] * t.period) return 10 + i;  // a run moved the schedule
        s32 since = (s32)(now - t.first_due);
        u32 most = since < 0 ? 0 : (u32)since / t.period + 1;
        if (runs[i] > most) return 20 + i;  // a run before its time
    }
    return 0;
}

// Polls the schedule until every slot has run `want` more times than in
// `from`, checking it all the while. A machine too loaded to keep the rate
// only makes this take longer; 60 s of it means the tick stopped.
int run_until(const u32 from[3], const u32 want[3], u32 to[3]) {
    u32 start = CLOCK_getms();
    for (;;) {
        if (int bad = check_schedule(to)) return bad;
        bool done = true;
        for (int i = 0; i < 3; i++) done = done && to[i] - from[i] >= want[i];
        if (done) return 0;
        if (CLOCK_getms() - start > 60000) return 30;
    }
}

int run_real_tick() {
    EMU_ClockSetVirtual(0);
    main_tid = (pid_t)syscall(SYS_gettid);
    CLOCK_Init();
    priority_ready = 0;
    block_tick(true);
    CLOCK_SetMsecCallback(LOW_PRIORITY, 100);
    CLOCK_SetMsecCallback(MEDIUM_PRIORITY, 5);
    CLOCK_StartTimer(10, tid_cb);
    for (TickSlot &t : tick_slots) t.first_due = EMU_ClockDue(t.id);
    block_tick(false);

    // Half a second's worth of runs of each slot.
    const u32 none[3] = {0, 0, 0}, half_second[3] = {100, 5, 50};
    u32 runs[3];
    if (int bad = run_until(none, half_second, runs)) return bad;
    if (raised != 3) return 4;  // the event loop is told of mixer runs and slow ticks

    // A 50 ms stall (the tick held off): the ten owed mixer runs stay owed
    // and follow; nothing is skipped.
    block_tick(true);
    u32 start = CLOCK_getms();
    while (CLOCK_getms() - start < 50) {
    }
    priority_ready = 0;
    raised = 0;
    block_tick(false);
    const u32 after_stall[3] = {20, 1, 10};
    u32 later[3];
    if (int bad = run_until(runs, after_stall, later)) return bad;
    if (raised != 3) return 5;
    if (wrong_thread) return 3;
    return 0;
}
}  // namespace

TEST(RealTick, RunsOnTheMainThreadAtTheStatedRates) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exit(run_real_tick()), ::testing::ExitedWithCode(0), "");
}

// The real tick with real radio time, as the window runs it: a protocol
// callback every 150 us. Each run sees the firmware clock at its own due
// time to the microsecond (the radio trace and the chip models read that
// clock), never before the host reaches it, on the main thread; the host
// timer wakes for the protocol at most about once a millisecond, not once a
// callback; and the firmware clock never goes back, also while the main
// thread reads it between the runs.
namespace {
constexpr u16 RADIO_PERIOD_US = 150;
volatile u64 radio_next_due;
volatile u64 main_last_read;  // the latest firmware time the main thread read
volatile u32 radio_runs;
volatile int radio_fault;

u64 host_now_us() {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return (u64)ts.tv_sec * 1000000 + (u64)ts.tv_nsec / 1000;
}

u16 radio_cb() {
    u64 fw = EMU_ClockMicros();
    u64 due = radio_next_due;
    if (syscall(SYS_gettid) != main_tid || !CLOCK_InTick()) radio_fault = 1;
    if (host_now_us() < due) radio_fault = 2;  // ran before its time
    if (fw < main_last_read) radio_fault = 3;  // the clock went back
    // While the main thread stays off the clock, each run is a whole period
    // after the one before to the microsecond (the first: not before the
    // period after the start); a read between two runs may only hold a run
    // later.
    if (main_last_read == 0 && radio_runs > 0 ? fw != due : fw < due) radio_fault = 4;
    if (radio_runs == 0) due = fw;
    if (CLOCK_getms() != (u32)(fw / 1000)) radio_fault = 5;
    radio_next_due = due + RADIO_PERIOD_US;
    radio_runs = radio_runs + 1;
    return RADIO_PERIOD_US;
}

// Sleeps `ms` of host time without looking at the firmware's clock.
void sleep_host_ms(u32 ms) {
    u64 end = host_now_us() + (u64)ms * 1000;
    for (u64 t = host_now_us(); t < end; t = host_now_us()) {
        struct timespec ts = {0, (long)((end - t) * 1000)};
        nanosleep(&ts, nullptr);
    }
}

int run_real_radio_tick() {
    EMU_ClockSetVirtual(0);
    EMU_ClockSetRadioReal(1);
    main_tid = (pid_t)syscall(SYS_gettid);
    CLOCK_Init();
    sleep_host_ms(150);  // the host timer's first expiry comes after 100 ms
    block_tick(true);
    radio_next_due = EMU_ClockMicros() + RADIO_PERIOD_US;
    CLOCK_StartTimer(RADIO_PERIOD_US, radio_cb);
    block_tick(false);

    // At least 1000 runs; the wake-ups they took, against the host time.
    u32 woke0 = EMU_ClockWakeups();
    u64 t0 = host_now_us();
    while (radio_runs < 1000 && !radio_fault) {
        if (host_now_us() - t0 > 60000000) return 30;  // the tick stopped
        sleep_host_ms(10);
    }
    u32 woke = EMU_ClockWakeups() - woke0;
    u64 elapsed_ms = (host_now_us() - t0) / 1000;
    if (radio_fault) return 10 + radio_fault;
    if (woke > elapsed_ms + elapsed_ms / 4 + 5) return 20;  // a wake-up per run, not per millisecond

    // The main thread reading the clock between runs.
    u32 runs0 = radio_runs;
    while (radio_runs - runs0 < 1000 && !radio_fault) {
        if (host_now_us() - t0 > 120000000) return 31;
        main_last_read = EMU_ClockMicros();
    }
    if (radio_fault) return 40 + radio_fault;
    CLOCK_StopTimer();
    return 0;
}
}  // namespace

TEST(RealTick, RealRadioTimeRunsEachCallbackAtItsMicrosecond) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exit(run_real_radio_tick()), ::testing::ExitedWithCode(0), "");
}
