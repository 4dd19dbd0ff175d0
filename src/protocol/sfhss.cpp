// S-FHSS: 8 channels in two 13-byte packets (channels 1-4, 5-8) per 6800 us
// frame, both on one of 30 channels; the hop step is drawn at every start
// and travels in the packets, so a listening receiver follows without a
// bind exchange. The synthesizer is calibrated once per channel at start.
//
// Packet: 81 id0 id1 00 00 then channels a, b, c, d as 10-bit values
// (496 - value x 410 / 10000) and the hop data:
//   5: a bit 9 | 02 | rf_chan << 3      6: a >> 1
//   7: b bits 5-9 | 20 | a bit 0 << 7   8: c bit 9 | 02 | b << 3
//   9: c >> 1                           10: d bits 5-9 | 20 | c bit 0 << 7
//   11: d << 3 | fhss_code bits 2-4     12: fhss_code << 6 | 2 (first) or 11 (second)
#include <cstring>

#include "protocol/frsky_telem.h"
#include "protocol/options.h"
#include "protocol/spi/cc2500.h"
#include "protocol/module_entry.h"
#include "target.h"

namespace {
// The data state numbers go out as the low bits of packet byte 12, so they are part of the radio
// format. The others stay above 255 and reach no packet.
enum { SFHSS_DATA1 = 2, SFHSS_DATA2 = 11, SFHSS_START = 257, SFHSS_CAL = 258, SFHSS_TUNE = 259 };
enum { OPT_FREQFINE = 0, OPT_FREQCOARSE = 1 };
enum { PKT_LEN = 13, CHANNELS = 30 };

constexpr u8 init_values[39] = {0x2F, 0x2E, 0x2F, 0x07, 0xD3, 0x91, 0x0D, 0x04, 0x0C, 0x29, 0x10, 0x06, 0x00,
                                0x5C, 0x4E, 0xC4, 0x7C, 0x43, 0x83, 0x23, 0x3B, 0x44, 0x07, 0x0C, 0x08, 0x1D,
                                0x1C, 0x43, 0x40, 0x91, 0x57, 0x6B, 0xF8, 0xB6, 0x10, 0xEA, 0x0A, 0x11, 0x11};
// The table is written in one burst from register 00, so entry n must belong to register n.
static_assert(sizeof(init_values) == CC2500_26_FSCAL0 + 1);

u8 packet[PKT_LEN];
u32 state;
u8 rf_chan;
u8 fhss_code;
u8 tx_id[2];
u8 tx_power;
s8 coarse, fine;
u8 rf_cal[CHANNELS][3];

// Clamps before narrowing: a stored 200 gives 127, where a bare cast would wrap to -56.
s8 opt(int i) {
    s16 v = Model.proto_opts[i];
    return (s8)(v < -127 ? -127 : v > 127 ? 127 : v);
}

void repair_options() {
    Model.proto_opts[OPT_FREQFINE] = opt(OPT_FREQFINE);
    Model.proto_opts[OPT_FREQCOARSE] = opt(OPT_FREQCOARSE);
}

// Sixteen bits from the id generator with no run of more than seven equal
// bits, which the receivers' sync would not take.
void get_tx_id() {
    u32 lfsr;
    u32 r = FRSKY_StartId(&lfsr);
    // Seeding with the complement of the first bit makes the first comparison differ. The seed
    // ends in bit 16 and drops out of tx_id.
    u32 bits = ~r & 1;
    int run = 0;
    for (int i = 0; i < 16; i++) {
        bits = bits << 1 | ((r >> i) & 1);
        if (((bits ^ (bits >> 1)) & 1) == 0) {
            // A seventh equal neighbour means an eighth equal bit, which is flipped. With r = 0,
            // tx_id becomes 01 01.
            if (++run > 6) {
                bits ^= 1;
                run = 0;
            }
        } else {
            run = 0;
        }
    }
    tx_id[0] = (u8)(bits >> 8);
    tx_id[1] = (u8)bits;
}

void tune_chan() {
    CC2500_Strobe(0x36);
    CC2500_WriteReg(CC2500_0A_CHANNR, (u8)(rf_chan * 6 + 16));
    CC2500_Strobe(0x33);
}

// Writes back the calibration saved in SFHSS_CAL instead of running a new one, so rf_cal must
// already be filled for this channel.
void tune_chan_fast() {
    CC2500_Strobe(0x36);
    CC2500_WriteReg(CC2500_0A_CHANNR, (u8)(rf_chan * 6 + 16));
    CC2500_WriteRegisterMulti(CC2500_23_FSCAL3, rf_cal[rf_chan], 3);
    _usleep(6);
}

void tune_freq() {
    s8 f = opt(OPT_FREQFINE), c = opt(OPT_FREQCOARSE);
    if (f != fine || c != coarse) {
        fine = f;
        coarse = c;
        CC2500_WriteReg(CC2500_0C_FSCTRL0, (u8)fine);
        CC2500_WriteReg(CC2500_0F_FREQ0, (u8)(coarse - 60));
    }
}

void tune_power() {
    if (Model.tx_power != tx_power) {
        CC2500_SetPower(Model.tx_power);
        tx_power = Model.tx_power;
    }
}

// Gives 86 at +10000, 496 at 0 and 906 at -10000. Unclamped, 15000 would give -119, whose low 10
// bits read 905, almost full travel the other way.
u16 channel_value(int n) {
    s32 v = Channels[n];
    if (v > 10000) v = 10000;
    if (v < -10000) v = -10000;
    return (u16)(496 - v * 410 / 10000);
}

// Must run before the callback changes state or rf_chan: state picks the channel group and closes
// the packet, and byte 5 names the channel it is sent on.
void build_packet() {
    int o = state == SFHSS_DATA1 ? 0 : 4;
    u16 a = channel_value(o), b = channel_value(o + 1), c = channel_value(o + 2), d = channel_value(o + 3);
    packet[0] = 0x81;
    packet[1] = tx_id[0];
    packet[2] = tx_id[1];
    packet[3] = 0;
    packet[4] = 0;
    packet[5] = (u8)(((a >> 9) & 1) | 0x02 | (rf_chan << 3));
    packet[6] = (u8)(a >> 1);
    packet[7] = (u8)(((b >> 5) & 0x1F) | 0x20 | ((a & 1) << 7));
    packet[8] = (u8)(((c >> 9) & 1) | 0x02 | (b << 3));
    packet[9] = (u8)(c >> 1);
    packet[10] = (u8)(((d >> 5) & 0x1F) | 0x20 | ((c & 1) << 7));
    // The code is split over two bytes: 27 puts 6 here and 3 in the top bits of byte 12.
    packet[11] = (u8)((d << 3) | ((fhss_code >> 2) & 0x07));
    packet[12] = (u8)((fhss_code << 6) | state);
}

// Steps by fhss_code + 2 modulo 31, passing over 30. As 31 is prime, a cycle visits each of the 30
// channels once. From 28 with code 0: 30, then 32, which becomes 1.
void next_chan() {
    rf_chan = (u8)(rf_chan + fhss_code + 2);
    if (rf_chan == 30) rf_chan = (u8)(rf_chan + fhss_code + 2);
    if (rf_chan >= 30) rf_chan = (u8)(rf_chan - 31);
}

u16 sfhss_cb() {
    switch (state) {
        case SFHSS_START:
            rf_chan = 0;
            tune_chan();
            state = SFHSS_CAL;
            return 2000;
        case SFHSS_CAL:
            // Reads the result of the calibration started one call earlier; tuning the next
            // channel first would lose it.
            CC2500_ReadRegisterMulti(CC2500_23_FSCAL3, rf_cal[rf_chan], 3);
            if (++rf_chan == CHANNELS) {
                rf_chan = 0;
                state = SFHSS_DATA1;
            } else {
                tune_chan();
            }
            return 2000;
        case SFHSS_DATA1:
            build_packet();
            tune_chan_fast();
            CC2500_WriteData(packet, PKT_LEN);
            state = SFHSS_DATA2;
            return 1650;
        case SFHSS_DATA2:
            build_packet();
            tune_chan_fast();
            CC2500_WriteData(packet, PKT_LEN);
            next_chan();
            state = SFHSS_TUNE;
            return 2000;
        // Settings change only between frames, so both packets of a pair go out alike.
        case SFHSS_TUNE:
            tune_freq();
            tune_power();
            state = SFHSS_DATA1;
            return 3150;
        default:
            return 0;
    }
}

void sfhss_init() {
    CLOCK_StopTimer();
    repair_options();
    coarse = fine = 0;
    get_tx_id();
    // At most 27, so it fits the packet's five bits and gives steps of 2 to 29.
    fhss_code = (u8)(rand32() % 28);
    CC2500_Reset();
    CC2500_Strobe(0x36);
    CC2500_WriteRegisterMulti(CC2500_00_IOCFG2, init_values, sizeof(init_values));
    CC2500_SetTxRxMode(TX_EN);
    // Differs from the listed power levels, so tune_power writes the setting at once.
    tx_power = 255;
    tune_power();
    state = SFHSS_START;
    CLOCK_StartTimer(10000, sfhss_cb);
}
}  // namespace

namespace {
void sfhss_start(int) {
    sfhss_init();
}
}  // namespace

constexpr ProtoModule module = {.start = sfhss_start,
                                .chip_reset = CC2500_Reset,
                                .num_channels = 8,
                                .opts = SFHSS_opts,
                                .repair = repair_options,
                                .autobind = MODULE_AutobindAlways};

uintptr_t SFHSS_Cmds(enum ProtoCmds cmd) {
    return MODULE_Cmds(module, cmd);
}
