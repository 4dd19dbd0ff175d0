// FrSky one-way: 8 channels, four per 15-byte packet every
// 9006 us, on a pseudo-random hop sequence the packets announce; nothing
// is received.
//
// Packets (byte 14: CRC-8, polynomial 0x07, most significant bit first):
//   bind: 0E 03 01 id-lo id-hi b 5b+6 5b+11 5b+16 5b+21 5b+26 00 00 00 crc
//         (b = (state mod 10) x 5, CRC started from 0x93)
//   data: 0E id-lo id-hi seed-lo seed-hi flags four 16-bit channels
//         (least significant byte first) crc (CRC started from the id checksum)
#include <cstring>

#include "protocol/checksum.h"
#include "protocol/frsky_setup.h"
#include "protocol/frsky_telem.h"
#include "protocol/spi/cc2500.h"
#include "protocol/module_entry.h"
#include "target.h"

namespace {
// States below FRSKY_BIND_DONE double as the count of bind packets sent, so a bind runs from 0 to
// 199. The five data states must stay consecutive, because frsky_cb steps through them by
// incrementing.
enum {
    FRSKY_BIND = 0,
    FRSKY_BIND_DONE = 200,
    FRSKY_DATA1,
    FRSKY_DATA2,
    FRSKY_DATA3,
    FRSKY_DATA4,
    FRSKY_DATA5
};
static_assert(FRSKY_DATA5 == 205);
enum { PROTO_OPTS_FREQFINE = 0, PROTO_OPTS_FREQCOURSE = 1 };
enum { PKT_LEN = 15 };

u32 state;
u8 packet[16];
// Position in the hop sequence. It must never be 0, since multiplying would keep it there;
// starting from 1 it stays within 1 to 30322, which also fits the two bytes sent in each data
// packet.
u32 seed;
u32 fixed_id;
u8 crc;
s8 fine, course;

// Clamping comes before the narrowing cast, so a stored 200 becomes 127 instead of wrapping to
// -56.
s8 opt(int i) {
    s16 v = Model.proto_opts[i];
    return (s8)(v < -127 ? -127 : v > 127 ? 127 : v);
}

// The reflected form of the same CRC, started from 0x6B bit-reversed.
u8 id_checksum(u32 id) {
    u8 c = 0xD6;
    const u8 bytes[2] = {(u8)(id >> 8), (u8)id};
    for (u8 b : bytes) {
        c ^= b;
        for (int i = 0; i < 8; i++) c = (u8)((c & 1) ? (c >> 1) ^ 0x83 : c >> 1);
    }
    return c;
}

void chip_setup() {
    static constexpr FrskyRadio radio = {0xFF, 0xFE, 0x58, 0x9D, 0x10, 0x93, 0x41, 0x43};
    FRSKY_SetupCC2500(radio, fine, course);
}

void build_bind() {
    int b = (int)(state % 10) * 5;
    FRSKY_BindHead(packet, 0x0E, fixed_id, (u8)b);
    for (int i = 0; i < 5; i++) packet[6 + i] = (u8)(5 * b + 6 + 5 * i);
    packet[11] = packet[12] = packet[13] = 0;
    packet[14] = CHECKSUM_Crc8(0x93, packet, 14);
}

void build_data() {
    packet[0] = 0x0E;
    packet[1] = (u8)fixed_id;
    packet[2] = (u8)(fixed_id >> 8);
    packet[3] = (u8)seed;
    packet[4] = (u8)(seed >> 8);
    bool upper = state == FRSKY_DATA2 || state == FRSKY_DATA4;
    packet[5] = state == FRSKY_DATA5 ? 0x00 : upper ? 0xF0 : 0x0F;
    for (int i = 0; i < 4; i++) {
        int ch = (upper ? 4 : 0) + i;
        s32 v = ch < Model.num_channels ? Channels[ch] * 1536 / 10000 + 2248 : 2248;
        if (v < 0) v = 0;  // below -146 % the value would wrap to the top
        packet[6 + 2 * i] = (u8)v;
        packet[7 + 2 * i] = (u8)(v >> 8);
    }
    packet[14] = CHECKSUM_Crc8(crc, packet, 14);
}

u16 frsky_cb() {
    if (state < FRSKY_BIND_DONE) {
        build_bind();
        CC2500_Strobe(0x36);
        CC2500_WriteReg(CC2500_0A_CHANNR, 0);
        CC2500_WriteData(packet, PKT_LEN);
        state++;
        // 200 bind packets at this spacing take about 10.7 seconds.
        return 53460;
    }
    // No packet belongs to this state: the same call goes on to send the first data packet.
    if (state == FRSKY_BIND_DONE) {
        state = FRSKY_DATA1;
        PROTOCOL_SetBindState(0);
    }
    if (state > FRSKY_DATA5) state = FRSKY_DATA1;
    // From the initial 1, the first seeds are 170 and 28900, giving hops 20 and 28 and channel
    // numbers 106 and 146.
    seed = seed * 170 % 30323;
    u8 hop = (u8)((seed & 0xFF) % 50);
    CC2500_Strobe(0x36);
    // Picks up tuning changes while running, without a restart.
    if (opt(PROTO_OPTS_FREQFINE) != fine || opt(PROTO_OPTS_FREQCOURSE) != course) {
        fine = opt(PROTO_OPTS_FREQFINE);
        course = opt(PROTO_OPTS_FREQCOURSE);
        CC2500_WriteReg(CC2500_0C_FSCTRL0, (u8)fine);
        CC2500_WriteReg(CC2500_0F_FREQ0, (u8)(course + 0x9D));
    }
    CC2500_WriteReg(CC2500_0A_CHANNR, (u8)(hop * 5 + 6));
    build_data();
    if (state == FRSKY_DATA5) {
        // Power is refreshed once per five-packet cycle, about every 45 ms.
        CC2500_SetPower(Model.tx_power);
        state = FRSKY_DATA1;
    } else {
        state++;
    }
    CC2500_WriteData(packet, PKT_LEN);
    return 9006;
}

void frsky1way_init(bool bind) {
    CLOCK_StopTimer();
    course = opt(PROTO_OPTS_FREQCOURSE);
    fine = opt(PROTO_OPTS_FREQFINE);
    u32 lfsr;
    fixed_id = FRSKY_StartId(&lfsr) & 0x7FFF;
    crc = id_checksum(fixed_id);
    tfp_printf("%04x - %02x\n", (int)fixed_id, (int)crc);
    chip_setup();
    seed = 1;
    if (bind) {
        // Bind state has no useful timeout here; frsky_cb clears it once the last bind packet is
        // out.
        PROTOCOL_SetBindState(0xFFFFFFFF);
        state = FRSKY_BIND;
    } else {
        state = FRSKY_DATA1;
    }
    CLOCK_StartTimer(10000, frsky_cb);
}
}  // namespace

namespace {
void frsky1way_start(int bind) {
    frsky1way_init(bind != 0);
}
}  // namespace

constexpr ProtoModule module = {.start = frsky1way_start, .chip_reset = CC2500_Reset, .num_channels = 8};

uintptr_t FRSKY1WAY_Cmds(enum ProtoCmds cmd) {
    return MODULE_Cmds(module, cmd);
}
