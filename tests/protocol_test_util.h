// Shared fixture for the radio tests: a clean model and transmitter, the
// virtual clock, and the bus frames recorded in memory.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common.h"
#include "protocol/protocol.h"
#include "target.h"
#include "telemetry.h"

namespace radio_test {

// Bytes sent in one frame, as "9D 01".
inline std::string hex(const u8 *b, unsigned n) {
    std::string s;
    char t[4];
    for (unsigned i = 0; i < n; i++) {
        snprintf(t, sizeof(t), i ? " %02X" : "%02X", b[i]);
        s += t;
    }
    return s;
}

class RadioTest : public ::testing::Test {
   protected:
    std::vector<EmuSpiFrame> buf = std::vector<EmuSpiFrame>(40000);

    void SetUp() override {
        PROTOCOL_DeInit();
        EMU_ClockReset();
        EMU_ClockSetVirtual(1);
        EMU_ClockSetMs(100000);
        memset(&Model, 0, sizeof(Model));
        memset(&Transmitter, 0, sizeof(Transmitter));
        memset(&Telemetry, 0, sizeof(Telemetry));
        for (auto &c : Channels) c = 0;
        s32 *raw = MIXER_GetInputs();
        for (int i = 0; i <= NUM_SOURCES; i++) raw[i] = 0;
        Transmitter.module_enable[CYRF6936].port = 0xBBBBBBBBu;
        Transmitter.module_enable[CYRF6936].pin = 0x1000;
        Model.num_channels = 8;
        Model.tx_power = TXPOWER_150mW;
        proto_state = 0;
        EMU_SpiTraceBegin(buf.data(), (unsigned)buf.size());
    }
    void TearDown() override {
        PROTOCOL_DeInit();
        EMU_SpiTraceEnd();
        EMU_ClockReset();
        Model.protocol = PROTOCOL_NONE;
        PROTOCOL_Load(0);
        EMU_ClockSetVirtual(0);
    }

    void restart_trace() { EMU_SpiTraceBegin(buf.data(), (unsigned)buf.size()); }
    unsigned count() { return EMU_SpiTraceGet(); }
    const EmuSpiFrame &frame(unsigned i) { return buf[i]; }
    std::string tx(unsigned i) { return hex(buf[i].tx, buf[i].len); }
    // Sent bytes of every recorded frame, in order.
    std::vector<std::string> all_tx() {
        std::vector<std::string> v;
        for (unsigned i = 0; i < count(); i++) v.push_back(tx(i));
        return v;
    }
    // Frames whose first byte is `head` (a register write or burst).
    std::vector<unsigned> frames_starting(u8 head, unsigned min_len = 1) {
        std::vector<unsigned> v;
        for (unsigned i = 0; i < count(); i++)
            if (buf[i].len >= min_len && buf[i].tx[0] == head) v.push_back(i);
        return v;
    }
};

}  // namespace radio_test
