// FlySky (A7105): 8 channels in a 21-byte packet every 1510 us, hopping over
// 16 channels derived from the radio id; nothing is received. Four toy
// variants ("WLToys ext.") carry extra switch flags in the packet.
//
// Packet, 21 bytes, multi-byte values least significant byte first:
//   0      0xAA bind packet, 0x55 data packet
//   1-4    id
//   5-20   8 channel slots of 16 bits: Channels[i] * 497 / 10000 + 1497
//          (CX20: slot 1 is 3000 minus that); negative values go out as 0,
//          slots above the model's channel count as 0
// then, per variant (channel n is "on" when Channels[n-1] > 0):
//   V9x9   byte 12 |= 0x20 (ch5 LED), 0x10 (ch8); byte 10 |= 0x40 (ch6 video),
//          0x80 (ch7 camera)
//   V6x6   byte 13 = 0x03, byte 14 = LED 0x40 (ch5), flip 0x80 (ch6),
//          camera 0x10 (ch7), video 0x01 (ch8), headless 0x80 in byte 13 and
//          0x20 in byte 14 (ch9), return home 0x08 (ch10), x/y calibration
//          0x04/0x02 (ch11/ch12), channels 9-12 only when the model has them;
//          bytes 15-20 = 10 10 AA AA 60 02
//   V912   byte 12 |= 0x20, byte 13 = 0, byte 14 = 0x80 (ch5) | 0x40 (ch6),
//          bytes 15-16 = 27 03, byte 17 from a 10-step sequence, byte 18 = 0x02
//          at its step 0, bytes 19-20 = 0
//   CX20   byte 19 = 0, byte 20 = (packet counter << 4) | 0x0A
// Bind packets go out three times on channel 1, data packets on the hop
// channel chosen by the low four bits of the packet counter.
#include "protocol/flysky.h"

#include "protocol/options.h"
#include "protocol/spi/a7105.h"
#include "protocol/module_entry.h"
#include "target.h"

namespace {
enum { WLTOYS_OFF = 0, WLTOYS_V9X9, WLTOYS_V6X6, WLTOYS_V912, WLTOYS_CX20, WLTOYS_COUNT };
enum { PKT_LEN = 21, BIND_PACKETS = 3, HOPS = 16 };
enum { PERIOD = 1510, PERIOD_CX20 = 3984, BIND_DIALOG_PACKETS = 2500, FIRST_DELAY = 2400 };

enum {
    FLAG_V9X9_UNK = 0x10,
    FLAG_V9X9_LED = 0x20,
    FLAG_V9X9_VIDEO = 0x40,
    FLAG_V9X9_CAMERA = 0x80,
    FLAG_V6X6_VIDEO = 0x01,
    FLAG_V6X6_YCAL = 0x02,
    FLAG_V6X6_XCAL = 0x04,
    FLAG_V6X6_RTH = 0x08,
    FLAG_V6X6_CAMERA = 0x10,
    FLAG_V6X6_HLESS2 = 0x20,
    FLAG_V6X6_LED = 0x40,
    FLAG_V6X6_FLIP = 0x80,
    FLAG_V6X6_HLESS1 = 0x80,
    FLAG_V912_TOPBTN = 0x40,
    FLAG_V912_BTMBTN = 0x80,
};

// Hop digits, two per byte, high nibble first.
constexpr u8 tx_channels[8][4] = {
    {0x12, 0x34, 0x56, 0x78}, {0x18, 0x27, 0x36, 0x45}, {0x41, 0x82, 0x36, 0x57}, {0x84, 0x13, 0x65, 0x72},
    {0x87, 0x64, 0x15, 0x32}, {0x76, 0x84, 0x13, 0x52}, {0x71, 0x62, 0x84, 0x35}, {0x71, 0x86, 0x43, 0x52},
};

constexpr u8 V912_X17_SEQ[10] = {20, 49, 64, 73, 73, 73, 73, 73, 73, 73};

u32 id;
u8 packet[PKT_LEN];
u16 counter;
u16 packet_period;
u8 hopping_frequency[HOPS];
u8 hopping_frequency_no;
u8 tx_power;
u8 seq_counter;  // kept for the life of the program

// A stored value outside the option's table counts as "Off".
int wltoys() {
    s16 v = Model.proto_opts[0];
    if (v < 0 || v >= WLTOYS_COUNT) Model.proto_opts[0] = WLTOYS_OFF;
    return Model.proto_opts[0];
}

bool on(int n) {
    return Channels[n - 1] > 0;
}

int num_channels() {
    return Model.num_channels > NUM_OUT_CHANNELS ? (int)NUM_OUT_CHANNELS : (int)Model.num_channels;
}

void put16(u8 *p, u32 v) {
    p[0] = (u8)(v & 0xFF);
    p[1] = (u8)((v >> 8) & 0xFF);
}

void add_v9x9() {
    if (on(5)) packet[12] |= FLAG_V9X9_LED;
    if (on(6)) packet[10] |= FLAG_V9X9_VIDEO;
    if (on(7)) packet[10] |= FLAG_V9X9_CAMERA;
    if (on(8)) packet[12] |= FLAG_V9X9_UNK;
}

void add_v6x6() {
    static const u8 tail[6] = {0x10, 0x10, 0xAA, 0xAA, 0x60, 0x02};
    packet[13] = 0x03;
    packet[14] = 0x00;
    if (on(5)) packet[14] |= FLAG_V6X6_LED;
    if (on(6)) packet[14] |= FLAG_V6X6_FLIP;
    if (on(7)) packet[14] |= FLAG_V6X6_CAMERA;
    if (on(8)) packet[14] |= FLAG_V6X6_VIDEO;
    int n = num_channels();
    if (n > 8 && on(9)) {
        packet[13] |= FLAG_V6X6_HLESS1;
        packet[14] |= FLAG_V6X6_HLESS2;
    }
    if (n > 9 && on(10)) packet[14] |= FLAG_V6X6_RTH;
    if (n > 10 && on(11)) packet[14] |= FLAG_V6X6_XCAL;
    if (n > 11 && on(12)) packet[14] |= FLAG_V6X6_YCAL;
    for (int i = 0; i < 6; i++) packet[15 + i] = tail[i];
}

void add_v912() {
    seq_counter = seq_counter >= 9 ? 0 : (u8)(seq_counter + 1);
    packet[12] |= 0x20;
    packet[13] = 0x00;
    packet[14] = 0x00;
    if (on(5)) packet[14] |= FLAG_V912_BTMBTN;
    if (on(6)) packet[14] |= FLAG_V912_TOPBTN;
    packet[15] = 0x27;
    packet[16] = 0x03;
    packet[17] = V912_X17_SEQ[seq_counter];
    packet[18] = seq_counter == 0 ? 0x02 : 0x00;
    packet[19] = 0x00;
    packet[20] = 0x00;
}

void build_packet(bool bind) {
    int ext = wltoys();
    packet[0] = bind ? 0xAA : 0x55;
    packet[1] = (u8)(id & 0xFF);
    packet[2] = (u8)((id >> 8) & 0xFF);
    packet[3] = (u8)((id >> 16) & 0xFF);
    packet[4] = (u8)((id >> 24) & 0xFF);
    // The channel count is compared as the receivers expect: the slot at the
    // count itself still carries its channel.
    int n = Model.num_channels;
    for (int i = 0; i < 8; i++) {
        s32 value = 0;
        if (i <= n) {
            value = FLYSKY_ChannelPulse(Channels[i]);
            if (ext == WLTOYS_CX20 && i == 1) value = 3000 - value;
            if (value < 0) value = 0;
            if (value > 0xFFFF) value = 0xFFFF;
        }
        put16(packet + 5 + 2 * i, (u32)value);
    }
    switch (ext) {
        case WLTOYS_V9X9:
            add_v9x9();
            break;
        case WLTOYS_V6X6:
            add_v6x6();
            break;
        case WLTOYS_V912:
            add_v912();
            break;
        case WLTOYS_CX20:
            packet[19] = 0x00;
            packet[20] = (u8)((hopping_frequency_no << 4) | 0x0A);
            break;
        default:
            break;
    }
}

u16 flysky_cb() {
    if (counter) {
        build_packet(true);
        A7105_WriteData(packet, PKT_LEN, 1);
        counter--;
        if (counter == 0) PROTOCOL_SetBindState(0);
    } else {
        build_packet(false);
        A7105_WriteData(packet, PKT_LEN, hopping_frequency[hopping_frequency_no & 0x0F]);
        if (Model.tx_power != tx_power) {
            tx_power = Model.tx_power;
            A7105_SetPower(tx_power);
        }
    }
    hopping_frequency_no++;
    return packet_period;
}

u32 derive_id() {
    u32 v = Model.fixed_id;
    if (!v) v = (Crc(&Model, sizeof(Model)) + Crc(&Transmitter, sizeof(Transmitter))) % 999999u;
    if ((v & 0xF0) >= 0xA0) v -= 0x70;
    return v;
}

void derive_hops(bool cx20) {
    const u8 *row = tx_channels[(id >> 1) & 7];
    u8 chanoffset = (u8)((id >> 4) & 0x0F);
    for (int i = 0; i < HOPS; i++) {
        u8 byte = row[i / 4];
        u8 digit = (i & 2) ? (byte & 0x0F) : (byte >> 4);
        int temp = digit * 10 + ((i & 1) ? 80 : 0);
        if (cx20) {
            if (temp == 10) temp = 65;
            if (temp == 160) temp = chanoffset <= 3 ? 55 : chanoffset > 8 ? 41 : 45;
        }
        u8 ch = (u8)(temp - chanoffset);
        hopping_frequency[(id & 1) ? HOPS - 1 - i : i] = ch;
    }
}

void flysky_start(bool bind) {
    CLOCK_StopTimer();
    bool cx20 = wltoys() == WLTOYS_CX20;
    packet_period = cx20 ? PERIOD_CX20 : PERIOD;
    u8 regs[sizeof(FLYSKY_A7105_REGS)];
    for (unsigned i = 0; i < sizeof(regs); i++) regs[i] = FLYSKY_A7105_REGS[i];
    if (cx20) {
        regs[A7105_0E_DATA_RATE] = 0x01;
        regs[A7105_1F_CODE_I] = 0x1F;
        regs[A7105_20_CODE_II] = 0x1E;
    }
    const FlyskyChipSetup setup = {regs, (u8)sizeof(regs), 0x08, 0};
    if (!FLYSKY_StartChip(&setup)) return;
    id = derive_id();
    derive_hops(cx20);
    tx_power = Model.tx_power;
    A7105_SetPower(tx_power);
    hopping_frequency_no = 0;
    if (bind || Model.fixed_id == 0) {
        counter = BIND_PACKETS;
        PROTOCOL_SetBindState((u32)packet_period * BIND_DIALOG_PACKETS / 1000);
    } else {
        counter = 0;
    }
    CLOCK_StartTimer(FIRST_DELAY, flysky_cb);
}

bool wait_calc() {
    CLOCK_ResetWatchdog();
    return A7105_WaitCalc();
}

void standby(const FlyskyChipSetup *s) {
    A7105_Strobe(A7105_STANDBY);
    if (s->tx_en_twice) A7105_SetTxRxMode(TX_EN);
}

bool calibrate(const FlyskyChipSetup *s) {
    A7105_WriteID(FLYSKY_RADIO_ID);
    A7105_WriteRegFile(s->regs, s->count);
    standby(s);
    // IF filter bank
    A7105_WriteReg(A7105_02_CALC, 0x01);
    A7105_ReadReg(A7105_02_CALC);
    if (!wait_calc() || (A7105_ReadReg(A7105_22_IF_CALIB_I) & A7105_MASK_FBCF)) return false;
    // VCO current, then the VCO bank at both ends of the band
    A7105_WriteReg(A7105_24_VCO_CURCAL, 0x13);
    A7105_WriteReg(A7105_26_VCO_SBCAL_II, 0x3B);
    static const u8 pll[2] = {0x00, 0xA0};
    for (u8 p : pll) {
        A7105_WriteReg(A7105_0F_PLL_I, p);
        A7105_WriteReg(A7105_02_CALC, 0x02);
        if (!wait_calc() || (A7105_ReadReg(A7105_25_VCO_SBCAL_I) & A7105_MASK_VBCF)) return false;
    }
    A7105_WriteReg(A7105_25_VCO_SBCAL_I, s->vco_sbcal);
    A7105_SetTxRxMode(TX_EN);
    A7105_SetPower(Model.tx_power);
    standby(s);
    return true;
}
}  // namespace

namespace {
const FlyskyChipSetup *starting;  // the set-up FLYSKY_StartChip is calibrating
bool calibrate_starting() {
    return calibrate(starting);
}
}  // namespace

int FLYSKY_StartChip(const struct FlyskyChipSetup *setup) {
    starting = setup;
    return A7105_StartChip(calibrate_starting) ? 1 : 0;
}

namespace {
void flysky_start_cmd(int bind) {
    flysky_start(bind != 0);
}

void repair_wltoys() {
    wltoys();
}

u32 flysky_id() {
    return id;
}
}  // namespace

constexpr ProtoModule module = {.start = flysky_start_cmd,
                                .chip_reset = A7105_Reset,
                                .num_channels = 12,
                                .default_channels = 8,
                                .opts = flysky_opts,
                                .repair = repair_wltoys,
                                .autobind = MODULE_AutobindWithoutFixedId,
                                .current_id = flysky_id};

uintptr_t FLYSKY_Cmds(enum ProtoCmds cmd) {
    return MODULE_Cmds(module, cmd);
}
