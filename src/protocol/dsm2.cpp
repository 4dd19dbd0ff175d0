// DSM2 and DSMX: 6 to 12 channels, seven per 16-byte packet, each packet sent
// twice on two channels with alternating CRC seeds in a 22 ms frame (11 ms per
// packet pair above seven channels). DSM2 keeps two quiet channels found by a
// scan; DSMX hops over 23 channels derived from the radio id. With telemetry
// on, the module listens after each frame for the receiver's reports.
//
// Radio id m0..m5 (`radio_id` below): fixed for every model; the CRC seed,
// the PN code columns and the DSMX hop sequence all derive from it.
//
// Bind packet (16 bytes, channel 13, sent once):
//   0, 1    CRC seed, high byte then low byte
//   2       NOT m2
//   3       (NOT m3) + model number (always 0)
//   4..7    copy of bytes 0..3
//   8, 9    S1 = 0x170 + bytes 0..7 (16 bits), high byte first
//   10      0x01
//   11      number of channels
//   12      DSMX: 0xA2 (up to 7 channels, no telemetry) or 0xB2;
//           DSM2: 0x01 (up to 7 channels) or 0x02
//   13      0x00
//   14, 15  S1 + bytes 8..13, high byte first
//
// Data packet (16 bytes):
//   0       DSMX: m2, DSM2: NOT m2
//   1       DSMX: m3, DSM2: NOT m3 (plus the model number)
//   2..15   seven 16-bit slots, high byte first: channel number shifted
//           left by 11 (DSMX) or 10 (DSM2) bits, OR the value 0..2047 /
//           0..1023 (centre 1024 / 512, +-100 % = +-682 / +-341); bit 15
//           marks the first slot of packet B; unused slots are 0xFFFF.
//
// Telemetry frames (16 bytes): byte 0 the frame type, byte 1 unused, then
// seven 16-bit words, little-endian for types 0x15 to 0x18 and 0x34,
// big-endian otherwise.
#include "protocol/dsm2.h"

#include <cstring>

#include "protocol/options.h"
#include "protocol/spi/cyrf6936.h"
#include "protocol/module_entry.h"
#include "target.h"
#include "telemetry.h"

namespace {
enum Dsm2State : u16 {
    DSM2_BIND = 0,
    DSM2_BIND_CHECK = 1,
    DSM2_CHANSEL = 2,
    DSM2_CH1_WRITE_A = 3,
    DSM2_CH1_CHECK_A = 4,
    DSM2_CH2_WRITE_A = 5,
    DSM2_CH2_CHECK_A = 6,
    DSM2_CH2_READ_A = 7,
    DSM2_CH1_WRITE_B = 8,
    DSM2_CH1_CHECK_B = 9,
    DSM2_CH2_WRITE_B = 10,
    DSM2_CH2_CHECK_B = 11,
    DSM2_CH2_READ_B = 12,
};

enum { OPT_TELEMETRY = 0, OPT_ORANGERX = 1, OPT_HIGHSPEED = 2, OPT_FLOG_FILTER = 3, NUM_OPTS = 4 };
enum { PKT_LEN = 16, DSMX_CHANNELS = 23, DSM2_SCAN = 10, BIND_CHANNEL = 13, BIND_MS = 2000 };
enum { MIN_CHANNELS = 6, MAX_CHANNELS = 12, UNUSED = 255 };

// Stands in for the chip's manufacturing id; every model uses the same one.
// Its first three bytes put the data code in column 7, where the OrangeRx
// variant differs.
constexpr u8 radio_id[6] = {0x3A, 0x71, 0xC3, 0x29, 0x8E, 0x55};

constexpr u8 init_vals[][2] = {
    {CYRF_03_TX_CFG, 0x3F},         {CYRF_06_RX_CFG, 0x4A},        {CYRF_12_DATA64_THOLD, 0x0A},
    {CYRF_1B_TX_OFFSET_LSB, 0x55},  {CYRF_1C_TX_OFFSET_MSB, 0x05}, {CYRF_32_AUTO_CAL_TIME, 0x3C},
    {CYRF_35_AUTOCAL_OFFSET, 0x14}, {CYRF_01_TX_LENGTH, 0x10},     {CYRF_28_CLK_EN, 0x02},
};
constexpr u8 bind_vals[][2] = {
    {CYRF_03_TX_CFG, 0x3F},      {CYRF_10_FRAMING_CFG, 0x4A}, {CYRF_1E_RX_OVERRIDE, 0x14},
    {CYRF_1F_TX_OVERRIDE, 0x04}, {CYRF_14_EOP_CTRL, 0x02},
};
constexpr u8 transfer_vals[][2] = {
    {CYRF_03_TX_CFG, 0x2F},
    {CYRF_10_FRAMING_CFG, 0xEA},
    {CYRF_1E_RX_OVERRIDE, 0x00},
    {CYRF_1F_TX_OVERRIDE, 0x00},
};
constexpr u32 PREAMBLE = 0x333304;

constexpr u8 orangerx_code[8] = {0x88, 0xE1, 0xD6, 0x31, 0x26, 0x5F, 0xBD, 0x40};

// The receivers' PN code table: 5 rows of 9 codes of 8 bytes. A data code is
// 16 consecutive bytes, so it may run from one code into the next.
constexpr u8 pncodes[5][9][8] = {
    {{0x03, 0xBC, 0x6E, 0x8A, 0xEF, 0xBD, 0xFE, 0xF8},
     {0x88, 0x17, 0x13, 0x3B, 0x2D, 0xBF, 0x06, 0xD6},
     {0xF1, 0x94, 0x30, 0x21, 0xA1, 0x1C, 0x88, 0xA9},
     {0xD0, 0xD2, 0x8E, 0xBC, 0x82, 0x2F, 0xE3, 0xB4},
     {0x8C, 0xFA, 0x47, 0x9B, 0x83, 0xA5, 0x66, 0xD0},
     {0x07, 0xBD, 0x9F, 0x26, 0xC8, 0x31, 0x0F, 0xB8},
     {0xEF, 0x03, 0x95, 0x89, 0xB4, 0x71, 0x61, 0x9D},
     {0x40, 0xBA, 0x97, 0xD5, 0x86, 0x4F, 0xCC, 0xD1},
     {0xD7, 0xA1, 0x54, 0xB1, 0x5E, 0x89, 0xAE, 0x86}},
    {{0x83, 0xF7, 0xA8, 0x2D, 0x7A, 0x44, 0x64, 0xD3},
     {0x3F, 0x2C, 0x4E, 0xAA, 0x71, 0x48, 0x7A, 0xC9},
     {0x17, 0xFF, 0x9E, 0x21, 0x36, 0x90, 0xC7, 0x82},
     {0xBC, 0x5D, 0x9A, 0x5B, 0xEE, 0x7F, 0x42, 0xEB},
     {0x24, 0xF5, 0xDD, 0xF8, 0x7A, 0x77, 0x74, 0xE7},
     {0x3D, 0x70, 0x7C, 0x94, 0xDC, 0x84, 0xAD, 0x95},
     {0x1E, 0x6A, 0xF0, 0x37, 0x52, 0x7B, 0x11, 0xD4},
     {0x62, 0xF5, 0x2B, 0xAA, 0xFC, 0x33, 0xBF, 0xAF},
     {0x40, 0x56, 0x32, 0xD9, 0x0F, 0xD9, 0x5D, 0x97}},
    {{0x40, 0x56, 0x32, 0xD9, 0x0F, 0xD9, 0x5D, 0x97},
     {0x8E, 0x4A, 0xD0, 0xA9, 0xA7, 0xFF, 0x20, 0xCA},
     {0x4C, 0x97, 0x9D, 0xBF, 0xB8, 0x3D, 0xB5, 0xBE},
     {0x0C, 0x5D, 0x24, 0x30, 0x9F, 0xCA, 0x6D, 0xBD},
     {0x50, 0x14, 0x33, 0xDE, 0xF1, 0x78, 0x95, 0xAD},
     {0x0C, 0x3C, 0xFA, 0xF9, 0xF0, 0xF2, 0x10, 0xC9},
     {0xF4, 0xDA, 0x06, 0xDB, 0xBF, 0x4E, 0x6F, 0xB3},
     {0x9E, 0x08, 0xD1, 0xAE, 0x59, 0x5E, 0xE8, 0xF0},
     {0xC0, 0x90, 0x8F, 0xBB, 0x7C, 0x8E, 0x2B, 0x8E}},
    {{0xC0, 0x90, 0x8F, 0xBB, 0x7C, 0x8E, 0x2B, 0x8E},
     {0x80, 0x69, 0x26, 0x80, 0x08, 0xF8, 0x49, 0xE7},
     {0x7D, 0x2D, 0x49, 0x54, 0xD0, 0x80, 0x40, 0xC1},
     {0xB6, 0xF2, 0xE6, 0x1B, 0x80, 0x5A, 0x36, 0xB4},
     {0x42, 0xAE, 0x9C, 0x1C, 0xDA, 0x67, 0x05, 0xF6},
     {0x9B, 0x75, 0xF7, 0xE0, 0x14, 0x8D, 0xB5, 0x80},
     {0xBF, 0x54, 0x98, 0xB9, 0xB7, 0x30, 0x5A, 0x88},
     {0x35, 0xD1, 0xFC, 0x97, 0x23, 0xD4, 0xC9, 0x88},
     {0xE1, 0xD6, 0x31, 0x26, 0x5F, 0xBD, 0x40, 0x93}},
    {{0xE1, 0xD6, 0x31, 0x26, 0x5F, 0xBD, 0x40, 0x93},
     {0xDC, 0x68, 0x08, 0x99, 0x97, 0xAE, 0xAF, 0x8C},
     {0xC3, 0x0E, 0x01, 0x16, 0x0E, 0x32, 0x06, 0xBA},
     {0xE0, 0x83, 0x01, 0xFA, 0xAB, 0x3E, 0x8F, 0xAC},
     {0x5C, 0xD5, 0x9C, 0xB8, 0x46, 0x9C, 0x7D, 0x84},
     {0xF1, 0xC6, 0xFE, 0x5C, 0x9D, 0xA5, 0x4F, 0xB7},
     {0x58, 0xB5, 0xB3, 0xDD, 0x0E, 0x28, 0xF1, 0xB0},
     {0x5F, 0x30, 0x3B, 0x56, 0x96, 0x45, 0xF4, 0xA1},
     {0x03, 0xBC, 0x6E, 0x8A, 0xEF, 0xBD, 0xFE, 0xF8}},
};

// Output channel per slot; packet A first, packet B second.
constexpr u8 ch_map7[7] = {1, 5, 2, 3, 0, 4, 6};
constexpr u8 ch_map12[2][7] = {{1, 5, 2, 4, 6, 10, UNUSED}, {0, 7, 3, 8, 9, 11, UNUSED}};
constexpr u8 ch_map14[2][7] = {{1, 5, 2, 3, 4, 6, 8}, {1, 5, 2, 3, 0, 7, 9}};

Dsm2State state;
u8 packet[PKT_LEN];
u8 channels[DSMX_CHANNELS];
u8 chidx;
u16 crc;
u8 crcidx;
u8 sop_col, data_col;
u8 binding;
u8 num_channels;
u8 model;
u8 is_dsmx;
u8 highspeed;
u8 gps_alt_high;  // from the last GPS status frame, for the next position frame

bool opt_on(int opt) {
    return Model.proto_opts[opt] == 1;
}

bool telemetry_on() {
    return opt_on(OPT_TELEMETRY);
}

// Every option is an Off/On (No/Yes) list; anything else stored reads as the first value.
void repair_options() {
    for (int i = 0; i < NUM_OPTS; i++)
        if (Model.proto_opts[i] < 0 || Model.proto_opts[i] > 1) Model.proto_opts[i] = 0;
}

void cyrf_config() {
    CYRF_WriteRegs(init_vals, ARRAY_COUNT(init_vals));
    CYRF_WritePreamble(PREAMBLE);
}

void cyrf_transfer_config() {
    CYRF_WriteRegs(transfer_vals, ARRAY_COUNT(transfer_vals));
}

u8 clamp_channels(u8 n) {
    return n < MIN_CHANNELS ? (u8)MIN_CHANNELS : n > MAX_CHANNELS ? (u8)MAX_CHANNELS : n;
}

void dsm2_pick_channels() {
    u8 found[DSM2_SCAN];
    CYRF_FindBestChannels(found, DSM2_SCAN, 5, 3, 75);
    channels[0] = found[rand32() % DSM2_SCAN];
    // A degenerate scan could offer one channel only: the draws are bounded
    // and then the list is walked for any other channel.
    for (int tries = 0; tries < 64; tries++) {
        channels[1] = found[rand32() % DSM2_SCAN];
        if (channels[1] != channels[0]) return;
    }
    for (u8 c : found)
        if (c != channels[0]) {
            channels[1] = c;
            return;
        }
}

void build_bind_packet() {
    const u8 *m = radio_id;
    packet[0] = (u8)(crc >> 8);
    packet[1] = (u8)crc;
    packet[2] = (u8)~m[2];
    packet[3] = (u8)(~m[3] + model);
    memcpy(packet + 4, packet, 4);
    u16 sum = 0x170;
    for (int i = 0; i < 8; i++) sum = (u16)(sum + packet[i]);
    packet[8] = (u8)(sum >> 8);
    packet[9] = (u8)sum;
    packet[10] = 0x01;
    packet[11] = num_channels;
    if (is_dsmx)
        packet[12] = (num_channels <= 7 && !telemetry_on()) ? 0xA2 : 0xB2;
    else
        packet[12] = num_channels <= 7 ? 0x01 : 0x02;
    packet[13] = 0x00;
    for (int i = 8; i < 14; i++) sum = (u16)(sum + packet[i]);
    packet[14] = (u8)(sum >> 8);
    packet[15] = (u8)sum;
}

const u8 *slot_map(int upper) {
    if (num_channels <= 7) return ch_map7;
    if (highspeed && num_channels <= 10) return ch_map14[upper];
    return ch_map12[upper];
}

u16 slot_value(u8 c, int bits) {
    const s32 full = 1 << bits;
    const s32 h = full * 100 / 150 / 2;
    s32 value;
    if (binding && (Model.limits[c].flags & CH_FAILSAFE_EN))
        value = full / 2 + Model.limits[c].failsafe * h / 100;
    else
        value = full / 2 + Channels[c] * h / CHAN_MAX_VALUE;
    if (value < 0) value = 0;
    if (value > full - 1) value = full - 1;
    return (u16)((c << bits) | value);
}

void build_data_packet(int upper) {
    if (binding && PROTOCOL_SticksMoved(0)) {
        PROTOCOL_SetBindState(0);
        binding = 0;
    }
    const u8 *m = radio_id;
    packet[0] = is_dsmx ? m[2] : (u8)~m[2];
    packet[1] = (u8)((is_dsmx ? m[3] : (u8)~m[3]) + model);
    const int bits = is_dsmx ? 11 : 10;
    const u8 *map = slot_map(upper);
    for (int i = 0; i < 7; i++) {
        u8 c = map[i];
        u16 v = 0xFFFF;
        if (c != UNUSED && (num_channels <= 7 || c < num_channels)) v = slot_value(c, bits);
        if (upper && i == 0) v |= 0x8000;
        packet[2 + 2 * i] = (u8)(v >> 8);
        packet[3 + 2 * i] = (u8)v;
    }
}

// Tunes to the next channel of the hop with its codes and seed.
void set_sop_data_crc() {
    u8 ch = channels[chidx];
    u8 row = (u8)(is_dsmx ? (ch - 2) % 5 : ch % 5);
    CYRF_ConfigRFChannel(ch);
    CYRF_ConfigCRCSeed(crcidx ? (u16)~crc : crc);
    CYRF_ConfigSOPCode(pncodes[row][sop_col]);
    CYRF_ConfigDataCode(pncodes[row][data_col], 8);
    if (row == 3 && data_col == 7 && opt_on(OPT_ORANGERX))
        CYRF_ConfigDataCode(orangerx_code, 8);
    else
        CYRF_ConfigDataCode(pncodes[row][data_col + 1], 8);
    chidx = is_dsmx ? (u8)((chidx + 1) % DSMX_CHANNELS) : (u8)(chidx ? 0 : 1);
    crcidx = crcidx ? 0 : 1;
}

// Polls for transmit complete; returns the last status read.
u8 wait_tx_done(int tries) {
    u8 reg = 0;
    for (int i = 0; i < tries; i++) {
        reg = CYRF_ReadRegister(CYRF_04_TX_IRQ_STATUS);
        if (reg & 0x02) break;
    }
    return reg;
}

void receive_frame() {
    u8 reg = CYRF_ReadRegister(CYRF_07_RX_IRQ_STATUS);
    if ((reg & 0x03) == 0x02) reg |= CYRF_ReadRegister(CYRF_07_RX_IRQ_STATUS);
    if ((reg & 0x07) != 0x02) return;
    CYRF_WriteRegister(CYRF_07_RX_IRQ_STATUS, 0x80);
    u8 len = CYRF_ReadRegister(CYRF_09_RX_COUNT);
    if (len == 0 || len > PKT_LEN) return;  // not a receiver frame: leave it unread
    CYRF_ReadDataPacketLen(packet, len);
    DSM2_ParseTelemetry(packet, len);
}

u16 check_first(Dsm2State next) {
    u8 reg = wait_tx_done(20);
    if (telemetry_on() && (((reg & 0x22) == 0x20) || (CYRF_ReadRegister(CYRF_02_TX_CTRL) & 0x80))) {
        // The transmitter hangs now and then; start it over, this pair is lost.
        CYRF_Reset();
        cyrf_config();
        cyrf_transfer_config();
        CYRF_SetTxRxMode(TX_EN);
    }
    set_sop_data_crc();
    state = next;
    return 2460;
}

u16 check_second(int upper) {
    wait_tx_done(21);
    if (!upper) CYRF_WriteRegister(CYRF_03_TX_CFG, (u8)(Model.tx_power | 0x28));
    if (telemetry_on()) {
        CYRF_SetTxRxMode(RX_EN);
        CYRF_WriteRegister(CYRF_05_RX_CTRL, 0x80);
        state = upper ? DSM2_CH2_READ_B : DSM2_CH2_READ_A;
        return 4840;
    }
    set_sop_data_crc();
    if (upper) {
        state = DSM2_CH1_WRITE_A;
        return 5440;
    }
    if (num_channels <= 7) {
        state = DSM2_CH1_WRITE_A;
        return 16440;
    }
    state = DSM2_CH1_WRITE_B;
    return 5440;
}

u16 read_window(int upper) {
    receive_frame();
    if (!upper && num_channels <= 7) {
        // A one-packet frame leaves time for a second listen.
        state = DSM2_CH2_READ_B;
        CYRF_WriteRegister(CYRF_0F_XACT_CFG, (u8)(CYRF_ReadRegister(CYRF_0F_XACT_CFG) | 0x20));
        for (int i = 0; i < 21; i++)
            if (!(CYRF_ReadRegister(CYRF_0F_XACT_CFG) & 0x20)) break;
        CYRF_WriteRegister(CYRF_05_RX_CTRL, 0x80);
        return 11000;
    }
    state = upper ? DSM2_CH1_WRITE_A : DSM2_CH1_WRITE_B;
    CYRF_SetTxRxMode(TX_EN);
    set_sop_data_crc();
    return 600;
}

u16 dsm2_cb() {
    switch (state) {
        case DSM2_BIND:
            CYRF_WriteDataPacket(packet);
            state = DSM2_BIND_CHECK;
            return 8500;
        case DSM2_BIND_CHECK:
            CYRF_ReadRegister(CYRF_04_TX_IRQ_STATUS);
            state = DSM2_CHANSEL;
            return 1500;
        case DSM2_CHANSEL:
            cyrf_transfer_config();
            CYRF_SetTxRxMode(TX_EN);
            chidx = 0;
            crcidx = 0;
            set_sop_data_crc();
            state = DSM2_CH1_WRITE_A;
            return 10000;
        case DSM2_CH1_WRITE_A:
        case DSM2_CH1_WRITE_B:
            build_data_packet(state == DSM2_CH1_WRITE_B);
            [[fallthrough]];
        case DSM2_CH2_WRITE_A:
        case DSM2_CH2_WRITE_B:
            CYRF_WriteDataPacket(packet);
            state = (Dsm2State)(state + 1);
            return 1550;
        case DSM2_CH1_CHECK_A:
            return check_first(DSM2_CH2_WRITE_A);
        case DSM2_CH1_CHECK_B:
            return check_first(DSM2_CH2_WRITE_B);
        case DSM2_CH2_CHECK_A:
            return check_second(0);
        case DSM2_CH2_CHECK_B:
            return check_second(1);
        case DSM2_CH2_READ_A:
            return read_window(0);
        case DSM2_CH2_READ_B:
            return read_window(1);
    }
    return 0;
}

void bind_setup() {
    CYRF_WriteRegs(bind_vals, ARRAY_COUNT(bind_vals));
    CYRF_ConfigRFChannel(BIND_CHANNEL);
    CYRF_ConfigDataCode(pncodes[0][8], 8);
    CYRF_ConfigDataCode(pncodes[0][8], 8);
    build_bind_packet();
}

void dsm2_initialize(int bind) {
    CLOCK_StopTimer();
    repair_options();
    CYRF_Reset();
    cyrf_config();
    is_dsmx = Model.protocol == PROTOCOL_DSMX;
    const u8 *m = radio_id;
    if (is_dsmx)
        DSM2_DsmxChannels(m, channels);
    else
        dsm2_pick_channels();
    crc = (u16) ~((m[0] << 8) + m[1]);
    crcidx = 0;
    chidx = 0;
    sop_col = (u8)((m[0] + m[1] + m[2] + 2) & 7);
    data_col = (u8)(7 - sop_col);
    model = 0;
    num_channels = clamp_channels(Model.num_channels);
    highspeed = opt_on(OPT_HIGHSPEED);
    gps_alt_high = 0;
    if (bind) {
        state = DSM2_BIND;
        PROTOCOL_SetBindState(BIND_MS);
        bind_setup();
        binding = 1;
    } else {
        state = DSM2_CHANSEL;
        binding = 0;
    }
    CYRF_SetTxRxMode(TX_EN);
    CLOCK_StartTimer(10000, dsm2_cb);
}

// ---- telemetry

// Hexadecimal digits read as decimal ones: 0x1234 is 1234.
u32 bcd(u32 v) {
    u32 out = 0, weight = 1;
    while (v) {
        out += (v & 0x0F) * weight;
        weight *= 10;
        v >>= 4;
    }
    return out;
}

// Degrees (last byte) and minutes with four decimals (first three bytes), in
// thousandths of an arc second.
s32 coordinate(const u8 *p) {
    u32 minutes = bcd((u32)p[0] | ((u32)p[1] << 8) | ((u32)p[2] << 16));
    return (s32)(bcd(p[3]) * 3600000u + minutes * 6u);
}

enum {
    DSM_CURRENT = 0x03,
    DSM_POWERBOX = 0x0A,
    DSM_AIRSPEED = 0x11,
    DSM_ALTITUDE = 0x12,
    DSM_GFORCE = 0x14,
    DSM_JETCAT = 0x15,
    DSM_GPS_POS = 0x16,
    DSM_GPS_STAT = 0x17,
    DSM_RXPCAP = 0x18,
    DSM_ESC = 0x20,
    DSM_FPCAP = 0x34,
    DSM_VARIO = 0x40,
    DSM_RPM = 0x7E,
    DSM_FLOG = 0x7F,
    DSM_RPM_ALT = 0xFE,
    DSM_FLOG_ALT = 0xFF,
};

// Frame types whose words map one to one onto consecutive values.
struct DirectMap {
    u8 type;
    u8 first;
    u8 count;
};
constexpr DirectMap direct[] = {
    {DSM_FLOG, TELEM_DSM_FLOG_FADESA, 7},     {DSM_FLOG_ALT, TELEM_DSM_FLOG_FADESA, 7},
    {DSM_CURRENT, TELEM_DSM_AMPS1, 1},        {DSM_AIRSPEED, TELEM_DSM_AIRSPEED, 1},
    {DSM_ALTITUDE, TELEM_DSM_ALTITUDE, 2},    {DSM_GFORCE, TELEM_DSM_GFORCE_X, 7},
    {DSM_RXPCAP, TELEM_DSM_RXPCAP_AMPS, 3},   {DSM_FPCAP, TELEM_DSM_FPCAP_AMPS, 3},
    {DSM_VARIO, TELEM_DSM_VARIO_ALTITUDE, 7},
};
static_assert(TELEM_DSM_VARIO_ALTITUDE + 6 == TELEM_DSM_VARIO_CLIMBRATE6);

void set(int idx, s32 v) {
    Telemetry.value[idx] = v;
    TELEMETRY_SetUpdated(idx);
}

// A flight log that looks like a glitch (too many holds, or counters jumping
// far ahead) is not taken when the filter is on.
bool flog_plausible(const u16 *w) {
    if (!opt_on(OPT_FLOG_FILTER)) return true;
    const s32 *v = Telemetry.value;
    if (w[6] > 15) return false;
    if (w[6] > v[TELEM_DSM_FLOG_HOLDS]) return true;
    for (int i = 1; i <= 4; i++)
        if (w[i] != 0xFFFF && w[i] - v[TELEM_DSM_FLOG_FADESA + i - 1] > 510) return false;
    return w[5] - v[TELEM_DSM_FLOG_FRAMELOSS] <= 510;
}

void parse_fields(const u8 *p, const u16 *w) {
    switch (p[0]) {
        case DSM_POWERBOX:
            for (int i = 0; i < 4; i++) set(TELEM_DSM_PBOX_VOLT1 + i, w[1 + i]);
            for (int i = 0; i < 4; i++) set(TELEM_DSM_PBOX_ALARMV1 + i, p[15] & (1 << i));
            break;
        case DSM_JETCAT:
            set(TELEM_DSM_JETCAT_STATUS, p[2]);
            set(TELEM_DSM_JETCAT_THROTTLE, (s32)bcd(p[3]));
            set(TELEM_DSM_JETCAT_PACKVOLT, (s32)bcd(w[2]));
            set(TELEM_DSM_JETCAT_PUMPVOLT, (s32)bcd(w[3]));
            set(TELEM_DSM_JETCAT_RPM, (s32)bcd(w[4] & 0x0FFF));
            set(TELEM_DSM_JETCAT_TEMPEGT, (s32)bcd(w[6]));
            set(TELEM_DSM_JETCAT_OFFCOND, p[15]);
            break;
        case DSM_ESC:
            set(TELEM_DSM_ESC_RPM, w[1] * 10);
            set(TELEM_DSM_ESC_VOLT1, w[2]);
            set(TELEM_DSM_ESC_TEMP1, w[3]);
            set(TELEM_DSM_ESC_AMPS1, w[4]);
            set(TELEM_DSM_ESC_TEMP2, w[5]);
            set(TELEM_DSM_ESC_AMPS2, p[12]);
            set(TELEM_DSM_ESC_VOLT2, p[13] * 5);
            set(TELEM_DSM_ESC_THROTTLE, p[14] * 5);
            set(TELEM_DSM_ESC_OUTPUT, p[15] * 5);
            break;
        case DSM_RPM:
        case DSM_RPM_ALT:
            set(TELEM_DSM_FLOG_RPM1, (w[1] == 0xFFFF || w[1] < 200) ? 0 : 60000000 / w[1]);
            set(TELEM_DSM_FLOG_VOLT2, w[2]);
            set(TELEM_DSM_FLOG_TEMP1, w[3] == 0x7FFF ? 0 : (5 * (s32)w[3] - 160) / 9);
            break;
        case DSM_GPS_POS: {
            s32 alt = (s32)bcd(((u32)gps_alt_high << 24) | ((u32)w[1] << 8));
            Telemetry.gps.altitude = (p[15] & 0x80) ? -alt : alt;
            s32 lat = coordinate(p + 4);
            Telemetry.gps.latitude = (p[15] & 0x01) ? lat : -lat;
            s32 lon = coordinate(p + 8);
            if (p[15] & 0x04) lon += 360000000;
            Telemetry.gps.longitude = (p[15] & 0x02) ? lon : -lon;
            Telemetry.gps.heading = (u16)bcd(w[6]);
            TELEMETRY_SetUpdated(TELEM_GPS_ALT);
            TELEMETRY_SetUpdated(TELEM_GPS_LAT);
            TELEMETRY_SetUpdated(TELEM_GPS_LONG);
            TELEMETRY_SetUpdated(TELEM_GPS_HEADING);
            break;
        }
        case DSM_GPS_STAT: {
            Telemetry.gps.velocity = (bcd(w[1]) * 5556 / 4) / 27;
            // Fields are masked to their widths so a garbled frame cannot
            // spill into its neighbours.
            u32 hour = bcd(p[7]) & 0x1F, minute = bcd(p[6]) & 0x3F, second = bcd(p[5]) & 0x3F;
            Telemetry.gps.time = (hour << 12) | (minute << 6) | second;
            Telemetry.gps.satcount = (u8)bcd(p[8]);
            gps_alt_high = p[9];
            TELEMETRY_SetUpdated(TELEM_GPS_SPEED);
            TELEMETRY_SetUpdated(TELEM_GPS_TIME);
            TELEMETRY_SetUpdated(TELEM_GPS_SATCOUNT);
            break;
        }
        default:
            break;  // frames we do not show
    }
}
}  // namespace

void DSM2_DsmxChannels(const u8 id_bytes[4], u8 out[23]) {
    const u32 id =
        ~(((u32)id_bytes[0] << 24) | ((u32)id_bytes[1] << 16) | ((u32)id_bytes[2] << 8) | id_bytes[3]);
    u32 t = id;
    int count = 0, band[3] = {0, 0, 0};
    static constexpr int band_max[3] = {8, 7, 8};
    while (count < DSMX_CHANNELS) {
        t = t * 0x0019660Du + 0x3C6EF35Fu;
        u8 ch = (u8)(((t >> 8) % 73) + 3);
        if ((ch & 1) == (id & 1)) continue;
        bool used = false;
        for (int i = 0; i < count; i++) used |= out[i] == ch;
        if (used) continue;
        int b = ch < 28 ? 0 : ch < 52 ? 1 : 2;
        if (band[b] >= band_max[b]) continue;
        band[b]++;
        out[count++] = ch;
    }
}

void DSM2_ParseTelemetry(const u8 *pkt, unsigned len) {
    if (len == 0 || len > PKT_LEN) return;
    u8 p[PKT_LEN];
    memset(p, 0xFF, sizeof(p));
    memcpy(p, pkt, len);
    const bool little = (p[0] >= DSM_JETCAT && p[0] <= DSM_RXPCAP) || p[0] == DSM_FPCAP;
    u16 w[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    for (int k = 1; k <= 7; k++) {
        u8 a = p[2 * k], b = p[2 * k + 1];
        w[k] = little ? (u16)(a | (b << 8)) : (u16)((a << 8) | b);
    }
    for (const auto &d : direct) {
        if (d.type != p[0]) continue;
        if ((p[0] == DSM_FLOG || p[0] == DSM_FLOG_ALT) && !flog_plausible(w)) return;
        for (int i = 0; i < d.count; i++) {
            Telemetry.value[d.first + i] = w[1 + i];
            if (w[1 + i] != 0xFFFF) TELEMETRY_SetUpdated(d.first + i);
        }
        return;
    }
    parse_fields(p, w);
}

namespace {
void dsm2_start(int bind) {
    dsm2_initialize(bind);
}
}  // namespace

constexpr ProtoModule module = {.start = dsm2_start,
                                .chip_reset = CYRF_Reset,
                                .num_channels = MAX_CHANNELS,
                                .default_channels = 7,
                                .opts = dsm_opts,
                                .repair = repair_options,
                                .telem_on = telemetry_on,
                                .telem_type = TELEM_DSM};

uintptr_t DSM2_Cmds(enum ProtoCmds cmd) {
    return MODULE_Cmds(module, cmd);
}
