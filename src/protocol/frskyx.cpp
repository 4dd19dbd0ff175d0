// FrSky X: up to 12 channels as 12-bit values in 30-byte frames of eight
// (channels 1-8 and 9-16 in turn) in a 90 us cycle, hopping over 47 channels
// with a step drawn from the transmitter id, fail-safe values in rotation,
// and a receive slot after every frame for the receiver's S.Port telemetry.
//
// Frames (CRC: table of the reflected CCITT polynomial 0x8408 used in the
// shift-left update, over bytes 3 to 27, high byte first in 28 and 29):
//   bind: 1D 03 01 id-lo id-hi 5k hop[5k..5k+4] 02 10 00 x15 crc-hi crc-lo
//   data: 1D id-lo id-hi 02 (ctr<<6)+channr counter_rst 10 fs-flag 00
//         channels packed in pairs in 9..20, (seq_sent<<4)|seq_rcvd, 00 x6, crc
// Telemetry frames are 17 bytes: 0E id-lo id-hi -- rssi/volt1 seq count
// S.Port bytes x6 crc-hi crc-lo level lqi.
#include <cstring>

#include "protocol/frsky.h"
#include "protocol/frsky_telem.h"
#include "protocol/options.h"
#include "protocol/spi/cc2500.h"
#include "protocol/module_entry.h"
#include "target.h"
#include "telemetry.h"

namespace {
// States 0 to 49 each send one bind packet, so each of the ten groups of hops goes out five times.
// The data states then follow one another in a loop.
enum {
    FRSKY_BIND = 0,
    FRSKY_BIND_DONE = 50,
    FRSKY_DATA1,
    FRSKY_DATA2,
    FRSKY_DATA3,
    FRSKY_DATA4,
    FRSKY_DATA5,
};
static_assert(FRSKY_DATA4 == 54);

// The slots of Model.proto_opts as this module uses them. The two-way module has other options in
// the same places.
enum { OPT_FAILSAFE = 0, OPT_AD2GAIN = 1, OPT_FREQFINE = 2 };
enum { FAILSAFE_HOLD = 0, FAILSAFE_NOPULSE = 1, FAILSAFE_RX = 2 };
// BIND_SLOT is a calibration index, not a channel: it follows the 47 hops and stands for channel
// 0, on which binding takes place.
enum { PKT_LEN = 30, TELEM_LEN = 17, HOPS = 47, BIND_SLOT = 47 };

// Steps back by 25 from channel 2. C++ leaves a negative remainder negative, so 235 is added
// before the second modulo: index 1 gives -23 and then 212. Indexes 47 to 49 only fill up the last
// bind packet.
constexpr u8 make_hop(int i) {
    return i < HOPS ? (u8)(((2 - 25 * i) % 235 + 235) % 235) : (u8)(i == 47 ? 0 : i == 48 ? 29 : 3);
}
struct HopTable {
    u8 v[50];
};
constexpr HopTable make_hops() {
    HopTable t{};
    for (int i = 0; i < 50; i++) t.v[i] = make_hop(i);
    return t;
}
// Built at compile time, with the assertion below checking a few entries, so a slip in the formula
// stops the build and does not reach a receiver.
constexpr HopTable hop_data = make_hops();
static_assert(hop_data.v[1] == 212 && hop_data.v[46] == 27 && hop_data.v[49] == 3);

struct CrcTable {
    u16 v[256];
};
constexpr CrcTable make_crc_table() {
    CrcTable t{};
    for (int i = 0; i < 256; i++) {
        u16 c = (u16)i;
        for (int b = 0; b < 8; b++) c = (u16)((c & 1) ? (c >> 1) ^ 0x8408 : c >> 1);
        t.v[i] = c;
    }
    return t;
}
constexpr CrcTable CRCTable = make_crc_table();
static_assert(CRCTable.v[1] == 0x1189);

u16 crc(const u8 *data, int len) {
    u16 c = 0;
    // The table comes from the reflected polynomial, but the update shifts left and indexes with
    // the high byte. Both halves must stay as they are, since a textbook CRC of either kind gives
    // other results.
    for (int i = 0; i < len; i++) c = (u16)((c << 8) ^ CRCTable.v[((c >> 8) ^ data[i]) & 0xFF]);
    return c;
}

// The CRC starts from 0 and adds nothing at the end, so it is linear: the
// CRC of a frame is the CRC of the frame with some bytes cleared, XORed
// with what each cleared byte alone adds at its place. A data frame's
// counter (byte 4) and sequence byte (21) change every frame, the rest only
// when the sticks or the fail-safe rotation do; `ByteTerm` is what one byte
// at `at` of the 25 checked bytes adds.
enum { CRC_FROM = 3, CRC_LEN = 25, CRC_COUNTER = 4, CRC_SEQ = 21 };
struct ByteTerm {
    u16 v[256];
};
constexpr ByteTerm make_term(int at) {
    ByteTerm t{};
    for (int b = 0; b < 256; b++) {
        u16 c = 0;
        for (int i = 0; i < CRC_LEN; i++)
            c = (u16)((c << 8) ^ CRCTable.v[((c >> 8) ^ (i == at ? b : 0)) & 0xFF]);
        t.v[b] = c;
    }
    return t;
}
constexpr ByteTerm counter_term = make_term(CRC_COUNTER - CRC_FROM);
constexpr ByteTerm seq_term = make_term(CRC_SEQ - CRC_FROM);

// Receiver frames replayed in the receive slot where no receiver can answer
// (the desktop's echo bus); the id bytes are replaced before the check. The
// first three rows are kept as they were recorded: their CRC fails the
// check, so they are dropped like any damaged frame. The others restart the
// sequence and spell S.Port frames for cells, current, altitude,
// temperature, rpm, fuel, A2 (with a stuffed byte split over two frames)
// and latitude.
constexpr u8 telem_test[][TELEM_LEN] = {
    {0x0E, 0x20, 0xE6, 0x02, 0x2D, 0x88, 0x00, 0x00, 0x00, 0x00, 0x10, 0x01, 0xD3, 0xBA, 0x56, 0xC4, 0x28},
    {0x0E, 0x20, 0xE6, 0x02, 0xA7, 0x10, 0x06, 0x7E, 0x1A, 0x10, 0x10, 0x01, 0x2D, 0x7F, 0x18, 0xEA, 0x48},
    {0x0E, 0x20, 0xE6, 0x02, 0x2D, 0x21, 0x06, 0xFF, 0xFF, 0xFF, 0x7E, 0x1A, 0x10, 0x91, 0xBB, 0xE4, 0xB3},
    {0x0E, 0x20, 0xE6, 0x02, 0x2D, 0x80, 0x06, 0x7E, 0x1A, 0x10, 0x00, 0x03, 0x30, 0x48, 0xC5, 0xC4, 0x48},
    {0x0E, 0x20, 0xE6, 0x02, 0xA7, 0x10, 0x06, 0x0C, 0x28, 0x80, 0x7E, 0x1A, 0x10, 0x51, 0x97, 0xC4, 0x48},
    {0x0E, 0x20, 0xE6, 0x02, 0x2D, 0x20, 0x06, 0x00, 0x03, 0x32, 0xF8, 0x07, 0x00, 0x31, 0x18, 0xC4, 0x48},
    {0x0E, 0x20, 0xE6, 0x02, 0xA7, 0x30, 0x06, 0x7E, 0x1A, 0x10, 0x00, 0x02, 0x7B, 0x5A, 0xAB, 0xC4, 0x48},
    {0x0E, 0x20, 0xE6, 0x02, 0x2D, 0x00, 0x06, 0x00, 0x00, 0x00, 0x7E, 0x1A, 0x10, 0x39, 0x32, 0xC4, 0x48},
    {0x0E, 0x20, 0xE6, 0x02, 0xA7, 0x10, 0x06, 0x00, 0x01, 0xE8, 0x03, 0x00, 0x00, 0xC4, 0xAD, 0xC4, 0x48},
    {0x0E, 0x20, 0xE6, 0x02, 0x2D, 0x20, 0x06, 0x7E, 0x1A, 0x10, 0x00, 0x04, 0x23, 0x54, 0x04, 0xC4, 0x48},
    {0x0E, 0x20, 0xE6, 0x02, 0xA7, 0x30, 0x06, 0x00, 0x00, 0x00, 0x7E, 0x1A, 0x10, 0xEA, 0x62, 0xC4, 0x48},
    {0x0E, 0x20, 0xE6, 0x02, 0x2D, 0x00, 0x06, 0x00, 0x05, 0x80, 0x0C, 0x00, 0x00, 0xA3, 0x8B, 0xC4, 0x48},
    {0x0E, 0x20, 0xE6, 0x02, 0xA7, 0x10, 0x06, 0x7E, 0x1A, 0x10, 0x00, 0x06, 0x46, 0xB2, 0x66, 0xC4, 0x48},
    {0x0E, 0x20, 0xE6, 0x02, 0x2D, 0x20, 0x06, 0x00, 0x00, 0x00, 0x7E, 0x1A, 0x10, 0x38, 0xAB, 0xC4, 0x48},
    {0x0E, 0x20, 0xE6, 0x02, 0xA7, 0x30, 0x03, 0x03, 0xF1, 0x7D, 0x00, 0x00, 0x00, 0xBE, 0xE3, 0xC4, 0x48},
    {0x0E, 0x20, 0xE6, 0x02, 0x2D, 0x00, 0x06, 0x5E, 0x00, 0x00, 0x00, 0x7E, 0x1A, 0xE7, 0x91, 0xC4, 0x48},
    {0x0E, 0x20, 0xE6, 0x02, 0xA7, 0x10, 0x06, 0x10, 0x00, 0x01, 0xF0, 0x05, 0x00, 0x6A, 0xD5, 0xC4, 0x48},
    {0x0E, 0x20, 0xE6, 0x02, 0x2D, 0x20, 0x06, 0x00, 0x7E, 0x1A, 0x10, 0x00, 0x08, 0xB8, 0xB3, 0xC4, 0x48},
    {0x0E, 0x20, 0xE6, 0x02, 0xA7, 0x30, 0x04, 0x7B, 0xBA, 0xB1, 0x01, 0x00, 0x00, 0x15, 0xD7, 0xC4, 0x48},
};
constexpr int TELEM_TEST_ROWS = (int)(sizeof(telem_test) / sizeof(telem_test[0]));
static_assert(TELEM_TEST_ROWS == 19);
constexpr FrskyReplay replay = {telem_test[0], TELEM_LEN, TELEM_TEST_ROWS};
constexpr bool desktop_telemetry_source = true;

u32 state;
u16 fixed_id;
u8 packet[PKT_LEN];
// channr is an index into the hop table, not a channel number. ctr and counter_rst carry the hop
// step to the receiver: chanskip = 4 x counter_rst + ctr, so 23 is sent as 5 and 3.
u8 chanskip, channr, ctr, counter_rst;
// Three synthesizer values per hop, with the last row for the bind channel; calibrate() fills it
// and set_start() writes the values back.
u8 calData[48][3];
s8 fine;
// Counters of the telemetry handshake, modulo 4 in normal running. The value 8 lies outside that
// range and marks a restart; both go out as the two halves of byte 21.
u8 seq_last_sent, seq_last_rcvd;
// Either 0 or 8: the first channel of the group in the current frame.
u8 chan_offset;
u8 FS_flag, failsafe_chan;
u16 failsafe_count;
u8 telem_idx;
FrskyTelem telem;

s8 opt_fine() {
    s16 v = Model.proto_opts[OPT_FREQFINE];
    return (s8)(v < -127 ? -127 : v > 127 ? 127 : v);
}

// Stored values outside the option table get a valid one.
void repair_options() {
    s16 *o = Model.proto_opts;
    if (o[OPT_FAILSAFE] < FAILSAFE_HOLD || o[OPT_FAILSAFE] > FAILSAFE_RX) o[OPT_FAILSAFE] = FAILSAFE_HOLD;
    if (o[OPT_AD2GAIN] <= 0) o[OPT_AD2GAIN] = 100;
    if (o[OPT_AD2GAIN] > 2000) o[OPT_AD2GAIN] = 2000;
    o[OPT_FREQFINE] = opt_fine();
}

// Capped so that a stored count that is too large cannot index past the outputs.
int num_channels() {
    return Model.num_channels > NUM_OUT_CHANNELS ? (int)NUM_OUT_CHANNELS : (int)Model.num_channels;
}

u16 scale_value(s32 src, int ch) {
    s32 v = src * 751 / 10000 + 1024;
    if (v < 1) v = 1;
    if (v > 2046) v = 2046;
    return (u16)(ch >= 8 ? v + 2048 : v);
}

u16 scaleForPXX(int ch, bool failsafe) {
    if (ch >= num_channels()) {
        if (ch >= 8 && !failsafe) return (u16)(scaleForPXX(ch - 8, false) | 2048);
        return (u16)(ch < 8 ? 1024 : 3072);
    }
    s32 src;
    if (failsafe) {
        if (!(Model.limits[ch].flags & CH_FAILSAFE_EN)) {
            if (Model.proto_opts[OPT_FAILSAFE] == FAILSAFE_HOLD) return ch < 8 ? 2047 : 4095;
            return ch < 8 ? 0 : 2048;
        }
        src = Model.limits[ch].failsafe * 100;
    } else {
        src = Channels[ch];
    }
    return scale_value(src, ch);
}

// The channel words of both halves of the data frames, packed as they are
// sent, for the channel values they were made from: the mixer changes the
// values far less often than frames go out.
struct PackedChannels {
    s32 from[NUM_OUT_CHANNELS];
    int count = -1;  // the channel count they were made for; -1: none yet
    u8 half[2][12];
} packed;

u16 scale_now(const s32 *values, int count, int ch) {
    if (ch >= count) return ch >= 8 ? (u16)(scale_now(values, count, ch - 8) | 2048) : (u16)1024;
    return scale_value(values[ch], ch);
}

void pack_pairs(u8 *q, u16 a, u16 b) {
    q[0] = (u8)a;
    q[1] = (u8)(((a >> 8) & 0x0F) | (b << 4));
    q[2] = (u8)(b >> 4);
}

const u8 *packed_half(int offset) {
    s32 now[NUM_OUT_CHANNELS];
    for (int i = 0; i < (int)NUM_OUT_CHANNELS; i++) now[i] = Channels[i];
    const int count = num_channels();
    if (count != packed.count || memcmp(now, packed.from, sizeof(now)) != 0) {
        memcpy(packed.from, now, sizeof(now));
        packed.count = count;
        for (int h = 0; h < 2; h++)
            for (int i = 0; i < 8; i += 2)
                pack_pairs(packed.half[h] + i / 2 * 3, scale_now(now, count, h * 8 + i),
                           scale_now(now, count, h * 8 + i + 1));
    }
    return packed.half[offset ? 1 : 0];
}

void put_crc() {
    // Covers bytes 3 to 27, so this has to be the last step of building a frame. The length and
    // the two id bytes stay outside.
    u16 c = crc(packet + 3, 25);
    packet[28] = (u8)(c >> 8);
    packet[29] = (u8)c;
}

// The CRC of the last data frame of each half with the counter and the
// sequence byte cleared, and those bytes. All zero to begin with, which is
// right: the CRC of zeros is 0.
struct DataCrc {
    u8 rest[CRC_LEN];
    u16 crc;
} data_crc[2];

void put_data_crc() {
    u8 rest[CRC_LEN];
    memcpy(rest, packet + CRC_FROM, CRC_LEN);
    rest[CRC_COUNTER - CRC_FROM] = 0;
    rest[CRC_SEQ - CRC_FROM] = 0;
    DataCrc &d = data_crc[chan_offset ? 1 : 0];
    if (memcmp(rest, d.rest, CRC_LEN) != 0) {
        memcpy(d.rest, rest, CRC_LEN);
        d.crc = crc(rest, CRC_LEN);
    }
    const u16 c = (u16)(d.crc ^ counter_term.v[packet[CRC_COUNTER]] ^ seq_term.v[packet[CRC_SEQ]]);
    packet[28] = (u8)(c >> 8);
    packet[29] = (u8)c;
}

void build_bind() {
    memset(packet, 0, PKT_LEN);
    // The state counts to 49, and its last digit picks the group of five hops: state 23 sends
    // group 3, indexes 15 to 19.
    int k = (int)(state % 10);
    packet[0] = 0x1D;
    packet[1] = 0x03;
    packet[2] = 0x01;
    packet[3] = (u8)fixed_id;
    packet[4] = (u8)(fixed_id >> 8);
    packet[5] = (u8)(k * 5);
    for (int i = 0; i < 5; i++) packet[6 + i] = hop_data.v[k * 5 + i];
    packet[11] = 0x02;
    packet[12] = 0x10;
    put_crc();
}

// Runs once per frame. After more than 64 frames it starts a round at a frame of the lower group:
// one fail-safe value per frame, from channel 0 to the last, then the flag clears and the wait
// begins again. With the receiver's own fail-safe selected no round starts.
void failsafe_rotation() {
    if (FS_flag == 0 && failsafe_count > 64 && chan_offset == 0 &&
        Model.proto_opts[OPT_FAILSAFE] != FAILSAFE_RX) {
        FS_flag = 0x10;
        failsafe_chan = 0;
    } else if ((FS_flag & 0x10) && failsafe_chan < num_channels() - 1) {
        // Bit 4 marks a running round, while the low nibble steps by two and wraps: 0x10, 0x12 up
        // to 0x1E, then 0x10 again.
        FS_flag = (u8)(0x10 | ((FS_flag + 2) & 0x0F));
        failsafe_chan++;
    } else if (FS_flag & 0x10) {
        FS_flag = 0;
        failsafe_count = 0;
    }
    failsafe_count++;
}

void build_data() {
    failsafe_rotation();
    memset(packet, 0, PKT_LEN);
    packet[0] = 0x1D;
    packet[1] = (u8)fixed_id;
    packet[2] = (u8)(fixed_id >> 8);
    packet[3] = 0x02;
    packet[4] = (u8)((ctr << 6) + channr);
    packet[5] = counter_rst;
    packet[6] = 0x10;
    bool fs = FS_flag & 0x10;
    if (fs) packet[7] = FS_flag;
    if (fs) {
        int fs_slot = (failsafe_chan & 7) | chan_offset;
        for (int i = 0; i < 8; i += 2) {
            int ch = chan_offset + i;
            u16 a = ch == fs_slot ? scaleForPXX(failsafe_chan, true) : scaleForPXX(ch, false);
            u16 b = ch + 1 == fs_slot ? scaleForPXX(failsafe_chan, true) : scaleForPXX(ch + 1, false);
            pack_pairs(packet + 9 + i / 2 * 3, a, b);
        }
    } else {
        memcpy(packet + 9, packed_half(chan_offset), 12);
    }
    packet[21] = (u8)(seq_last_sent << 4 | seq_last_rcvd);
    put_data_crc();
}

// Sets the address to match the second frame byte, 0x03 for binding or the low id byte for data,
// so it runs again when binding ends. It must follow chip_setup(), whose values for these
// registers it replaces.
void initialize_data(bool bind) {
    CC2500_WriteReg(CC2500_0C_FSCTRL0, (u8)fine);
    CC2500_WriteReg(CC2500_18_MCSM0, 0x08);
    CC2500_WriteReg(CC2500_09_ADDR, bind ? 0x03 : (u8)fixed_id);
    CC2500_WriteReg(CC2500_07_PKTCTRL1, 0x05);
}

// Takes a hop index or BIND_SLOT, not a channel number. Writing back the stored calibration saves
// the 900 us that calibrate() spends on each channel.
void set_start(int c) {
    CC2500_Strobe(0x36);
    CC2500_WriteReg(CC2500_23_FSCAL3, calData[c][0]);
    CC2500_WriteReg(CC2500_24_FSCAL2, calData[c][1]);
    CC2500_WriteReg(CC2500_25_FSCAL1, calData[c][2]);
    CC2500_WriteReg(CC2500_0A_CHANNR, c == BIND_SLOT ? 0 : hop_data.v[c]);
}

void chip_setup() {
    static constexpr u8 regs[][2] = {
        {CC2500_02_IOCFG0, 0x06},   {CC2500_00_IOCFG2, 0x06},   {CC2500_17_MCSM1, 0x0C},
        {CC2500_18_MCSM0, 0x18},    {CC2500_06_PKTLEN, 0x1E},   {CC2500_07_PKTCTRL1, 0x04},
        {CC2500_08_PKTCTRL0, 0x01}, {CC2500_3E_PATABLE, 0xFF},  {CC2500_0B_FSCTRL1, 0x0A},
        {CC2500_0C_FSCTRL0, 0x00},  {CC2500_0D_FREQ2, 0x5C},    {CC2500_0E_FREQ1, 0x76},
        {CC2500_0F_FREQ0, 0x27},    {CC2500_10_MDMCFG4, 0x7B},  {CC2500_11_MDMCFG3, 0x61},
        {CC2500_12_MDMCFG2, 0x13},  {CC2500_13_MDMCFG1, 0x23},  {CC2500_14_MDMCFG0, 0x7A},
        {CC2500_15_DEVIATN, 0x51},  {CC2500_19_FOCCFG, 0x16},   {CC2500_1A_BSCFG, 0x6C},
        {CC2500_1B_AGCCTRL2, 0x43}, {CC2500_1C_AGCCTRL1, 0x40}, {CC2500_1D_AGCCTRL0, 0x91},
        {CC2500_21_FREND1, 0x56},   {CC2500_22_FREND0, 0x10},   {CC2500_23_FSCAL3, 0xA9},
        {CC2500_24_FSCAL2, 0x0A},   {CC2500_25_FSCAL1, 0x00},   {CC2500_26_FSCAL0, 0x11},
        {CC2500_29_FSTEST, 0x59},   {CC2500_2C_TEST2, 0x88},    {CC2500_2D_TEST1, 0x31},
        {CC2500_2E_TEST0, 0x0B},    {CC2500_03_FIFOTHR, 0x07},  {CC2500_09_ADDR, 0x00},
        {CC2500_07_PKTCTRL1, 0x04},
    };
    CC2500_WriteRegs(regs, ARRAY_COUNT(regs));
    CC2500_WriteReg(CC2500_0C_FSCTRL0, (u8)fine);
    CC2500_Strobe(0x36);
}

// Visits the 47 hops and the bind channel, waits for each to settle and keeps the result. With 48
// waits of 900 us it blocks for over 43 ms, so it belongs in the start-up, before the timer runs.
void calibrate() {
    for (int c = 0; c <= BIND_SLOT; c++) {
        CC2500_Strobe(0x36);
        CC2500_WriteReg(CC2500_0A_CHANNR, c == BIND_SLOT ? 0 : hop_data.v[c]);
        CC2500_Strobe(0x33);
        _usleep(900);
        calData[c][0] = CC2500_ReadReg(CC2500_23_FSCAL3);
        calData[c][1] = CC2500_ReadReg(CC2500_24_FSCAL2);
        calData[c][2] = CC2500_ReadReg(CC2500_25_FSCAL1);
    }
}

bool telem_header_ok(const u8 *p, int len) {
    return len == TELEM_LEN && p[0] == 0x0E && p[1] == (u8)fixed_id && p[2] == (u8)(fixed_id >> 8);
}

constexpr bool telem_crc_ok(const u8 *p) {
    u16 c = 0;
    for (int i = 3; i < 13; i++) c = (u16)((c << 8) ^ CRCTable.v[((c >> 8) ^ p[i]) & 0xFF]);
    return p[13] == (u8)(c >> 8) && p[14] == (u8)c;
}

// The replayed rows' check, worked out once: the CRC covers none of the id
// bytes the replay puts in.
struct ReplayChecks {
    bool ok[TELEM_TEST_ROWS];
};
constexpr ReplayChecks make_replay_checks() {
    ReplayChecks r{};
    for (int i = 0; i < TELEM_TEST_ROWS; i++) r.ok[i] = telem_crc_ok(telem_test[i]);
    return r;
}
constexpr ReplayChecks replay_checks = make_replay_checks();
static_assert(!replay_checks.ok[0] && !replay_checks.ok[2] && replay_checks.ok[3]);

// A frame whose header and CRC have been checked.
void use_telemetry(const u8 *p) {
    if (p[4] & 0x80) {
        Telemetry.value[TELEM_FRSKY_RSSI] = p[4] & 0x7F;
        TELEMETRY_SetUpdated(TELEM_FRSKY_RSSI);
    } else {
        Telemetry.value[TELEM_FRSKY_VOLT1] = p[4] * 10;
        TELEMETRY_SetUpdated(TELEM_FRSKY_VOLT1);
    }
    Telemetry.value[TELEM_FRSKY_LQI] = p[16] & 0x7F;
    Telemetry.value[TELEM_FRSKY_LRSSI] = (s8)p[15] / 2 - 70;
    TELEMETRY_SetUpdated(TELEM_FRSKY_LQI);
    TELEMETRY_SetUpdated(TELEM_FRSKY_LRSSI);
    if ((p[5] >> 4) == 0x08) {
        seq_last_sent = 8;
        seq_last_rcvd = 0;
        FRSKY_SportRestart(&telem);
    } else if (((p[5] >> 4) & 0x03) == (seq_last_rcvd + 1) % 4) {
        seq_last_rcvd = (u8)((seq_last_rcvd + 1) % 4);
    } else {
        FRSKY_SportRestart(&telem);
    }
    if (p[6] <= 6)
        for (int i = 0; i < p[6]; i++) FRSKY_SportByte(&telem, p[7 + i], Model.proto_opts[OPT_AD2GAIN]);
}

void check_telemetry(const u8 *p, int len) {
    if (telem_header_ok(p, len) && telem_crc_ok(p)) use_telemetry(p);
}

void receive_slot() {
    int len = CC2500_ReadReg(CC2500_3B_RXBYTES | 0x80) & 0x7F;
    if (len > 0 && len <= PKT_LEN) {
        CC2500_ReadData(packet, len);
        check_telemetry(packet, len);
    }
    // Where a receiver can answer, its packets are the telemetry; a replayed
    // one would overwrite what was received.
    if (desktop_telemetry_source && !SPI_AirPresent()) {
        const int row = telem_idx;
        const int len = FRSKY_NextReplay(&replay, &telem_idx, packet, fixed_id);
        if (telem_header_ok(packet, len) && row < TELEM_TEST_ROWS && replay_checks.ok[row])
            use_telemetry(packet);
    }
}

// One data round takes four callbacks: send, switch to receive, start receiving, read. The delays
// 55 + 2 + 30 + 3 add up to the 90 between frames, so a change to one has to be made up in
// another.
u16 frskyx_cb() {
    switch (state) {
        case FRSKY_BIND_DONE:
            PROTOCOL_SetBindState(0);
            initialize_data(false);
            channr = 0;
            state = FRSKY_DATA1;
            return 1;
        case FRSKY_DATA1:
            if (opt_fine() != fine) {
                fine = opt_fine();
                CC2500_WriteReg(CC2500_0C_FSCTRL0, (u8)fine);
            }
            CC2500_SetTxRxMode(TX_EN);
            set_start(channr);
            CC2500_SetPower(Model.tx_power);
            CC2500_Strobe(0x3A);
            // Built before channr moves on, because the frame names the hop it is sent on.
            build_data();
            CC2500_Strobe(0x36);
            CC2500_WriteData(packet, PKT_LEN);
            // 47 is prime, so any step from 1 to 46 visits every hop before one repeats: from 40 a
            // step of 23 leads to 16. The new index is used only by the next set_start(), so the
            // receive slot stays on the channel just sent on.
            channr = (u8)((channr + chanskip) % HOPS);
            // Until the receiver starts the handshake, the counters stay at 0 and 8, so byte 21
            // stays 0x08. After a restart they are 8 and 0: one frame carries 0x80, then the sent
            // number goes to 1 and counts modulo 4.
            if (seq_last_sent <= 7 && seq_last_rcvd <= 7)
                seq_last_sent = (u8)((seq_last_sent + 1) % 4);
            else if (seq_last_rcvd == 0)
                seq_last_sent = 1;
            chan_offset ^= 8;
            state = FRSKY_DATA2;
            return 55;
        case FRSKY_DATA2:
            CC2500_SetTxRxMode(RX_EN);
            CC2500_Strobe(0x36);
            state = FRSKY_DATA3;
            return 2;
        case FRSKY_DATA3:
            CC2500_Strobe(0x34);
            state = FRSKY_DATA4;
            return 30;
        case FRSKY_DATA4:
            receive_slot();
            state = FRSKY_DATA1;
            return 3;
        default:
            if (state < FRSKY_BIND_DONE) {
                set_start(BIND_SLOT);
                CC2500_SetPower(Model.tx_power);
                CC2500_Strobe(0x3A);
                build_bind();
                CC2500_Strobe(0x36);
                CC2500_WriteData(packet, PKT_LEN);
                state++;
                return 90;
            }
            state = FRSKY_DATA1;  // FRSKY_DATA5 is not used: back into the data loop
            return 90;
    }
}

void frskyx_init(bool bind) {
    CLOCK_StopTimer();
    repair_options();
    fine = opt_fine();
    u32 lfsr;
    fixed_id = (u16)FRSKY_StartId(&lfsr);
    failsafe_count = 0;
    chan_offset = 0;
    FS_flag = 0;
    failsafe_chan = 0;
    channr = chanskip = ctr = 0;
    seq_last_sent = 0;
    seq_last_rcvd = 8;
    telem_idx = 0;
    packed.count = -1;
    FRSKY_TelemInit(&telem);
    Telemetry.value[TELEM_FRSKY_MIN_CELL] = TELEMETRY_GetMaxValue(TELEM_FRSKY_MIN_CELL);
    UART_SetDataRate(57600);

    // The hop step: the first value of the id generator whose residue is
    // not 0. The bound keeps a pathological generator from hanging here.
    u32 v = FRSKY_StartId(&lfsr);
    for (int tries = 0; (v & 0xFEFEFEFE) % HOPS == 0 && tries < 1000; tries++) v = rand32_r(&lfsr, 0);
    chanskip = (u8)((v & 0xFEFEFEFE) % HOPS);
    if (chanskip == 0) chanskip = 1;
    ctr = chanskip % 4;
    counter_rst = (u8)((chanskip - ctr) / 4);

    chip_setup();
    calibrate();
    CC2500_SetTxRxMode(TX_EN);
    if (bind) {
        PROTOCOL_SetBindState(0xFFFFFFFF);
        state = FRSKY_BIND;
    } else {
        state = FRSKY_DATA1;
    }
    initialize_data(bind);
    CLOCK_StartTimer(100, frskyx_cb);
}
}  // namespace

// Tests and benchmarks reach the frame check and the hop step through these.
void FRSKYX_CheckTelemetry(const u8 *p, int len) {
    check_telemetry(p, len);
}
u8 FRSKYX_HopStep() {
    return chanskip;
}

namespace {
void frskyx_start(int bind) {
    frskyx_init(bind != 0);
}

// Stopping also turns off the serial port of the receiver's S.Port data.
uintptr_t frskyx_own(enum ProtoCmds cmd, bool *done) {
    if (cmd != PROTOCMD_DEINIT && cmd != PROTOCMD_RESET) return 0;
    *done = true;
    UART_SetDataRate(0);
    CLOCK_StopTimer();
    return CC2500_Reset() ? 1 : (uintptr_t)(intptr_t)-1;
}
}  // namespace

constexpr ProtoModule module = {.start = frskyx_start,
                                .chip_reset = CC2500_Reset,
                                .num_channels = 12,
                                .default_channels = 8,
                                .opts = frskyx_opts,
                                .repair = repair_options,
                                .telem_state = PROTO_TELEM_ON,
                                .telem_type = TELEM_FRSKY,
                                .own = frskyx_own};

uintptr_t FRSKYX_Cmds(enum ProtoCmds cmd) {
    return MODULE_Cmds(module, cmd);
}
