// Clock: slot periods, the protocol timer's result rule, catch-up after a
// stall, the 32-bit wrap, the real-time counter, and the real 1 ms tick.
#include <gtest/gtest.h>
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

// The real tick in a child process: the work must run on the main thread
// (it interrupts it like an interrupt), at the stated rates.
namespace {
pid_t main_tid;
volatile int wrong_thread;
volatile int proto_calls;
u16 tid_cb() {
    if (syscall(SYS_gettid) != main_tid) wrong_thread = 1;
    if (!CLOCK_InTick()) wrong_thread = 1;
    proto_calls = proto_calls + 1;
    return 10;
}

int run_real_tick() {
    EMU_ClockSetVirtual(0);
    main_tid = (pid_t)syscall(SYS_gettid);
    CLOCK_Init();
    priority_ready = 0;
    CLOCK_SetMsecCallback(LOW_PRIORITY, 100);
    CLOCK_SetMsecCallback(MEDIUM_PRIORITY, 5);
    CLOCK_StartTimer(10, tid_cb);
    int low = 0, medium = 0;
    u32 start = CLOCK_getms();
    while (CLOCK_getms() - start < 1000) {
        if (priority_ready & 2) {
            PRIORITY_CLEAR(LOW_PRIORITY);
            low++;
        }
        if (priority_ready & 1) {
            PRIORITY_CLEAR(MEDIUM_PRIORITY);
            medium++;
        }
    }
    if (wrong_thread) return 3;
    // Generous bounds: a loaded machine delays ticks, catch-up evens them out.
    if (low < 8 || low > 11) return 4;
    if (medium < 150 || medium > 201) return 5;
    if (proto_calls < 70 || proto_calls > 101) return 6;

    // A 50 ms stall (the tick held off): the ten owed mixer runs follow one
    // per millisecond, on top of the regular ones.
    sigset_t tick;
    sigemptyset(&tick);
    sigaddset(&tick, SIGALRM);
    pthread_sigmask(SIG_BLOCK, &tick, nullptr);
    start = CLOCK_getms();
    while (CLOCK_getms() - start < 50) {
    }
    PRIORITY_CLEAR(MEDIUM_PRIORITY);
    pthread_sigmask(SIG_UNBLOCK, &tick, nullptr);
    medium = 0;
    start = CLOCK_getms();
    while (CLOCK_getms() - start < 40) {
        if (priority_ready & 1) {
            PRIORITY_CLEAR(MEDIUM_PRIORITY);
            medium++;
        }
    }
    // 40 ms give 8 regular runs; without catch-up that would be all.
    if (medium < 14 || medium > 19) return 7;
    return 0;
}
}  // namespace

TEST(RealTick, RunsOnTheMainThreadAtTheStatedRates) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exit(run_real_tick()), ::testing::ExitedWithCode(0), "");
}
