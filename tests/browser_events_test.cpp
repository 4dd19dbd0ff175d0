// The web page's controls (on-screen sticks, switches, keys, touch) as the
// firmware sees them, and the screen image handed to the canvas.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "target.h"
#include "config/model.h"
#include "target/common/emu/joystick.h"
#include "target/common/emu/rx_model.h"
#include "target/zadu12/browser/browser.h"
#include "telemetry.h"

namespace {

// Tests send events through BROWSER_ApplyEvent and read the effect back from the input, button and
// touch calls or from gui. That state is global, so it is cleared around each test.
class BrowserEvents : public ::testing::Test {
   protected:
    void SetUp() override {
        memset(&gui, 0, sizeof(gui));
        SPITouch_Calibrate(65536, 65536, 0, 0);
        // A pen left down by an earlier test must not leak into this one, so it is lifted first.
        // The second memset clears whatever these calls left in gui.
        emu_mouse_release();
        emu_touch_settle();
        SPITouch_IRQ();
        emu_touch_settle();
        memset(&gui, 0, sizeof(gui));
    }
    void TearDown() override { memset(&gui, 0, sizeof(gui)); }
    static void send(s32 kind, s32 a = 0, s32 b = 0, const char *text = "") {
        const s32 w[BROWSER_EVENT_WORDS] = {kind, a, b, 0};
        BROWSER_ApplyEvent(w, text);
    }
};

// Positions run from 0 to 10 with 5 as the centre, and one step is worth 2000: position 7 gives (7
// - 5) * 2000 = 4000. The largest s32 is included because scaling it before limiting it would
// overflow.
TEST_F(BrowserEvents, StickPositionsReachTheInputsAndAreHeldInRange) {
    struct Case {
        s32 input, position;
        int read_input;
        s32 expect;
    } cases[] = {
        {1, 10, 1, 10000},  {2, 0, 2, -10000}, {3, 5, 3, 0},       {4, 7, 4, 4000},
        {10, 3, 10, -4000}, {5, 99, 5, 10000}, {6, -4, 6, -10000}, {7, 2147483647, 7, 10000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.input) + " at " + std::to_string(c.position));
        send(BROWSER_SET_STICK, c.input, c.position);
        EXPECT_EQ(CHAN_ReadInput(c.read_input), c.expect);
    }
}

// With gui zeroed the sticks stand at position 0 and read -10000. If a bad index were limited to
// the table instead of ignored, some input would read 10000.
TEST_F(BrowserEvents, StickOutsideTheTableChangesNothing) {
    for (s32 bad : {0, 11, -1, 31, 1 << 30}) send(BROWSER_SET_STICK, bad, 10);
    for (int i = 1; i <= INP_HAS_CALIBRATION; i++) EXPECT_EQ(CHAN_ReadInput(i), -10000) << i;
}

// The gimbals give any value, held in range, until a key steps the input on.
TEST_F(BrowserEvents, AxisValuesAreFullResolutionAndHeldInRange) {
    struct Case {
        s32 input, value, expect;
    } cases[] = {{1, 1234, 1234}, {2, -9999, -9999}, {3, 0, 0}, {4, 20000, 10000}, {10, -1 << 30, -10000}};
    for (const Case &c : cases) {
        send(BROWSER_SET_AXIS, c.input, c.value);
        EXPECT_EQ(CHAN_ReadInput(c.input), c.expect) << c.input << " set to " << c.value;
    }
    for (s32 bad : {0, 11, -1}) send(BROWSER_SET_AXIS, bad, 5000);
    EXPECT_EQ(CHAN_ReadInput(5), -10000);
    EMU_ClearFineInputs();
}

// Saving and taking a model file wait for the main loop: the events only
// leave the request (a slot held in 0..255, 0 meaning none).
TEST_F(BrowserEvents, SaveAndModelFileWaitForTheMainLoop) {
    browser_requests = {};
    send(BROWSER_SAVE);
    EXPECT_EQ(browser_requests.save, 1);
    for (auto [slot, expect] : {std::pair{7, 7}, {300, 255}, {-4, 0}}) {
        send(BROWSER_IMPORT_MODEL, slot);
        EXPECT_EQ(browser_requests.import_slot, expect) << slot;
    }
    browser_requests = {};
}

// Position p of switch s reads as input first[s] + p. GEAR, for example, has inputs 20 and 21,
// since MIX begins at 22.
TEST_F(BrowserEvents, SwitchPositionsSelectOneInputEach) {
    // First input of each switch: RUD DR, ELE DR, AIL DR, GEAR, MIX, FMODE, HOLD, TRN.
    const int first[BROWSER_SWITCHES] = {11, 14, 17, 20, 22, 25, 28, 30};
    for (int s = 0; s < BROWSER_SWITCHES; s++) {
        int n = BROWSER_SwitchPositions(s);
        ASSERT_TRUE(n == 2 || n == 3) << s;
        // Two positions past the end are sent as well. Exactly one input of the group must be at
        // maximum each time, the others at minimum.
        for (int pos = 0; pos < n + 2; pos++) {
            send(BROWSER_SET_SWITCH, s, pos);
            int held = pos < n ? pos : n - 1;  // past the last position stays on the last
            for (int p = 0; p < n; p++)
                EXPECT_EQ(CHAN_ReadInput(first[s] + p), p == held ? CHAN_MAX_VALUE : CHAN_MIN_VALUE)
                    << "switch " << s << " set to " << pos;
        }
    }
    EXPECT_EQ(BROWSER_SwitchPositions(-1), 0);
    EXPECT_EQ(BROWSER_SwitchPositions(BROWSER_SWITCHES), 0);
}

TEST_F(BrowserEvents, AileronDualRateSwitchKeepsItsCopy) {
    send(BROWSER_SET_SWITCH, 2, 2);
    EXPECT_EQ(gui.dr, 2);
    send(BROWSER_SET_SWITCH, 8, 1);  // outside the table
    send(BROWSER_SET_SWITCH, -1, 1);
    EXPECT_EQ(gui.dr, 2);
    // These belong to the first and last switch, where -1 and 8 would land if they were limited
    // instead of ignored.
    EXPECT_EQ(gui.rud_dr + gui.trn, 0);
}

// The third word of a key event is the Shift state, and button n shows as bit n - 1.
TEST_F(BrowserEvents, KeysPressAndReleaseButtons) {
    send(BROWSER_KEY_DOWN, 'e', 1, "E");  // Shift+E: TRIMRV+, button 4
    EXPECT_EQ(ScanButtons(), 1u << 3);
    send(BROWSER_KEY_DOWN, EMU_KEY_RETURN, 0, "\r");
    EXPECT_EQ(ScanButtons(), (1u << 3) | (1u << 16));
    send(BROWSER_KEY_UP, 'e', 0, "e");  // Shift let go first: still the same button
    EXPECT_EQ(ScanButtons(), 1u << 16);
    send(BROWSER_KEY_UP, EMU_KEY_RETURN, 0, "");
    EXPECT_EQ(ScanButtons(), 0u);
    send(BROWSER_KEY_DOWN, 'e', 0, "e");  // plain e: a throttle step, no button
    EXPECT_EQ(ScanButtons(), 0u);
    EXPECT_EQ(CHAN_ReadInput(3), -8000);
    send(BROWSER_KEY_DOWN, '\\', 0, "\\");
    EXPECT_EQ(gui.powerdown, 1);
}

TEST_F(BrowserEvents, TouchUsesScreenPixelsHeldAtTheEdges) {
    struct Case {
        s32 x, y;
        u16 want_x, want_y;
    } cases[] = {
        {0, 0, 0, 0}, {479, 271, 479, 271}, {100, 50, 100, 50}, {-20, 900, 0, 271}, {5000, -3, 479, 0},
    };
    for (const Case &c : cases) {
        send(BROWSER_TOUCH_DOWN, c.x, c.y);
        ASSERT_EQ(SPITouch_IRQ(), 1);
        struct touch t = SPITouch_GetCoords();
        EXPECT_EQ(t.x, c.want_x) << c.x << "," << c.y;
        EXPECT_EQ(t.y, c.want_y) << c.x << "," << c.y;
        // The limits apply to moves too: 5000 / 2 = 2500 still reads 479, and -20 / 2 = -10 reads
        // 0.
        send(BROWSER_TOUCH_MOVE, c.x / 2, c.y / 2);
        EXPECT_EQ(SPITouch_GetCoords().x, c.x / 2 < 0 ? 0 : c.x / 2 > 479 ? 479 : c.x / 2);
        send(BROWSER_TOUCH_UP);
        EXPECT_EQ(SPITouch_IRQ(), 0);
    }
}

TEST_F(BrowserEvents, UnknownKindsDoNothing) {
    std::vector<u8> before(reinterpret_cast<u8 *>(&gui), reinterpret_cast<u8 *>(&gui) + sizeof(gui));
    for (s32 kind : {0, 9, -1, 255, 1 << 31}) send(kind, 1, 1, "x");
    send(BROWSER_KEY_DOWN, 0, 0, nullptr);  // no text, no key: nothing either
    std::vector<u8> after(reinterpret_cast<u8 *>(&gui), reinterpret_cast<u8 *>(&gui) + sizeof(gui));
    EXPECT_EQ(before, after);
}

// A sensor value from the Receiver panel is checked as `telemetry` checks
// it, answered with the window's words, and kept only when it fits; a
// sensor the panel does not offer, or a page without the receiver, gets no
// answer.
TEST_F(BrowserEvents, ReceiverSensorValuesAreCheckedAndAnswered) {
    const int protocol = Model.protocol, type = TELEMETRY_Type();
    Model.protocol = PROTOCOL_DEVO;
    TELEMETRY_SetType(TELEM_DEVO);
    EMU_RadioReceiver(1);
    struct Case {
        s32 id;
        const char *text;
        const char *answer;  // nullptr: no answer
        s32 kept;            // -1: nothing kept
    } cases[] = {
        {TELEM_DEVO_VOLT1, "4.10", "Volt1 = 4.10", 41},
        {TELEM_DEVO_VOLT1, "30.0", "value out of range for Volt1: '30.0'", -1},
        {TELEM_DEVO_VOLT2, "11.x", "bad value for Volt2: '11.x'", -1},
        {TELEM_DEVO_VOLT3, "", "bad value for Volt3: ''", -1},
        {TELEM_GPS_TIME, "12:00:00", nullptr, -1},  // not a panel field
        {0, "1", nullptr, -1},
        {-5, "1", nullptr, -1},
        {1 << 30, "1", nullptr, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " '" + c.text + "'");
        EMU_RxClearTelemetry();
        const unsigned answers = browser_receiver.answers;
        send(BROWSER_RX_TELEMETRY, c.id, 0, c.text);
        if (!c.answer) {
            EXPECT_EQ(browser_receiver.answers, answers);
            continue;
        }
        EXPECT_EQ(browser_receiver.answers, answers + 1);
        EXPECT_STREQ(browser_receiver.message, c.answer);
        s32 v = 0;
        EXPECT_EQ(EMU_RxGetTelemetry(c.id, &v), c.kept >= 0);
        if (c.kept >= 0) {
            EXPECT_EQ(v, c.kept);
        }
    }
    EMU_RadioReceiver(0);
    const unsigned answers = browser_receiver.answers;
    send(BROWSER_RX_TELEMETRY, TELEM_DEVO_VOLT1, 0, "4.10");
    EXPECT_EQ(browser_receiver.answers, answers);
    s32 v = 0;
    EXPECT_EQ(EMU_RxGetTelemetry(TELEM_DEVO_VOLT1, &v), 0);
    Model.protocol = protocol;
    TELEMETRY_SetType(type);
}

TEST(BrowserImage, RgbBecomesOpaqueRgba) {
    static u8 rgb[LCD_WIDTH * LCD_HEIGHT * 3];
    static u8 rgba[LCD_WIDTH * LCD_HEIGHT * 4];
    // Neighbouring bytes differ (0, 7, 14, 22, ...), so swapped colour channels would be noticed.
    for (size_t i = 0; i < sizeof(rgb); i++) rgb[i] = (u8)(i * 7 + i / 3);
    // Alpha starts at 0, so the 0xFF checked below must come from the conversion.
    memset(rgba, 0, sizeof(rgba));
    BROWSER_ToRgba(rgb, rgba);
    int wrong = 0;
    for (int p = 0; p < LCD_WIDTH * LCD_HEIGHT; p++) {
        if (rgba[4 * p] != rgb[3 * p] || rgba[4 * p + 1] != rgb[3 * p + 1] ||
            rgba[4 * p + 2] != rgb[3 * p + 2] || rgba[4 * p + 3] != 0xFF)
            wrong++;
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace
