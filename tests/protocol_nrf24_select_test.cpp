// Every NRF24L01 protocol chosen on the model page starts with the bind
// button, and moving the selector on to the next protocol stops it cleanly:
// the timer ends, the chip is reset, and nothing more goes out on the bus.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "buttons.h"
#include "config/display.h"
#include "config/model.h"
#include "config/tx.h"
#include "gui/gui.h"
#include "pages/480x272x16/pages.h"
#include "protocol/protocol.h"
#include "support/scratch_dir.h"
#include "support/widget_text.h"
#include "target.h"

namespace {
enum { FIRST_NRF = PROTOCOL_V202, LAST_NRF = PROTOCOL_Q303, SELECTOR_Y = 164 };

class Nrf24Select : public ::testing::Test {
   protected:
    scratch::Cwd scratch_;
    std::vector<EmuSpiFrame> buf = std::vector<EmuSpiFrame>(60000);

    void SetUp() override {
        ASSERT_TRUE(scratch_.enter("tarvix-nrfselect", true));
        CONSOLE_CaptureBegin();
        EMU_ClockSetVirtual(1);
        EMU_ClockReset();
        BUTTON_Reset();
        CONFIG_LoadTx();
        Transmitter.module_enable[NRF24L01].port = 0xBBBBBBBBu;  // the chip is fitted
        SPI_ProtoInit();
        CONFIG_ReadDisplay();
        CONFIG_ReadModel(CONFIG_GetCurrentModel());
        memset(Model.safety, 0, sizeof(Model.safety));  // no throttle check holding a start
        GUI_HandleButtons(1);
        PAGE_Init();
        PAGE_PushByID(PAGEID_MODEL, 0);
    }
    void TearDown() override {
        EMU_SpiTraceEnd();
        GUI_TouchRelease();
        PAGE_RemoveAllObjects();
        GUI_HandleButtons(0);
        BUTTON_Reset();
        PROTOCOL_DeInit();
        CONSOLE_CaptureEnd();
        EMU_ClockSetVirtual(0);
        scratch_.leave();
    }
    static void Tap(int x, int y) {
        struct touch t = {(u16)x, (u16)y, 0, 0};
        GUI_CheckTouch(&t, 0);
        GUI_TouchRelease();
    }
    static guiObject_t *At(int x, int y) {
        guiObject_t *found = nullptr;
        for (guiObject_t *o = GUI_ListHead(); o; o = o->next)
            if (o->box.x == x && o->box.y == y) found = o;
        return found;
    }
    static std::string Shown() {
        guiObject_t *o = At(216, SELECTOR_Y);
        return o && o->Type == TextSelect ? widget_text::select_text((guiTextSelect_t *)o) : "<none>";
    }
    void NextProtocol() { Tap(216 + 88, SELECTOR_Y + 8); }
    void PressBind() { Tap(316 + 32, 236); }
    unsigned nrf_frames(unsigned from = 0) {
        unsigned n = 0;
        for (unsigned i = from; i < EMU_SpiTraceGet(); i++)
            if (buf[i].module == NRF24L01) n++;
        return n;
    }
};
}  // namespace

TEST_F(Nrf24Select, EveryNrfProtocolStartsAndTheNextChoiceStopsIt) {
    while (Model.protocol != FIRST_NRF - 1) {
        NextProtocol();
        ASSERT_LT(Model.protocol, FIRST_NRF) << "the selector went past the NRF24L01 protocols";
    }
    for (int proto = FIRST_NRF; proto <= LAST_NRF; proto++) {
        EMU_SpiTraceBegin(buf.data(), (unsigned)buf.size());
        NextProtocol();
        SCOPED_TRACE(ProtocolNames[proto]);
        ASSERT_EQ(Model.protocol, proto);
        EXPECT_EQ(Shown(), ProtocolNames[proto]) << "the chip is fitted: no mark";
        EXPECT_FALSE(proto_state & PROTOSTATE_STARTED) << "a new choice waits for the bind button";
        size_t seen = std::string(CONSOLE_Captured()).size();
        PressBind();
        ASSERT_TRUE(proto_state & PROTOSTATE_STARTED);
        EXPECT_NE(std::string(CONSOLE_Captured()).find("Trying to switch banks\nBK2421 detected\n", seen),
                  std::string::npos);
        unsigned started = EMU_SpiTraceGet();
        EMU_ClockAdvance(200000);
        // The timer runs: packets, or the listening of a module that waits
        // for its receiver (ASSAN on the bind button).
        EXPECT_GT(nrf_frames(started), 10u);

        // Moving on stops this one: the chip is put back to idle and then
        // nothing more is sent.
        unsigned mark = EMU_SpiTraceGet();
        NextProtocol();
        EXPECT_FALSE(proto_state & PROTOSTATE_STARTED);
        bool idle = false;
        for (unsigned i = mark; i < EMU_SpiTraceGet(); i++)
            if (buf[i].module == NRF24L01 && buf[i].len == 2 && buf[i].tx[0] == 0x20 && buf[i].tx[1] == 0x08)
                idle = true;
        EXPECT_TRUE(idle) << "NRF24L01_Reset leaves the chip idle";
        unsigned stopped = EMU_SpiTraceGet();
        EMU_ClockAdvance(100000);
        EXPECT_EQ(nrf_frames(stopped), 0u) << "no callback runs after the change";
        // Back to the protocol under test for the next round.
        Tap(216 + 4, SELECTOR_Y + 8);
        ASSERT_EQ(Model.protocol, proto);
    }
}
