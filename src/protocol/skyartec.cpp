// Skyartec: 7 channels in 20-byte packets, six per 36 ms cycle. The 32-bit
// id is also the data link's settings (sync bytes, address, channel); for
// the first 10000 cycles after a start the first packet of each cycle is a
// bind packet on fixed link settings.
//
// Packets:
//   data (sync1 = id bits 0-7, sync0 = bits 8-15, address = bits 16-23,
//         channel = bits 24-31): 13 addr 01, channels 1-7 as 16-bit values
//         most significant byte first (640 +- 640), XOR of bytes 3-16,
//         XOR of bytes 3-14, sum of bytes 3, 5, 7, 9, 11, 13
//   bind (sync, address and channel 7D): 0B 7D 01 01 id (4 bytes, most
//         significant first) 00 00 addr, XOR of bytes 3-10
#include "protocol/id_seed.h"
#include "protocol/skyartec.h"
#include "protocol/spi/cc2500.h"
#include "protocol/module_entry.h"
#include "target.h"

namespace {
enum { DATA_LEN = 20, BIND_LEN = 12, BIND_CYCLES = 10000 };

u8 packet[DATA_LEN];
u32 state;
u32 fixed_id;
u32 bind_count;

void chip_setup() {
    CC2500_Reset();
    CC2500_WriteRegs(SKYARTEC_CC2500_REGS, ARRAY_COUNT(SKYARTEC_CC2500_REGS));
    CC2500_SetTxRxMode(TX_EN);
    CC2500_SetPower(Model.tx_power);
    CC2500_Strobe(0x3B);
    CC2500_Strobe(0x3A);
    CC2500_Strobe(0x32);
    CC2500_Strobe(0x36);
}

// No byte of the id may be 0: each one is a link setting.
u32 fix_zero_bytes(u32 id) {
    static constexpr u8 fill[4] = {0x2F, 0x4A, 0xC5, 0xB2};  // bits 0-7 up to 24-31
    for (int i = 3; i >= 0; i--)
        if (((id >> (8 * i)) & 0xFF) == 0) id |= (u32)fill[i] << (8 * i);
    return id;
}

void make_id() {
    u32 id = PROTO_ID_SEED;
    u32 f = Model.fixed_id;
    if (f) {
        id ^= f + (f << 16);
    } else {
        u32 a = CC2500_ReadReg(0xF0), b = CC2500_ReadReg(0xF1);
        id ^= a << 24;
        id ^= (b & 0xFF) << 16;
        id ^= (((b << 4) & 0xFFF) | ((a >> 4) & 0xF)) << 8;
        id ^= (((a << 4) & 0xFFF) | ((b >> 4) & 0xF)) << 8;
    }
    fixed_id = fix_zero_bytes(id);
}

void set_link(u8 sync1, u8 sync0, u8 addr, u8 chan) {
    CC2500_WriteReg(CC2500_04_SYNC1, sync1);
    CC2500_WriteReg(CC2500_05_SYNC0, sync0);
    CC2500_WriteReg(CC2500_09_ADDR, addr);
    CC2500_WriteReg(CC2500_0A_CHANNR, chan);
}

void send_data() {
    packet[0] = 0x13;
    packet[1] = (u8)(fixed_id >> 16);
    packet[2] = 0x01;
    for (int i = 0; i < 7; i++) {
        s32 v = Channels[i] * 640 / 10000 + 640;
        if (v < 0) v = 0;
        if (v > 1280) v = 1280;
        packet[3 + 2 * i] = (u8)(v >> 8);
        packet[4 + 2 * i] = (u8)v;
    }
    u8 x = 0, y = 0, sum = 0;
    for (int i = 3; i <= 16; i++) x ^= packet[i];
    for (int i = 3; i <= 14; i++) y ^= packet[i];
    for (int i = 3; i <= 13; i += 2) sum = (u8)(sum + packet[i]);
    packet[17] = x;
    packet[18] = y;
    packet[19] = sum;
    set_link((u8)fixed_id, (u8)(fixed_id >> 8), (u8)(fixed_id >> 16), (u8)(fixed_id >> 24));
    CC2500_WriteData(packet, DATA_LEN);
}

void send_bind() {
    packet[0] = 0x0B;
    packet[1] = 0x7D;
    packet[2] = 0x01;
    packet[3] = 0x01;
    for (int i = 0; i < 4; i++) packet[4 + i] = (u8)(fixed_id >> (24 - 8 * i));
    packet[8] = 0;
    packet[9] = 0;
    packet[10] = (u8)(fixed_id >> 16);
    u8 x = 0;
    for (int i = 3; i <= 10; i++) x ^= packet[i];
    packet[11] = x;
    set_link(0x7D, 0x7D, 0x7D, 0x7D);
    CC2500_WriteData(packet, BIND_LEN);
}

u16 skyartec_cb() {
    if (state & 1) {
        CC2500_Strobe(0x36);
        if (state >= 11) {
            CC2500_SetPower(Model.tx_power);
            state = 0;
            return 3000;
        }
    } else if (state == 0 && bind_count > 0) {
        send_bind();
        if (--bind_count == 0) tfp_printf("Done binding\n");
    } else {
        send_data();
    }
    state++;
    return 3000;
}

void skyartec_init() {
    CLOCK_StopTimer();
    chip_setup();
    make_id();
    bind_count = BIND_CYCLES;
    state = 0;
    CLOCK_StartTimer(10000, skyartec_cb);
}
}  // namespace

namespace {
void skyartec_start(int) {
    skyartec_init();
}
}  // namespace

constexpr ProtoModule module = {.start = skyartec_start, .chip_reset = CC2500_Reset, .num_channels = 7};

uintptr_t SKYARTEC_Cmds(enum ProtoCmds cmd) {
    return MODULE_Cmds(module, cmd);
}
