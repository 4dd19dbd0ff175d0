// FrSky two-way: 8 channels in 18-byte packets hopping over
// 47 channels, a receive slot after every third packet for the receiver's
// link values and sensor hub stream.
//
// Packets (no checksum byte: the chip appends and checks its own CRC):
//   bind: 11 03 01 id-lo id-hi b hop(b..b+4) 00 x6 01, b = (state mod 10) x 5
//   data: 11 id-lo id-hi counter sequence 01 ch1-lo..ch4-lo
//         ch1-hi|ch2-hi<<4 ch3-hi|ch4-hi<<4 ch5-lo..ch8-lo ch5-hi|ch6-hi<<4 ch7-hi|ch8-hi<<4
//         with 12-bit channel values 2250 +- 600 for +-100 %.
//   telemetry (received, length byte 0 + 3): len id-lo id-hi a1 a2 rssi n seq
//         hub stream bytes (n of them) ... level status (bit 7 CRC good, LQI).
#include <cstring>

#include "protocol/frsky.h"
#include "protocol/frsky_setup.h"
#include "protocol/frsky_telem.h"
#include "protocol/options.h"
#include "protocol/spi/cc2500.h"
#include "protocol/module_entry.h"
#include "target.h"
#include "telemetry.h"

namespace {
// These are indexes into Model.proto_opts. The X module gives the same slots other meanings, so
// stored values have to pass repair_options() before they are used here.
enum { OPT_TELEM = 0, OPT_FREQFINE = 1, OPT_FREQCOURSE = 2, OPT_AD2GAIN = 3 };
// BIND_DONE is both the number of bind packets and the state that follows them: states 0 to 9 each
// send one. RX_BUF is larger than PKT_LEN because the same buffer also takes the received packets.
enum { BIND_DONE = 10, PKT_LEN = 18, RX_BUF = 40, SAMPLE_LEN = 20 };

// Receiver packets replayed in the receive slot where no receiver can answer
// (the desktop's echo bus). Their hub stream carries fuel, temperatures,
// rpm, three cells, altitude (twice), vario, voltages, current, GPS
// altitude, speed, position, date and time, and a stuffed byte.
constexpr u8 testdata[][SAMPLE_LEN] = {
    {0x11, 0x5A, 0xDF, 0x45, 0x00, 0x4B, 0x0A, 0x00, 0x10, 0x46,
     0x00, 0x5E, 0x04, 0x64, 0x00, 0x5E, 0x02, 0x1A, 0x40, 0xAD},
    {0x11, 0x5A, 0xDF, 0x45, 0x32, 0x4B, 0x0A, 0x01, 0x00, 0x5E,
     0x05, 0x1E, 0x00, 0x5E, 0x03, 0xB0, 0x04, 0x5E, 0x40, 0xAD},
    {0x11, 0x5A, 0xDF, 0x45, 0x32, 0x4B, 0x0A, 0x02, 0x06, 0x08,
     0x0C, 0x5E, 0x06, 0x18, 0x02, 0x5E, 0x06, 0x27, 0x40, 0xAD},
    {0x11, 0x5A, 0xDF, 0x45, 0x32, 0x4B, 0x0A, 0x03, 0xF8, 0x5E,
     0x10, 0x0C, 0x00, 0x5E, 0x21, 0x32, 0x00, 0x5E, 0x40, 0xAD},
    {0x11, 0x5A, 0xDF, 0x45, 0x32, 0x4B, 0x0A, 0x04, 0x30, 0xE7,
     0xFF, 0x5E, 0x39, 0x58, 0x0C, 0x5E, 0x3A, 0x0C, 0x40, 0xAD},
    {0x11, 0x5A, 0xDF, 0x45, 0x32, 0x4B, 0x0A, 0x05, 0x00, 0x5E,
     0x3B, 0x05, 0x00, 0x5E, 0x28, 0x55, 0x00, 0x5E, 0x40, 0xAD},
    {0x11, 0x5A, 0xDF, 0x45, 0x32, 0x4B, 0x0A, 0x06, 0x01, 0x78,
     0x00, 0x5E, 0x09, 0x05, 0x00, 0x5E, 0x11, 0x0C, 0x40, 0xAD},
    {0x11, 0x5A, 0xDF, 0x45, 0x32, 0x4B, 0x0A, 0x07, 0x00, 0x5E,
     0x19, 0x32, 0x00, 0x5E, 0x12, 0x62, 0x04, 0x5E, 0x40, 0xAD},
    {0x11, 0x5A, 0xDF, 0x45, 0x32, 0x4B, 0x0A, 0x08, 0x1A, 0x80,
     0x0D, 0x5E, 0x22, 0x45, 0x00, 0x5E, 0x13, 0x72, 0x40, 0xAD},
    {0x11, 0x5A, 0xDF, 0x45, 0x32, 0x4B, 0x0A, 0x09, 0x12, 0x5E,
     0x1B, 0xDB, 0x13, 0x5E, 0x23, 0x4E, 0x00, 0x5E, 0x40, 0xAD},
    {0x11, 0x5A, 0xDF, 0x45, 0x32, 0x4B, 0x0A, 0x0A, 0x15, 0x18,
     0x0C, 0x5E, 0x16, 0x1A, 0x00, 0x5E, 0x17, 0x0E, 0x40, 0xAD},
    {0x11, 0x5A, 0xDF, 0x45, 0x32, 0x4B, 0x0A, 0x0B, 0x1E, 0x5E,
     0x18, 0x2D, 0x00, 0x5E, 0x04, 0x5D, 0x3E, 0x00, 0x40, 0xAD},
    {0x11, 0x5A, 0xDF, 0x45, 0x32, 0x4B, 0x09, 0x0C, 0x5E, 0x10,
     0x0F, 0x00, 0x5E, 0x21, 0x32, 0x00, 0x5E, 0x00, 0x40, 0xAD},
    {0x11, 0x5A, 0xDF, 0x45, 0x32, 0x4B, 0x00, 0x0D, 0x00, 0x00,
     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0xAD},
    {0x11, 0x5A, 0xDF, 0x45, 0x32, 0x4B, 0x00, 0x0E, 0x00, 0x00,
     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0xAD},
    {0x11, 0x5A, 0xDF, 0x45, 0x32, 0x4B, 0x00, 0x0F, 0x00, 0x00,
     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0xAD},
    {0x11, 0x5A, 0xDF, 0x45, 0x32, 0x4B, 0x00, 0x10, 0x00, 0x00,
     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0xAD},
};
constexpr int SAMPLE_ROWS = (int)(sizeof(testdata) / sizeof(testdata[0]));
static_assert(SAMPLE_ROWS == 17);
constexpr FrskyReplay replay = {testdata[0], SAMPLE_LEN, SAMPLE_ROWS};
constexpr bool desktop_telemetry_source = true;

// States 0 to 9 send the bind packets and 10 switches to data. After that the cycle is 11, 12, 13
// (one data packet each), 14 (switch to receive), 15 (start receiving) and back to 11, which first
// reads what arrived.
u32 state;
// Shared by sending and receiving: telemetry_slot() leaves received bytes in it, so a builder has
// to write each of the PKT_LEN bytes it sends.
u8 packet[RX_BUF];
u8 counter;
u32 fixed_id;
// The tuning values last written to the chip. send_data() compares them with the options to notice
// a change.
s8 fine, course;
// Sequence number of the last hub stream packet taken in. It also goes out in byte 4 of each data
// packet, so the receiver sees how far its stream has come.
u8 sequence;
u8 sample_idx;
FrskyTelem telem;

s8 clamp_s8(s16 v) {
    return (s8)(v < -127 ? -127 : v > 127 ? 127 : v);
}

// Writes the corrected values back to the model, so the option page and the radio code see the
// same numbers. A gain below 1 becomes 1 and one above 255 becomes 255.
void repair_options() {
    s16 *o = Model.proto_opts;
    if (o[OPT_TELEM] < 0 || o[OPT_TELEM] > 1) o[OPT_TELEM] = 0;
    o[OPT_FREQFINE] = clamp_s8(o[OPT_FREQFINE]);
    o[OPT_FREQCOURSE] = clamp_s8(o[OPT_FREQCOURSE]);
    if (o[OPT_AD2GAIN] < 1) o[OPT_AD2GAIN] = 1;
    if (o[OPT_AD2GAIN] > 255) o[OPT_AD2GAIN] = 255;
}

// Maps a hop index to a channel: 8 gives 240 mod 235 = 5, and 47 gives 0 + 1 = 1. Data packets use
// indexes 0 to 46 only. The last bind packet asks for 45 to 49, which is why 48 and 49 need an
// answer too, here 0.
u8 get_chan_num(int i) {
    if (i >= 48) return 0;
    int ch = i * 30 % 235;
    if (i == 3 || i == 23 || i == 47) ch++;
    return (u8)ch;
}

void chip_setup(bool bind) {
    const FrskyRadio radio = {0x19, 0xFF, 0x76, 0x27, 0x39, 0x11, 0x42, (u8)(bind ? 0x43 : 0x03)};
    FRSKY_SetupCC2500(radio, fine, course);
    CC2500_WriteReg(CC2500_09_ADDR, bind ? 0x03 : (u8)fixed_id);
    CC2500_WriteReg(CC2500_07_PKTCTRL1, 0x04);
    CC2500_Strobe(0x36);
    CC2500_WriteReg(CC2500_0A_CHANNR, 0);
    CC2500_WriteReg(CC2500_23_FSCAL3, 0x89);
    CC2500_Strobe(0x3A);
}

void build_bind() {
    memset(packet, 0, PKT_LEN);
    int b = (int)(state % 10) * 5;
    FRSKY_BindHead(packet, 0x11, fixed_id, (u8)b);
    for (int i = 0; i < 5; i++) packet[6 + i] = get_chan_num(b + i);
    packet[17] = 0x01;
}

// An output of 10000 is 100 % and gives 600 + 2250 = 2850; -10000 gives 1650. Slots beyond the
// model's channel count send the centre value.
u16 channel_value(int i) {
    if (i >= Model.num_channels) return 2250;
    return (u16)(Channels[i] * 600 / 10000 + 2250);
}

// Fills all 18 bytes without clearing the buffer first. Each group of four channels takes six
// bytes: four low bytes, then two bytes of paired high nibbles. With v[0] = 0xB22 and v[1] = 0x672
// the low bytes are 22 and 72, and q[4] is 0x6B.
void build_data() {
    packet[0] = 0x11;
    packet[1] = (u8)fixed_id;
    packet[2] = (u8)(fixed_id >> 8);
    packet[3] = counter;
    packet[4] = sequence;
    packet[5] = 0x01;
    for (int g = 0; g < 2; g++) {
        u8 *q = packet + 6 + g * 6;
        u16 v[4];
        for (int i = 0; i < 4; i++) v[i] = channel_value(g * 4 + i);
        for (int i = 0; i < 4; i++) q[i] = (u8)v[i];
        q[4] = (u8)(((v[0] >> 8) & 0x0F) | ((v[1] >> 4) & 0xF0));
        q[5] = (u8)(((v[2] >> 8) & 0x0F) | ((v[3] >> 4) & 0xF0));
    }
}

void next_counter() {
    // 188 is 4 x 47, so the wrap does not disturb the hop order: 187 mod 47 is 46, and the next
    // value, 0, is hop 0. The counter moves on for each data packet and for the receive slot, four
    // steps per cycle.
    counter = (u8)((counter + 1) % 188);
}

void telemetry_slot() {
    u8 len = CC2500_ReadReg(CC2500_3B_RXBYTES | 0x80);
    if (len >= 1 && len < RX_BUF) {
        CC2500_ReadData(packet, len);
        FRSKY2WAY_ParseTelemetry(packet, len);
    }
    // Where a receiver can answer, its packets are the telemetry; a replayed
    // one would overwrite what was received.
    if (desktop_telemetry_source && !SPI_AirPresent()) {
        FRSKY2WAY_ParseTelemetry(packet, FRSKY_NextReplay(&replay, &sample_idx, packet, fixed_id));
    }
    CC2500_SetTxRxMode(TX_EN);
    CC2500_SetPower(Model.tx_power);
}

// Sends one data packet on the hop of the current counter, which the caller must have advanced
// already. It moves `state` on and returns the delay to the next callback.
u16 send_data() {
    CC2500_Strobe(0x36);
    s8 f = clamp_s8(Model.proto_opts[OPT_FREQFINE]), c = clamp_s8(Model.proto_opts[OPT_FREQCOURSE]);
    // The options are read for each packet, so a tuning change takes effect while flying, without
    // a restart. The registers are written only when a value has changed.
    if (f != fine || c != course) {
        fine = f;
        course = c;
        CC2500_WriteReg(CC2500_0C_FSCTRL0, (u8)fine);
        CC2500_WriteReg(CC2500_0F_FREQ0, (u8)(course + 0x27));
    }
    CC2500_WriteReg(CC2500_0A_CHANNR, get_chan_num(counter % 47));
    CC2500_WriteReg(CC2500_23_FSCAL3, 0x89);
    CC2500_Strobe(0x3A);
    build_data();
    CC2500_WriteData(packet, PKT_LEN);
    state++;
    // `state` has already been raised here, so 14 means the third packet of the cycle was just
    // sent. The cycle lasts 90 + 90 + 75 + 13 + 92 = 360, or four steps of 90; the shorter wait
    // lets the receiver side open early.
    return state == 14 ? 75 : 90;
}

u16 frsky2way_cb() {
    if (state < BIND_DONE) {
        build_bind();
        CC2500_Strobe(0x36);
        CC2500_WriteReg(CC2500_0A_CHANNR, 0);
        CC2500_WriteData(packet, PKT_LEN);
        state++;
        return 90;
    }
    switch (state) {
        case BIND_DONE:
            PROTOCOL_SetBindState(0);
            chip_setup(false);
            counter = 0;
            // Starting at 12 makes the first cycle one packet shorter: two data packets go out
            // before the first receive slot. The first packet uses counter 1.
            state = 12;
            next_counter();
            return send_data();
        case 15:
            CC2500_Strobe(0x34);
            state = 11;
            return 92;
        // The slot takes a hop of its own: the counter advances and the chip listens on that
        // channel, not on the one of the last data packet.
        case 14:
            next_counter();
            CC2500_SetTxRxMode(RX_EN);
            CC2500_Strobe(0x36);
            CC2500_WriteReg(CC2500_0A_CHANNR, get_chan_num(counter % 47));
            CC2500_WriteReg(CC2500_23_FSCAL3, 0x89);
            state = 15;
            return 13;
        case 11:
            next_counter();
            telemetry_slot();
            return send_data();
        case 12:
        case 13:
            next_counter();
            return send_data();
        default:
            state = 12;  // out of the cycle: join it again
            return 90;
    }
}

// The timer is stopped first, so no callback runs on half-set state, and started last. Without
// binding it begins in BIND_DONE, so the first callback sets up the chip once more and sends data
// at once.
void frsky2way_init(bool bind) {
    CLOCK_StopTimer();
    repair_options();
    course = (s8)Model.proto_opts[OPT_FREQCOURSE];
    fine = (s8)Model.proto_opts[OPT_FREQFINE];
    u32 lfsr;
    fixed_id = FRSKY_StartId(&lfsr);
    FRSKY_TelemInit(&telem);
    telem.ts_state = TS_IDLE;
    sequence = 8;
    sample_idx = 0;
    counter = 0;
    chip_setup(bind);
    if (bind) {
        PROTOCOL_SetBindState(0xFFFFFFFF);
        state = 0;
    } else {
        state = BIND_DONE;
    }
    CLOCK_StartTimer(100, frsky2way_cb);
}
}  // namespace

void FRSKY2WAY_ParseTelemetry(const u8 *p, int len) {
    // The length byte must be three less than the number of bytes read, as 17 is for 20, and bit 7
    // of the last byte must report a good CRC. Anything else is dropped before a value is stored.
    if (len < 6 || len > RX_BUF || len != p[0] + 3 || p[0] <= 4 || !(p[len - 1] & 0x80)) return;
    if (p[1] != (u8)fixed_id || p[2] != (u8)(fixed_id >> 8)) return;
    Telemetry.value[TELEM_FRSKY_VOLT1] = p[3] * 52 / 10;
    // The gain option scales the second voltage: a reading of 100 with gain 10 gives 132, or 1.32
    // V.
    Telemetry.value[TELEM_FRSKY_VOLT2] = p[4] * Model.proto_opts[OPT_AD2GAIN] * 132 / 1000;
    Telemetry.value[TELEM_FRSKY_RSSI] = p[5];
    Telemetry.value[TELEM_FRSKY_LQI] = p[len - 1] & 0x7F;
    // The level byte is signed in half-decibel steps with an offset of 70: 0xC4 is -60 and gives
    // -100.
    Telemetry.value[TELEM_FRSKY_LRSSI] = (s8)p[len - 2] / 2 - 70;
    static constexpr int link[] = {TELEM_FRSKY_VOLT1, TELEM_FRSKY_VOLT2, TELEM_FRSKY_RSSI, TELEM_FRSKY_LQI,
                                   TELEM_FRSKY_LRSSI};
    for (int idx : link) TELEMETRY_SetUpdated(idx);
    if (p[0] <= 6) return;
    int n = p[6];
    // Stream bytes start at index 8 and must end by index p[0], ahead of the two status bytes.
    // With a length byte of 17, n may be 10 at most, which covers indexes 8 to 17.
    if (n == 0 || n > p[0] - 7) return;
    sequence = (u8)((sequence + 1) % 32);
    // A lost packet leaves a hole in the stream. The hub parser drops its partial frame, so bytes
    // from both sides of the hole are not joined into one value, and counting goes on from the
    // received number.
    if (p[7] != sequence) {
        telem.ts_state = TS_IDLE;
        sequence = p[7];
    }
    for (int i = 0; i < n; i++) FRSKY_HubByte(&telem, p[8 + i]);
}

namespace {
void frsky2way_start(int bind) {
    frsky2way_init(bind != 0);
}

bool frsky2way_telemetry_on() {
    return Model.proto_opts[OPT_TELEM] == 0;
}
}  // namespace

constexpr ProtoModule module = {.start = frsky2way_start,
                                .chip_reset = CC2500_Reset,
                                .num_channels = 8,
                                .opts = frsky_opts,
                                .repair = repair_options,
                                .telem_on = frsky2way_telemetry_on,
                                .telem_type = TELEM_FRSKY};

uintptr_t FRSKY2WAY_Cmds(enum ProtoCmds cmd) {
    return MODULE_Cmds(module, cmd);
}
