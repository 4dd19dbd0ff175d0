// The CC2500 modules seen from the pages: the telemetry monitor showing what
// the two-way and X modules decode, and a protocol change on the model page
// that stops one module and starts the other cleanly.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pages/480x272x16/pages.h"
#include "pages/480x272x16/tx_pages.h"
#include "protocol/protocol.h"
#include "support/golden.h"
#include "support/page_fixture.h"
#include "telemetry.h"

namespace {
// Runs the two-way, X and S-FHSS protocols on the emulated bus and checks what the pages show and
// what the module is sent. The fixture routes the CC2500, clears model settings that could
// interfere and records bus frames into its own buffer; teardown stops the protocol before it ends
// the trace. One test lets the emulated clock produce telemetry, stops the protocol and reads the
// values on the monitor page. The other works the model page by touch, noting the trace position
// before each wait so that only new frames count.
class Cc2500Pages : public PageTest {
   protected:
    // The trace gets a raw pointer to this storage, so the vector must not be resized while
    // recording is on.
    std::vector<EmuSpiFrame> buf = std::vector<EmuSpiFrame>(60000);
    void SetUp() override {
        PageTest::SetUp();
        Transmitter.module_enable[CC2500].port = 0xCCCCCCCCu;
        Transmitter.module_enable[CC2500].pin = 0x4000;
        memset(Model.safety, 0, sizeof(Model.safety));
        memset(Model.telem_alarm, 0, sizeof(Model.telem_alarm));
        Model.fixed_id = 4321;
        EMU_SpiTraceBegin(buf.data(), (unsigned)buf.size());
    }
    void TearDown() override {
        PROTOCOL_DeInit();
        EMU_SpiTraceEnd();
        memset(&Telemetry, 0, sizeof(Telemetry));
        TELEMETRY_SetType(TELEM_DEVO);
        PageTest::TearDown();
    }
    // Lengths of the transmit FIFO bursts recorded since `from`.
    std::vector<int> fifo_lengths(unsigned from = 0) {
        std::vector<int> v;
        unsigned n = EMU_SpiTraceGet();
        // A burst is the 0x7F header plus its payload, so a 31-byte frame gives 30. Bounding i by
        // the buffer size as well keeps the read inside the vector if the frame count runs past
        // it.
        for (unsigned i = from; i < n && i < buf.size(); i++)
            if (buf[i].len > 1 && buf[i].tx[0] == 0x7F) v.push_back(buf[i].len - 1);
        return v;
    }
};

}  // namespace

TEST_F(Cc2500Pages, TelemetryMonitorShowsTheDecodedValues) {
    const struct {
        int protocol;
        const char *golden;
        u32 run_ms;
        std::vector<std::pair<int, const char *>> shown;
    } cases[] = {
        {PROTOCOL_FRSKY2WAY,
         "telemmon_frsky2way",
         100 + 360 * 17,
         {{TELEM_FRSKY_VOLT1, "3.58V"},
          {TELEM_FRSKY_CELL1, "4.12V"},
          {TELEM_FRSKY_MIN_CELL, "4.08V"},
          {TELEM_FRSKY_FUEL, "94%"},
          {TELEM_FRSKY_RPM, "1200R"}}},
        {PROTOCOL_FRSKYX,
         "telemmon_frskyx",
         100 + 90 * 19,
         {{TELEM_FRSKY_VOLT1, "4.50V"},
          {TELEM_FRSKY_CELL2, "4.10V"},
          {TELEM_FRSKY_ALL_CELL, "12.3V"},
          {TELEM_FRSKY_CURRENT, "12.3A"},
          {TELEM_FRSKY_FUEL, "70%"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.golden);
        // Ends the previous case before the model is changed to the next protocol and its options.
        PROTOCOL_DeInit();
        Model.protocol = (u8)c.protocol;
        Model.proto_opts[0] = 0;
        Model.proto_opts[1] = 100;
        Model.proto_opts[2] = 0;
        Model.proto_opts[3] = 40;
        PROTOCOL_Load(0);
        TELEMETRY_InitAlarms();
        PROTOCOL_Init(1);
        ASSERT_TRUE(proto_state & PROTOSTATE_STARTED);
        // The wait is 6220 ms for the two-way case and 1810 ms for the X case; the expected texts
        // belong to exactly these durations.
        EMU_ClockAdvance(c.run_ms);
        PROTOCOL_DeInit();  // hold the values still for the picture
        Open(PAGEID_TELEMMON);
        Tick();
        char want[48];
        for (auto [item, text] : c.shown) {
            EXPECT_STREQ(TELEMETRY_GetValueStr(want, (unsigned)item), text) << "item " << item;
            EXPECT_NE(FindLabel(text), nullptr) << "item " << item << " shows " << text;
        }
        int count = 0;
        const TelemLayout *layout = PAGE_TelemLayout(TELEM_FRSKY, &count);
        // With an empty layout the loop below would pass without checking a single item.
        ASSERT_GT(count, 0);
        for (int i = 0; i < count; i++) {
            // Items that received no reading in this run have no value to look for, so they are
            // skipped.
            if (!TELEMETRY_IsUpdated(layout[i].item)) continue;
            EXPECT_NE(FindLabel(TELEMETRY_GetValueStr(want, layout[i].item)), nullptr) << (int)layout[i].item;
        }
        EXPECT_TRUE(golden::matches(c.golden));
    }
}

TEST_F(Cc2500Pages, ProtocolChangeOnTheModelPage) {
    Open(PAGEID_MODEL);
    auto tap = [](int x, int y) {
        struct touch t = {(u16)x, (u16)y, 0, 0};
        GUI_CheckTouch(&t, 0);
        GUI_TouchRelease();
    };
    auto right = [&](int times) {
        // Lands at (304, 172), inside the selector whose origin is (216, 164). One tap moves one
        // protocol on, so callers pass the difference between two protocol numbers.
        for (int i = 0; i < times; i++) tap(216 + 88, 164 + 8);
    };
    auto protocol_text = [&] { return Text(SelectorAt(216, 164)); };
    ASSERT_EQ(Model.protocol, PROTOCOL_DEVO);
    right(PROTOCOL_FRSKYX - PROTOCOL_DEVO);
    ASSERT_EQ(protocol_text(), "FrskyX");
    EXPECT_EQ(Model.num_channels, 8);
    // Stopped until the bind button: nothing on the bus.
    unsigned mark = EMU_SpiTraceGet();
    EMU_ClockAdvance(2000);
    EXPECT_EQ(EMU_SpiTraceGet(), mark);
    tap(316 + 32, 236);  // "Bind"
    EXPECT_EQ(PROTOCOL_Binding(), 0xFFFFFFFFu);
    mark = EMU_SpiTraceGet();
    EMU_ClockAdvance(1000);
    std::vector<int> x = fifo_lengths(mark);
    // An empty list would let the length loop pass, so at least one packet is required first.
    ASSERT_FALSE(x.empty());
    for (int n : x) EXPECT_EQ(n, 30);

    // To S-FHSS: the X module stops (binding with it), nothing is sent until
    // the new one is started, and then only its packets.
    right(PROTOCOL_SFHSS - PROTOCOL_FRSKYX);
    ASSERT_EQ(protocol_text(), "S-FHSS");
    // Both bits must be clear: the protocol change has to end the running bind as well as the
    // link.
    EXPECT_EQ(proto_state & (PROTOSTATE_STARTED | PROTOSTATE_BINDING), 0);
    for (s16 o : Model.proto_opts) EXPECT_EQ(o, 0);
    mark = EMU_SpiTraceGet();
    EMU_ClockAdvance(5000);
    EXPECT_EQ(EMU_SpiTraceGet(), mark);
    tap(316 + 32, 236);  // "Re-Init": S-FHSS starts by itself
    EXPECT_TRUE(proto_state & PROTOSTATE_STARTED);
    mark = EMU_SpiTraceGet();
    EMU_ClockAdvance(100000);
    std::vector<int> s = fifo_lengths(mark);
    // Guards the length check below against passing on a nearly silent bus.
    ASSERT_GT(s.size(), 4u);
    for (int n : s) EXPECT_EQ(n, 13);
    EXPECT_EQ(PROTOCOL_Binding(), 0u);
}
