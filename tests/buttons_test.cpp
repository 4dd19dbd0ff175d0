// Button events on virtual time: press, long press, release and their owners.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "buttons.h"
#include "inputs.h"
#include "target.h"

namespace {

// One delivered callback. who tells the handlers of a test apart, since they share the record
// function and the events list.
struct Event {
    int who;
    u32 buttons;
    unsigned flags;
    u32 at;  // ms since the test's start
};

std::vector<Event> events;
// Tests with a second phase set this again, so that the expected times of that phase start from
// zero.
u32 t0;

// A handler that records every call and answers with `accept`.
struct Handler {
    buttonAction action{};
    int who;
    unsigned accept;
};

// The return value decides ownership: nonzero takes the press and with it the later release, while
// 0 lets the next matching handler in the chain see the press.
unsigned record(u32 buttons, unsigned flags, void *data) {
    Handler *h = static_cast<Handler *>(data);
    events.push_back({h->who, buttons, flags, CLOCK_getms() - t0});
    return h->accept;
}

class Buttons : public ::testing::Test {
   protected:
    // The clock must be virtual and set before t0 is read, or the recorded times would not start
    // at zero.
    void SetUp() override {
        EMU_ClockSetVirtual(1);
        EMU_ClockReset();
        EMU_ClockSetMs(50000);
        t0 = CLOCK_getms();
        BUTTON_Reset();
        memset(&gui, 0, sizeof(gui));
        events.clear();
    }
    void TearDown() override {
        BUTTON_Reset();
        memset(&gui, 0, sizeof(gui));
        EMU_ClockSetVirtual(0);
    }
    // The chain refers to h.action by address, and h itself comes back as the data pointer.
    // Calling this again with the same Handler therefore re-registers the same record.
    static void reg(Handler &h, int who, u32 mask, unsigned flags, unsigned accept = 1) {
        h.who = who;
        h.accept = accept;
        BUTTON_RegisterCallback(&h.action, mask, flags, record, &h);
    }
    // Let ms milliseconds pass with one handler pass per millisecond.
    static void run(u32 ms) {
        // The clock moves before the handler runs, so a button held before the first run is seen
        // at 1 ms, not at 0.
        for (u32 i = 0; i < ms; i++) {
            EMU_ClockAdvance(1);
            BUTTON_Handler();
        }
    }
    // Only the button state changes here; the handler notices it on its next pass, which is why a
    // release shows up 1 ms after the last run ended.
    static void hold(u32 mask) { gui.buttons |= mask; }
    static void let_go(u32 mask) { gui.buttons &= ~mask; }
    // Each event becomes "who:flags@at ". Flags are 1 for a press, 2 for a release and 4 for a
    // long press; a release that follows a long press carries an extra 64, giving 66.
    static std::string summary() {
        std::string s;
        for (const Event &e : events)
            s += std::to_string(e.who) + ":" + std::to_string(e.flags) + "@" + std::to_string(e.at) + " ";
        return s;
    }
};

constexpr u32 UP = CHAN_ButtonMask(BUT_UP);
constexpr u32 ENTER = CHAN_ButtonMask(BUT_ENTER);
constexpr u32 LEFT = CHAN_ButtonMask(BUT_LEFT);
constexpr unsigned ALL = BUTTON_PRESS | BUTTON_RELEASE | BUTTON_LONGPRESS;

// The first long press needs more than 500 ms, so a press at 2 repeats from 503 on, every 100 ms.
// The button goes up after the pass at 1001, just before the next repeat would be due at 1003.
TEST_F(Buttons, HoldingGivesPressLongPressesAndOneRelease) {
    Handler h;
    reg(h, 1, UP, ALL);
    run(1);
    hold(UP);
    run(1000);  // pressed at 2 ms
    let_go(UP);
    run(50);
    EXPECT_EQ(summary(), "1:1@2 1:4@503 1:4@603 1:4@703 1:4@803 1:4@903 1:66@1002 ");
    for (const Event &e : events) EXPECT_EQ(e.buttons, UP);
}

TEST_F(Buttons, ShortTapHasNoLongPress) {
    Handler h;
    reg(h, 1, UP, ALL);
    hold(UP);
    run(500);  // exactly 500 ms is not yet a long press
    let_go(UP);
    run(10);
    EXPECT_EQ(summary(), "1:1@1 1:2@501 ");
}

// The press is seen at 250. At 750 exactly 500 ms have passed, which is not enough, so the first
// long press comes at 1000. The pass at 1250 gives one repeat although 250 ms went by: missed
// repeats are not made up.
TEST_F(Buttons, LongPressesFollowTheLoopPace) {
    // With a pass only every 250 ms the repeats come at the passes.
    Handler h;
    reg(h, 1, UP, ALL);
    hold(UP);
    for (int i = 0; i < 5; i++) {
        EMU_ClockAdvance(250);
        BUTTON_Handler();
    }
    EXPECT_EQ(summary(), "1:1@250 1:4@1000 1:4@1250 ");
}

// The release still carries the extra 64, because long presses had already been delivered before
// the interrupt.
TEST_F(Buttons, InterruptStopsTheRepeatButNotTheRelease) {
    Handler h;
    reg(h, 1, UP, ALL);
    hold(UP);
    run(650);  // long presses at 501 and 601
    BUTTON_InterruptLongPress();
    run(400);
    let_go(UP);
    run(5);
    EXPECT_EQ(summary(), "1:1@1 1:4@502 1:4@602 1:66@1051 ");

    // The next hold repeats again.
    events.clear();
    t0 = CLOCK_getms();
    hold(UP);
    run(620);
    EXPECT_EQ(summary(), "1:1@1 1:4@502 1:4@602 ");
}

// An interrupt also cancels a long press that has not begun, so 1000 ms of holding ends in an
// ordinary release with flags 2.
TEST_F(Buttons, InterruptBeforeAnyLongPressGivesPlainRelease) {
    Handler h;
    reg(h, 1, UP, ALL);
    hold(UP);
    run(100);
    BUTTON_InterruptLongPress();
    run(900);
    let_go(UP);
    run(1);
    EXPECT_EQ(summary(), "1:1@1 1:2@1001 ");
}

// ENTER goes down while UP is already repeating. It gets no press event, but the single release at
// the end names both buttons.
TEST_F(Buttons, SecondButtonDuringLongPressIsNotPressed) {
    Handler h;
    reg(h, 1, UP | ENTER, ALL);
    hold(UP);
    run(550);  // long press at 502
    hold(ENTER);
    run(100);
    let_go(UP | ENTER);
    run(1);
    EXPECT_EQ(summary(), "1:1@1 1:4@502 1:4@602 1:66@651 ");
    EXPECT_EQ(events[2].buttons, UP) << "the long press is for the button first pressed";
    EXPECT_EQ(events[3].buttons, UP | ENTER);
}

// The count wraps 256 ms into the hold, before the first long press is due. Elapsed times have to
// be unsigned differences for the events to come at the usual moments; the recorded times rely on
// the same arithmetic.
TEST_F(Buttons, LongPressKeepsGoingAcrossTheClockWrap) {
    EMU_ClockSetMs(0xFFFFFF00u);
    t0 = CLOCK_getms();
    Handler h;
    reg(h, 1, UP, ALL);
    hold(UP);
    run(800);
    let_go(UP);
    run(1);
    EXPECT_EQ(summary(), "1:1@1 1:4@502 1:4@602 1:4@702 1:66@801 ");
}

// The priority handler is registered last but asked first. As it returns 0 the press moves on to
// the plain handler, which takes it and alone gets the release.
TEST_F(Buttons, ReleaseGoesOnlyToThePressOwner) {
    Handler prio, plain;
    reg(plain, 2, ENTER, ALL, 1);
    reg(prio, 1, ENTER, ALL | BUTTON_PRIORITY, 0);  // sees the press, declines it
    hold(ENTER);
    run(10);
    let_go(ENTER);
    run(1);
    EXPECT_EQ(summary(), "1:1@1 2:1@1 2:2@11 ");
}

TEST_F(Buttons, ReleaseNobodyOwnsIsNotDelivered) {
    Handler h;
    reg(h, 1, ENTER, BUTTON_RELEASE);  // wants releases but never took a press
    hold(ENTER);
    run(10);
    let_go(ENTER);
    run(1);
    EXPECT_EQ(summary(), "");
}

TEST_F(Buttons, OwnerGoneBeforeTheRelease) {
    Handler a, b;
    CONSOLE_CaptureBegin();  // the overlap warning is not the point here
    reg(a, 1, ENTER, ALL);
    reg(b, 2, ENTER, ALL);
    CONSOLE_CaptureEnd();
    hold(ENTER);
    run(10);
    BUTTON_UnregisterCallback(&a.action);
    let_go(ENTER);
    run(1);
    EXPECT_EQ(summary(), "1:1@1 ") << "nobody else gets a release it did not press";
}

// The taker has no BUTTON_RELEASE in its flags, so even the owner of a press gets a release only
// if it asked for that kind.
TEST_F(Buttons, DispatchMatchesMaskAndEventKind) {
    Handler releases_only, other_button, taker;
    reg(releases_only, 1, ENTER, BUTTON_RELEASE);
    reg(other_button, 2, LEFT, ALL);
    reg(taker, 3, ENTER | LEFT, BUTTON_PRESS);
    hold(ENTER);
    run(1);
    let_go(ENTER);
    run(1);
    EXPECT_EQ(summary(), "3:1@1 ") << "only the handler for this button and event kind is called";
}

// Priority handlers go to the front, the newest first, and plain ones to the end: 2, 1, 3, 4.
// Moving 3 and then 2 to the end leaves 1, 4, 3, 2.
TEST_F(Buttons, ChainOrder) {
    // Declining handlers show the order in which the chain is walked.
    Handler p1, p2, n1, n2;
    CONSOLE_CaptureBegin();
    reg(n1, 3, ENTER, BUTTON_PRESS, 0);
    reg(p1, 1, ENTER, BUTTON_PRESS | BUTTON_PRIORITY, 0);
    reg(n2, 4, ENTER, BUTTON_PRESS, 0);
    reg(p2, 2, ENTER, BUTTON_PRESS | BUTTON_PRIORITY, 0);
    CONSOLE_CaptureEnd();
    hold(ENTER);
    run(1);
    EXPECT_EQ(summary(), "2:1@1 1:1@1 3:1@1 4:1@1 ");

    // Registering again moves it, leaving it in the chain once.
    events.clear();
    t0 = CLOCK_getms();
    let_go(ENTER);
    run(1);
    CONSOLE_CaptureBegin();
    reg(n1, 3, ENTER, BUTTON_PRESS, 0);
    CONSOLE_CaptureEnd();
    reg(p2, 2, ENTER, BUTTON_PRESS, 0);  // no longer priority: goes to the end
    hold(ENTER);
    run(1);
    EXPECT_EQ(summary(), "1:1@2 4:1@2 3:1@2 2:1@2 ");

    events.clear();
    BUTTON_UnregisterCallback(&n2.action);
    BUTTON_UnregisterCallback(&n2.action);  // not in the chain: harmless
    let_go(ENTER);
    run(1);
    hold(ENTER);
    run(1);
    EXPECT_EQ(events.size(), 3u);
}

// A warning needs a shared button, a shared event kind and no priority on either side. It prints
// only the shared part: ENTER | UP with all kinds against UP with long press gives 00008000 and
// flags 4.
TEST_F(Buttons, OverlapWarning) {
    struct Case {
        u32 first_mask;
        unsigned first_flags;
        u32 second_mask;
        unsigned second_flags;
        const char *out;
    } cases[] = {
        {ENTER, BUTTON_PRESS, ENTER, BUTTON_PRESS,
         "WARNING: Button 00010000 with flags 1 is already assigned\n"},
        {ENTER | UP, ALL, UP, BUTTON_LONGPRESS,
         "WARNING: Button 00008000 with flags 4 is already assigned\n"},
        {ENTER, BUTTON_PRESS, UP, BUTTON_PRESS, ""},                       // other button
        {ENTER, BUTTON_PRESS, ENTER, BUTTON_RELEASE, ""},                  // other event kind
        {ENTER, BUTTON_PRESS | BUTTON_PRIORITY, ENTER, BUTTON_PRESS, ""},  // first has priority
        {ENTER, BUTTON_PRESS, ENTER, BUTTON_PRESS | BUTTON_PRIORITY, ""},  // new one has priority
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.out);
        BUTTON_Reset();
        Handler a, b;
        CONSOLE_CaptureBegin();
        reg(a, 1, c.first_mask, c.first_flags);
        EXPECT_STREQ(CONSOLE_Captured(), "");
        reg(b, 2, c.second_mask, c.second_flags);
        std::string out = CONSOLE_Captured();
        CONSOLE_CaptureEnd();
        EXPECT_EQ(out, c.out);
        // The chain still refers to a and b, which end with this pass of the loop, so it is
        // emptied first.
        BUTTON_Reset();
    }
    // Re-registering the same record does not warn about itself.
    BUTTON_Reset();
    Handler a;
    CONSOLE_CaptureBegin();
    reg(a, 1, ENTER, BUTTON_PRESS);
    reg(a, 1, ENTER, BUTTON_PRESS);
    std::string out = CONSOLE_Captured();
    CONSOLE_CaptureEnd();
    EXPECT_EQ(out, "");
}

// The record removes itself while the chain is being walked, and the second hold must find nothing
// to call. It is static because a member of a local class cannot use the automatic variables of
// the enclosing function.
TEST_F(Buttons, CallbackMayUnregisterItself) {
    static Handler once;
    struct Local {
        static unsigned cb(u32, unsigned, void *) {
            BUTTON_UnregisterCallback(&once.action);
            events.push_back({9, 0, 0, 0});
            return 1;
        }
    };
    BUTTON_RegisterCallback(&once.action, ENTER, BUTTON_PRESS, Local::cb, nullptr);
    hold(ENTER);
    run(1);
    let_go(ENTER);
    run(1);
    hold(ENTER);
    run(1);
    EXPECT_EQ(events.size(), 1u);
}

// The lowest bit is printed on the left: 0x80000005 has bits 0, 2 and 31 set.
TEST(ButtonsPrint, ShowsBitZeroFirst) {
    CONSOLE_CaptureBegin();
    print_buttons(0x80000005u);
    std::string out = CONSOLE_Captured();
    CONSOLE_CaptureEnd();
    EXPECT_EQ(out, "Buttons: 10100000000000000000000000000001\n");
}

}  // namespace
