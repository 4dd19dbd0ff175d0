// Reading the CC2500's bus frames back in radio tests: packets sent through
// the transmit FIFO, register writes, and the radio settings in force when
// each packet went out.
#pragma once

#include <map>
#include <vector>

#include "../protocol_test_util.h"
#include "protocol/id_seed.h"

namespace cc2500_test {

struct Packet {
    u32 ms;
    std::vector<u8> bytes;
    std::map<u8, u8> regs;  // every register as last written before this packet
};

class CC2500Test : public radio_test::RadioTest {
   protected:
    void SetUp() override {
        RadioTest::SetUp();
        Transmitter.module_enable[CC2500].port = 0xCCCCCCCCu;
        Transmitter.module_enable[CC2500].pin = 0x4000;
    }
    void start(int protocol, u32 fixed_id, bool bind = false) {
        Model.protocol = (u8)protocol;
        Model.fixed_id = fixed_id;
        PROTOCOL_Init(1);
        ASSERT_TRUE(proto_state & PROTOSTATE_STARTED);
        if (bind) PROTOCOL_Bind();
    }
    // Every burst write to the transmit FIFO (header 0x7F), with the
    // registers as set at that moment.
    std::vector<Packet> packets() {
        std::vector<Packet> v;
        std::map<u8, u8> regs;
        for (unsigned i = 0; i < count(); i++) {
            const EmuSpiFrame &f = frame(i);
            if (f.module != CC2500) continue;
            if (f.len == 2 && f.tx[0] < 0x3F) regs[f.tx[0]] = f.tx[1];
            if (f.len >= 2 && f.tx[0] == 0x7F)
                v.push_back({f.ms, std::vector<u8>(f.tx + 1, f.tx + f.len), regs});
        }
        return v;
    }
    // Values written to register `reg` with single writes, in order.
    std::vector<u8> writes(u8 reg) {
        std::vector<u8> v;
        for (unsigned i = 0; i < count(); i++)
            if (frame(i).len == 2 && frame(i).tx[0] == reg) v.push_back(frame(i).tx[1]);
        return v;
    }
    // Times of the one-byte command strobes `cmd`.
    std::vector<u32> strobes(u8 cmd) {
        std::vector<u32> v;
        for (unsigned i = 0; i < count(); i++)
            if (frame(i).len == 1 && frame(i).tx[0] == cmd) v.push_back(frame(i).ms);
        return v;
    }
    // The id generator of the FrSky family as the receiver's side knows
    // it: family seed, serial number, the model's fixed id, one more draw.
    static u32 frsky_generator(u32 fixed_id, u32 *lfsr = nullptr) {
        u32 s = PROTO_FRSKY_ID_SEED;
        u8 serial[12];
        MCU_SerialNumber(serial, 12);
        for (u8 b : serial) rand32_r(&s, b);
        for (int i = 0; i < 4; i++) rand32_r(&s, (u8)(fixed_id >> (8 * i)));
        u32 v = rand32_r(&s, 0);
        if (lfsr) *lfsr = s;
        return v;
    }
};

}  // namespace cc2500_test
