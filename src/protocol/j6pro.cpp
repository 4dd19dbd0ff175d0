// J6Pro: binding is a two-way exchange on channels 82 to 84 in which the
// receiver echoes the transmitter's six-byte id; afterwards each 16-byte data
// packet is sent four times, on three quiet channels and the first again.
//
// Bind packet (9 bytes): 0x01 0x01 0x56, then the id m0..m5.
// Receiver reply (15 bytes): 0x03, two bytes, the id m0..m5, six bytes; the
//   transmitter sends it back six times with byte 0 changed to 0x05.
// Data packet (16 bytes):
//   0       0xAA
//   1..12   low bytes of the 10-bit values of slots 1..12 (centre 512,
//           -100 % = 0, +100 % = 1023); slots beyond the 8 sent are 0xFF
//   13..15  bits 8-9 of each slot i at bits 2i and 2i+1 of a 24-bit value,
//           least significant byte first
#include <cstring>

#include "protocol/cyrf_sop.h"
#include "protocol/spi/cyrf6936.h"
#include "protocol/module_entry.h"
#include "target.h"

namespace {
// Binding runs down this list: BIND_01 sends the id, 03_START listens, and 03_CHECK either returns
// to BIND_01 or goes on through the six 05 states to CHANSEL. A start without binding enters at
// CHANSEL. From then on CHAN_1 to CHAN_4 repeat until the timer is stopped. The order matters
// because j6pro_cb steps with state + 1 and uses the distance from CHAN_1 as an index.
enum J6State : u8 {
    J6PRO_BIND = 0,
    J6PRO_BIND_01,
    J6PRO_BIND_03_START,
    J6PRO_BIND_03_CHECK,
    J6PRO_BIND_05_1,
    J6PRO_BIND_05_2,
    J6PRO_BIND_05_3,
    J6PRO_BIND_05_4,
    J6PRO_BIND_05_5,
    J6PRO_BIND_05_6,
    J6PRO_CHANSEL,
    J6PRO_CHAN_1,
    J6PRO_CHAN_2,
    J6PRO_CHAN_3,
    J6PRO_CHAN_4,
};
// Pins the numbering that the state arithmetic relies on: BIND_05_6 is 9, so adding 1 must land on
// CHANSEL.
static_assert(J6PRO_CHANSEL == 10 && J6PRO_CHAN_4 == 14);

enum { PKT_LEN = 16, BIND_LEN = 9, REPLY_LEN = 15, SLOTS = 12, SENT_CHANNELS = 8 };

constexpr u8 bind_sop_code[8] = {0x62, 0xDF, 0xC1, 0x49, 0xDF, 0xB1, 0xC0, 0x49};
constexpr u8 data_code[16] = {0x02, 0xF9, 0x93, 0x97, 0x02, 0xFA, 0x5C, 0xE3,
                              0x01, 0x2B, 0xF1, 0xDB, 0x01, 0x32, 0xBE, 0x6F};
constexpr u8 chip_setup[][2] = {
    {CYRF_28_CLK_EN, 0x02},        {CYRF_32_AUTO_CAL_TIME, 0x3C}, {CYRF_35_AUTOCAL_OFFSET, 0x14},
    {CYRF_1C_TX_OFFSET_MSB, 0x05}, {CYRF_1B_TX_OFFSET_LSB, 0x55}, {CYRF_06_RX_CFG, 0x4A},
    {CYRF_03_TX_CFG, 0x2F},        {CYRF_12_DATA64_THOLD, 0x0E},  {CYRF_10_FRAMING_CFG, 0xEE},
    {CYRF_1F_TX_OVERRIDE, 0x00},   {CYRF_1E_RX_OVERRIDE, 0x00},
};

J6State state;
// Shared by bind packet, received reply and data packet. The reply must stay here untouched
// between J6PRO_BIND_03_CHECK and the last J6PRO_BIND_05 state, since it is what gets sent back.
u8 packet[PKT_LEN];
u8 radio_ch[4];
u8 num_channels;
u8 cyrfmfg_id[6];

void cyrf_init() {
    CYRF_WriteRegs(chip_setup, ARRAY_COUNT(chip_setup));
    CYRF_ConfigDataCode(data_code, sizeof(data_code));
    CYRF_WritePreamble(0x333302);
    CYRF_GetMfgData(cyrfmfg_id);
    for (int i = 0; i < 4; i++) cyrfmfg_id[i] ^= (u8)(Model.fixed_id >> (8 * i));
}

void build_bind_packet() {
    packet[0] = 0x01;
    packet[1] = 0x01;
    packet[2] = 0x56;
    memcpy(packet + 3, cyrfmfg_id, 6);
}

void build_data_packet() {
    u32 upper = 0;
    packet[0] = 0xAA;
    for (int i = 0; i < SLOTS; i++) {
        if (i >= num_channels) {
            // An unused slot adds nothing to the upper bits, so its full 10-bit value is 255 and
            // not 1023.
            packet[i + 1] = 0xFF;
            continue;
        }
        // Full positive travel gives 512 + 512 = 1024, one more than ten bits hold, so the upper
        // clamp is needed even without overtravel. Half positive travel gives 768 (0x300): low
        // byte 0x00 and upper bits 3, which for i = 2 go to bits 4 and 5 of the 24-bit value.
        s32 v = Channels[i] * 512 / CHAN_MAX_VALUE + 512;
        if (v < 0) v = 0;
        if (v > 1023) v = 1023;
        packet[i + 1] = (u8)v;
        upper |= (u32)((v >> 8) & 3) << (2 * i);
    }
    packet[13] = (u8)upper;
    packet[14] = (u8)(upper >> 8);
    packet[15] = (u8)(upper >> 16);
}

void set_data_link() {
    const u8 *m = cyrfmfg_id;
    u8 sop = (u8)((m[0] + m[1] + m[2] + m[3] - m[5]) & 0xFF) % 19;
    u16 seed = (u16)((((m[2] + m[3] - m[4] + m[5]) & 0xFF) << 8) | ((m[1] - m[4] + m[5]) & 0xFF));
    CYRF_ConfigSOPCode(CYRF_SOP_CODES[sop]);
    CYRF_ConfigCRCSeed(seed);
}

// The receiver's answer counts only with a complete, error-free 15-byte
// frame that carries our id.
bool reply_ok() {
    // All three status bits must be set together, and both length registers must read 15, before
    // the frame is fetched. An early return therefore leaves packet unchanged, while a frame with
    // a wrong header or id has already overwritten it.
    if ((CYRF_ReadRegister(CYRF_07_RX_IRQ_STATUS) & 0x1A) != 0x1A) return false;
    if (CYRF_ReadRegister(CYRF_0A_RX_LENGTH) != REPLY_LEN) return false;
    if (CYRF_ReadRegister(CYRF_09_RX_COUNT) != REPLY_LEN) return false;
    CYRF_ReadDataPacketLen(packet, REPLY_LEN);
    return packet[0] == 0x03 && memcmp(packet + 3, cyrfmfg_id, 6) == 0;
}

// Timer callback: each call does one step and returns the delay in microseconds until the next.
u16 j6pro_cb() {
    switch (state) {
        case J6PRO_BIND:
            CYRF_SetPower(TXPOWER_150mW);
            // The bind SOP code and the zero CRC seed stay in force until set_data_link replaces
            // them in J6PRO_CHANSEL.
            CYRF_ConfigSOPCode(bind_sop_code);
            CYRF_ConfigCRCSeed(0x0000);
            build_bind_packet();
            state = J6PRO_BIND_01;
            [[fallthrough]];
        case J6PRO_BIND_01:
            CYRF_ConfigRFChannel(0x52);
            CYRF_SetTxRxMode(TX_EN);
            build_bind_packet();  // a failed reply may have overwritten it
            CYRF_WriteDataPacketLen(packet, BIND_LEN);
            state = J6PRO_BIND_03_START;
            return 3000;
        case J6PRO_BIND_03_START:
            // Polls for the end of the bind transmission, but at most 21 times, so a chip that
            // never reports it cannot hold up the callback.
            for (int i = 0; i < 21; i++)
                if (CYRF_ReadRegister(CYRF_04_TX_IRQ_STATUS) & 0x06) break;
            CYRF_ConfigRFChannel(0x53);
            CYRF_SetTxRxMode(RX_EN);
            CYRF_WriteRegister(CYRF_05_RX_CTRL, 0x80);
            state = J6PRO_BIND_03_CHECK;
            return 30000;
        case J6PRO_BIND_03_CHECK:
            // There is no retry limit: without a valid answer the id goes out again every 3000 +
            // 30000 + 500 = 33500 us until a receiver replies or the protocol is stopped.
            if (!reply_ok()) {
                state = J6PRO_BIND_01;
                return 500;
            }
            // Only the first byte changes; the other 14 are still the receiver's own reply.
            packet[0] = 0x05;
            CYRF_ConfigRFChannel(0x54);
            CYRF_SetTxRxMode(TX_EN);
            state = J6PRO_BIND_05_1;
            return 2000;
        case J6PRO_BIND_05_1:
        case J6PRO_BIND_05_2:
        case J6PRO_BIND_05_3:
        case J6PRO_BIND_05_4:
        case J6PRO_BIND_05_5:
        case J6PRO_BIND_05_6:
            CYRF_WriteDataPacketLen(packet, REPLY_LEN);
            // After the sixth copy this steps into J6PRO_CHANSEL, which ends binding.
            state = (J6State)(state + 1);
            return 4600;
        case J6PRO_CHANSEL:
            // A normal start also passes through here, so this state must not depend on anything
            // left over from binding.
            PROTOCOL_SetBindState(0);
            CYRF_FindBestChannels(radio_ch, 3, 5, 8, 77);
            // The fourth transmission reuses the first channel, so the index state - J6PRO_CHAN_1
            // covers 0..3.
            radio_ch[3] = radio_ch[0];
            set_data_link();
            state = J6PRO_CHAN_1;
            [[fallthrough]];
        case J6PRO_CHAN_1:
            CYRF_SetPower(Model.tx_power);
            // Sticks are sampled only here, so the four transmissions of a round carry identical
            // data. The power is also refreshed once per round, which ends the fixed bind power.
            build_data_packet();
            [[fallthrough]];
        case J6PRO_CHAN_2:
        case J6PRO_CHAN_3:
        case J6PRO_CHAN_4:
            CYRF_ConfigRFChannel(radio_ch[state - J6PRO_CHAN_1]);
            CYRF_SetTxRxMode(TX_EN);
            CYRF_WriteDataPacket(packet);
            // The longer pause closes the round: 3 x 3550 + 13900 = 24550 us from one fresh packet
            // to the next.
            if (state == J6PRO_CHAN_4) {
                state = J6PRO_CHAN_1;
                return 13900;
            }
            state = (J6State)(state + 1);
            return 3550;
    }
    return 0;
}

// The timer is stopped first so that the callback cannot run while the chip is being reset and set
// up, and it is started last, once state and num_channels are valid.
void j6pro_initialize(int bind) {
    CLOCK_StopTimer();
    CYRF_Reset();
    cyrf_init();
    num_channels = SENT_CHANNELS;
    if (bind) {
        state = J6PRO_BIND;
        // Announces binding with no time limit, since its length depends on the receiver;
        // J6PRO_CHANSEL clears it.
        PROTOCOL_SetBindState(0xFFFFFFFF);
    } else {
        state = J6PRO_CHANSEL;
    }
    CLOCK_StartTimer(2400, j6pro_cb);
}
}  // namespace

namespace {
void j6pro_start(int bind) {
    j6pro_initialize(bind);
}
}  // namespace

constexpr ProtoModule module = {.start = j6pro_start,
                                .chip_reset = CYRF_Reset,
                                .num_channels = 12,
                                .default_channels = 6,
                                .current_id = MODULE_NoId};

uintptr_t J6PRO_Cmds(enum ProtoCmds cmd) {
    return MODULE_Cmds(module, cmd);
}
