// Joysway boats and cars (A7105): 4 channels in a 16-byte packet every
// 6000 us. Every 254 packets one announcement goes out under the FlySky
// family's common id on channel 10, so that an unbound receiver can find
// the transmitter; data packets alternate between channel 48 and a channel
// stepping from 48 to 68.
//
// Packet, 16 bytes:
//   0      0xDD for the announcement (counter 0), else 0xFF
//   1-4    id, most significant byte first (top five bits always set)
//   5      0x00
//   6, 7, 10, 11   channels 1 to 4: Channels[i] * 102 / 10000 + 102, 0 below
//          the bottom of the travel, at most 255; 100 beyond the model's
//          channel count
//   8, 9, 12, 13   100
//   14     0x30 for the announcement, else 0xAA
//   15     sum of bytes 0 to 14, modulo 256
#include "protocol/checksum.h"
#include "protocol/flysky.h"
#include "protocol/id_seed.h"
#include "protocol/spi/a7105.h"
#include "protocol/module_entry.h"
#include "target.h"

namespace {
enum { PKT_LEN = 16, ANNOUNCE_EVERY = 254, PERIOD = 6000, FIRST_DELAY = 2400 };
enum { FIRST_CH = 48, LAST_CH = 68, ANNOUNCE_CH = 10 };

constexpr u8 A7105_regs[0x33] = {
    0x00, 0x62, 0xFF, 0x0F, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x05, 0x00, 0x01, 0x00, 0xF5, 0x00, 0x15, 0x9E,
    0x4B, 0x00, 0x03, 0x56, 0x2B, 0x12, 0x4A, 0x02, 0x80, 0x80, 0x00, 0x0E, 0x91, 0x03, 0x0F, 0x16, 0x2A,
    0x00, 0xFF, 0xFF, 0xFF, 0x3A, 0x06, 0x1F, 0x47, 0x80, 0x01, 0x05, 0x45, 0x18, 0x00, 0x01, 0x0F, 0x00,
};
static_assert(sizeof(A7105_regs) == A7105_32_FILTER_TEST + 1);

constexpr u8 chmap[4] = {6, 7, 10, 11};

u32 id;
u8 packet[PKT_LEN];
u8 counter;
u8 next_ch;

void build_packet() {
    packet[0] = counter == 0 ? 0xDD : 0xFF;
    packet[1] = (u8)(id >> 24);
    packet[2] = (u8)(id >> 16);
    packet[3] = (u8)(id >> 8);
    packet[4] = (u8)id;
    packet[5] = 0x00;
    packet[8] = packet[9] = packet[12] = packet[13] = 100;
    for (int i = 0; i < 4; i++) {
        s32 v = 100;
        if (i < Model.num_channels) {
            v = (s32)((s64)Channels[i] * 102 / 10000);
            v = v < -102 ? 0 : v + 102;
            if (v > 255) v = 255;
        }
        packet[chmap[i]] = (u8)v;
    }
    packet[14] = counter == 0 ? 0x30 : 0xAA;
    packet[15] = CHECKSUM_Sum8(packet, 15);
}

u16 joysway_cb() {
    u8 ch;
    if (counter == ANNOUNCE_EVERY) {
        counter = 0;
        A7105_WriteID(FLYSKY_RADIO_ID);
        ch = ANNOUNCE_CH;
    } else if (counter == 2) {
        A7105_WriteID(id);
        ch = FIRST_CH;
    } else {
        ch = (counter & 1) ? (u8)FIRST_CH : next_ch;
    }
    if (!(counter & 1)) {
        next_ch++;
        if (next_ch > LAST_CH) next_ch = FIRST_CH;
    }
    build_packet();
    A7105_Strobe(A7105_STANDBY);
    A7105_WriteData(packet, PKT_LEN, ch);
    counter++;
    return PERIOD;
}

bool wait_calc() {
    CLOCK_ResetWatchdog();
    return A7105_WaitCalc();
}

// Calibrates the IF filter under the id in use.
bool calibrate() {
    A7105_Strobe(A7105_PLL);
    A7105_WriteReg(A7105_02_CALC, 0x01);
    A7105_ReadReg(A7105_02_CALC);
    if (!wait_calc()) return false;
    A7105_Strobe(A7105_STANDBY);
    if (A7105_ReadReg(A7105_22_IF_CALIB_I) & A7105_MASK_FBCF) return false;
    A7105_WriteReg(A7105_24_VCO_CURCAL, 0x13);
    A7105_WriteReg(A7105_25_VCO_SBCAL_I, 0x09);
    return true;
}

bool joysway_init() {
    counter = 0;
    next_ch = FIRST_CH;
    A7105_WriteRegFile(A7105_regs, sizeof(A7105_regs));
    A7105_WriteID(FLYSKY_RADIO_ID);
    if (!calibrate()) return false;
    A7105_WriteID(id);
    if (!calibrate()) return false;
    A7105_SetTxRxMode(TX_EN);
    A7105_SetPower(Model.tx_power);
    A7105_Strobe(A7105_STANDBY);
    return true;
}

void joysway_start() {
    CLOCK_StopTimer();
    u32 lfsr = PROTO_ID_SEED;
    PROTO_FeedFixedId(&lfsr);
    id = (lfsr >> 8) | 0xF8000000u;
    if (!A7105_StartChip(joysway_init)) return;
    CLOCK_StartTimer(FIRST_DELAY, joysway_cb);
}
}  // namespace

namespace {
void joysway_start_cmd(int) {
    joysway_start();
}
}  // namespace

constexpr ProtoModule module = {.start = joysway_start_cmd,
                                .chip_reset = A7105_Reset,
                                .num_channels = 4,
                                .autobind = MODULE_AutobindAlways};

uintptr_t JOYSWAY_Cmds(enum ProtoCmds cmd) {
    return MODULE_Cmds(module, cmd);
}
