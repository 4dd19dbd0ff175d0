// AFHDS-2A (A7105): 14 channel slots in a 38-byte packet, each packet
// followed by a receive window for the receiver's answer (3850 us a cycle),
// over 16 channels derived from the transmitter id. Binding is a handshake
// that teaches the transmitter the receiver's id, which the model keeps.
//
// Packets, 38 bytes, 16-bit values least significant byte first, byte 37 0:
//   bind      0: 0xBB (first step) or 0xBC; 1-4 txid; 5-8 FF x4 (last step:
//             rxid); 9: 0x01 (first step), else step 0, 1, 2; 10: 0x00;
//             11-26 the hop channels (last step: FF x16); 27-36: FF x10
//             (first step), else 01 80 FF x8
//   sticks    0: 0x58; 1-4 txid; 5-8 rxid; 9-36 14 slots:
//             Channels[i] * 497 / 10000 + 1497 kept to 875..2125, 1500 for
//             slots beyond the model's channels
//   failsafe  0: 0x56; as sticks, the slots percent * 5 + 1500 for channels
//             with a failsafe value, else 0xFFFF
//   settings  0: 0xAA; 1-4 txid; 5-8 rxid; 9: 0xFD; 10: 0xFF; 11-12 servo
//             rate in Hz; 13: 0x01 for PPM outputs; 14: 0x00; 15-17 FF;
//             18-21 05 DC 05 then DD for SBUS, DE for IBUS; 22-36 FF
//   received  0: 0xAA; 1-8 ids; 9-36 seven sensor entries (type, unused,
//             16-bit value), 0xFF ends the list; byte 9 = 0xFC asks for the
//             settings packet instead
#include <cstring>

#include "protocol/flysky.h"
#include "protocol/id_seed.h"
#include "protocol/options.h"
#include "protocol/spi/a7105.h"
#include "protocol/module_entry.h"
#include "target.h"
#include "telemetry.h"

namespace {
// Runs the two-way radio link from a timer callback that alternates between sending and listening.
// afhds2a_start prepares the chip, ids and hop list, then starts the timer; afhds2a_cb walks
// through the states, and bind_step or data_step builds, sends and then looks for an answer.
// AFHDS2A_ReceivePacket feeds answers back by changing state, packet_type, the receiver id or the
// telemetry values. One packet buffer serves both directions, so a packet must be sent before an
// answer is read into it.
enum { PACKET_STICKS = 0, PACKET_SETTINGS, PACKET_FAILSAFE };
// The order matters: the code compares steps with BIND3 and derives byte 9 of the bind packet from
// the step number. WAIT_RX is a flag on top of a step, meaning its packet is out and listening
// comes next.
enum { BIND1 = 0, BIND2, BIND3, BIND4, DATA1, WAIT_RX = 0x80 };
enum { PWM_IBUS = 0, PPM_IBUS, PWM_SBUS, PPM_SBUS, OUTPUTS_COUNT };
enum { OPT_OUTPUTS = 0, OPT_SERVO_HZ, OPT_RXID, OPT_RXID2 };
enum { PKT_LEN = 38, RX_LEN = 37, HOPS = 16, SLOTS = 14, SENSORS = 7 };
enum { SERVO_HZ_MIN = 50, SERVO_HZ_MAX = 400, SERVO_HZ_STEP = 5 };
// SEND_US and LISTEN_US add up to the 3850 us cycle.
enum { SEND_US = 1700, LISTEN_US = 2150, IDLE_US = 3850, FIRST_DELAY = 50000 };
// Counted in data packets: 1313 cycles of 3850 us are about 5.1 s, and 1569 are about 6.0 s.
enum { SETTINGS_EVERY = 1313, FAILSAFE_EVERY = 1569 };
enum {
    SENSOR_RX_VOLTAGE = 0,
    SENSOR_RX_SNR = 250,
    SENSOR_RX_NOISE = 251,
    SENSOR_RX_RSSI = 252,
    SENSOR_RX_ERR_RATE = 254,
    SENSOR_END = 0xFF,
};

constexpr u8 AFHDS2A_regs[50] = {
    0xFF, 0x62, 0x00, 0x25, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x01, 0x3C, 0x05, 0x00, 0x50, 0x9E,
    0x4B, 0x00, 0x02, 0x16, 0x2B, 0x12, 0x4F, 0x62, 0x80, 0xFF, 0xFF, 0x2A, 0x32, 0xC3, 0x1F, 0x1E, 0xFF,
    0x00, 0xFF, 0x00, 0x00, 0x3B, 0x00, 0x17, 0x47, 0x80, 0x03, 0x01, 0x45, 0x18, 0x00, 0x01, 0x0F,
};
// The table is indexed from register 0, so it must have exactly one entry for each register up to
// the last.
static_assert(sizeof(AFHDS2A_regs) == A7105_31_RSCALE + 1);

u8 packet[PKT_LEN];
u8 txid[4];
u8 rxid[4];
u8 hopping_frequency[HOPS];
u8 packet_type;
u32 packet_count;
u8 bind_reply;
u8 state;
u8 channel;

// Stored values outside the option table get the table's default.
void repair_options() {
    s16 *o = Model.proto_opts;
    if (o[OPT_OUTPUTS] < 0 || o[OPT_OUTPUTS] >= OUTPUTS_COUNT) o[OPT_OUTPUTS] = PWM_IBUS;
    o[OPT_SERVO_HZ] =
        MODULE_RepairStepped(o[OPT_SERVO_HZ], SERVO_HZ_MIN, SERVO_HZ_MAX, SERVO_HZ_STEP, SERVO_HZ_MIN);
}

// Bounds the model's count so that it can limit indexes into Channels and Model.limits.
int num_channels() {
    return Model.num_channels > NUM_OUT_CHANNELS ? (int)NUM_OUT_CHANNELS : (int)Model.num_channels;
}

void put16(u8 *p, u32 v) {
    p[0] = (u8)(v & 0xFF);
    p[1] = (u8)((v >> 8) & 0xFF);
}

void put_ids(u8 head, bool with_rxid) {
    packet[0] = head;
    memcpy(packet + 1, txid, 4);
    if (with_rxid)
        memcpy(packet + 5, rxid, 4);
    else
        memset(packet + 5, 0xFF, 4);
}

void build_bind_packet() {
    u8 step = state & 0x7F;
    memset(packet, 0xFF, sizeof(packet));
    put_ids(step == BIND1 ? 0xBB : 0xBC, step == BIND4);
    // Gives 0, 1 and 2 for BIND2, BIND3 and BIND4.
    packet[9] = step == BIND1 ? 0x01 : (u8)(step - 1 > 2 ? 2 : step - 1);
    packet[10] = 0x00;
    if (step != BIND4) memcpy(packet + 11, hopping_frequency, HOPS);
    if (step != BIND1) {
        packet[27] = 0x01;
        packet[28] = 0x80;
    }
    packet[37] = 0x00;
}

void build_sticks_packet() {
    put_ids(0x58, true);
    int n = num_channels();
    for (int ch = 0; ch < SLOTS; ch++) {
        s32 v = 1500;
        if (ch < n) {
            v = FLYSKY_ChannelPulse(Channels[ch]);
            if (v < 875) v = 875;
            if (v > 2125) v = 2125;
        }
        put16(packet + 9 + 2 * ch, (u32)v);
    }
    packet[37] = 0x00;
}

void build_failsafe_packet() {
    put_ids(0x56, true);
    int n = num_channels();
    for (int ch = 0; ch < SLOTS; ch++) {
        u32 v = 0xFFFF;
        if (ch < n && (Model.limits[ch].flags & CH_FAILSAFE_EN))
            v = (u32)(Model.limits[ch].failsafe * 5 + 1500);
        put16(packet + 9 + 2 * ch, v);
    }
    packet[37] = 0x00;
}

void build_settings_packet() {
    // Checked again here because the options live in the model and may have changed since the
    // start.
    repair_options();
    s16 outputs = Model.proto_opts[OPT_OUTPUTS];
    memset(packet, 0xFF, sizeof(packet));
    put_ids(0xAA, true);
    packet[9] = 0xFD;
    packet[10] = 0xFF;
    put16(packet + 11, (u32)Model.proto_opts[OPT_SERVO_HZ]);
    packet[13] = (outputs == PPM_IBUS || outputs == PPM_SBUS) ? 0x01 : 0x00;
    packet[14] = 0x00;
    packet[18] = 0x05;
    packet[19] = 0xDC;
    packet[20] = 0x05;
    packet[21] = (outputs == PWM_SBUS || outputs == PPM_SBUS) ? 0xDD : 0xDE;
    packet[37] = 0x00;
}

void build_data_packet() {
    switch (packet_type) {
        case PACKET_SETTINGS:
            build_settings_packet();
            break;
        case PACKET_FAILSAFE:
            build_failsafe_packet();
            break;
        default:
            build_sticks_packet();
            break;
    }
}

void send(u8 rf_channel) {
    A7105_Strobe(A7105_STANDBY);
    A7105_SetTxRxMode(TX_EN);
    A7105_WriteData(packet, PKT_LEN, rf_channel);
}

void listen() {
    A7105_SetTxRxMode(RX_EN);
    A7105_Strobe(A7105_RX);
}

void learn_rxid(const u8 *p) {
    memcpy(rxid, p + 5, 4);
    // Two 16-bit options hold the four id bytes, high byte first: 12 34 56 78 hex is kept as
    // 0x1234 and 0x5678. afhds2a_start unpacks them the same way, so a later start needs no new
    // binding.
    Model.proto_opts[OPT_RXID] = (s16)(u16)((rxid[0] << 8) | rxid[1]);
    Model.proto_opts[OPT_RXID2] = (s16)(u16)((rxid[2] << 8) | rxid[3]);
}

void decode_sensors(const u8 *p, unsigned len) {
    for (unsigned k = 0; k < SENSORS; k++) {
        // Entries start at 9, 13 and so on up to 33. The last one ends at byte 36, which just fits
        // a 37-byte answer; a shorter packet ends the loop before an incomplete entry is read.
        unsigned at = 9 + 4 * k;
        if (at >= len) return;
        u8 type = p[at];
        if (type == SENSOR_END) return;
        if (at + 3 >= len) return;
        u16 value = (u16)(p[at + 2] | (p[at + 3] << 8));
        if (type == SENSOR_RX_VOLTAGE) {
            Telemetry.value[TELEM_FRSKY_VOLT1] = value;
            TELEMETRY_SetUpdated(TELEM_FRSKY_VOLT1);
        } else if (type == SENSOR_RX_RSSI) {
            // Only the low byte counts and it is stored negated, so 70 becomes -70.
            Telemetry.value[TELEM_FRSKY_RSSI] = -(s32)(value & 0xFF);
            TELEMETRY_SetUpdated(TELEM_FRSKY_RSSI);
        }
    }
}

u16 bind_step() {
    // Kept apart from state, because the receive call below can move state to BIND4. That must not
    // count as a BIND4 packet already sent.
    u8 step = state;
    build_bind_packet();
    send((packet_count & 1) ? 13 : 140);
    if (step != BIND4 && A7105_ReadReg(A7105_00_MODE) == 0x1B) {
        A7105_ReadData(packet, RX_LEN);
        AFHDS2A_ReceivePacket(packet, RX_LEN);
    }
    packet_count++;
    // The fourth BIND4 packet ends the binding. The count restarts at 0, so the settings packet is
    // due right after the first data packet.
    if (step == BIND4 && ++bind_reply > 3) {
        packet_count = 0;
        channel = 1;
        state = DATA1;
        PROTOCOL_SetBindState(0);
    }
    // Applies to whichever state was set above, so the last bind packet too is followed by a
    // listening window.
    state |= WAIT_RX;
    return SEND_US;
}

u16 data_step() {
    build_data_packet();
    send(hopping_frequency[channel]);
    // The mask wraps 15 to 0, which works because HOPS is a power of two.
    channel = (u8)((channel + 1) & (HOPS - 1));
    // Chooses the type of the next packet, as this one is already sent. When both periods fall
    // together, as at count 0, settings win.
    if (packet_count % SETTINGS_EVERY == 0)
        packet_type = PACKET_SETTINGS;
    else if (packet_count % FAILSAFE_EVERY == 0)
        packet_type = PACKET_FAILSAFE;
    else
        packet_type = PACKET_STICKS;
    // Read after the type is chosen, so that a settings request from the receiver overrides that
    // choice. The first byte alone decides whether the whole answer is fetched.
    if ((A7105_ReadReg(A7105_00_MODE) & 0x60) == 0) {
        A7105_ReadData(packet, 1);
        if (packet[0] == 0xAA) {
            A7105_ReadData(packet, RX_LEN);
            AFHDS2A_ReceivePacket(packet, RX_LEN);
        }
    }
    packet_count++;
    state = DATA1 | WAIT_RX;
    return SEND_US;
}

u16 afhds2a_cb() {
    switch (state) {
        case BIND1:
        case BIND2:
        case BIND3:
        case BIND4:
            return bind_step();
        case BIND1 | WAIT_RX:
        case BIND2 | WAIT_RX:
            listen();
            state = (u8)((state & 0x7F) + 1);
            return LISTEN_US;
        // Without an accepted answer the three bind steps repeat in a ring. AFHDS2A_ReceivePacket
        // breaks out of it by setting BIND4.
        case BIND3 | WAIT_RX:
            listen();
            state = BIND1;
            return LISTEN_US;
        case BIND4 | WAIT_RX:
            listen();
            state = BIND4;
            return LISTEN_US;
        case DATA1:
            return data_step();
        case DATA1 | WAIT_RX:
            listen();
            state = DATA1;
            return LISTEN_US;
        default:
            return IDLE_US;
    }
}

void initialize_tx_id(u32 *hop_seed) {
    // The FrSky modules start from the same value, so one transmitter
    // presents one identity to both receiver families.
    u32 lfsr = PROTO_FRSKY_ID_SEED;
    u8 serial[12];
    MCU_SerialNumber(serial, sizeof(serial));
    tfp_printf("Manufacturer id: ");
    for (u8 b : serial) {
        tfp_printf("%02X", b);
        rand32_r(&lfsr, b);
    }
    tfp_printf("\r\n");
    PROTO_FeedFixedId(&lfsr);
    for (int i = 0; i < 4; i++) {
        txid[i] = (u8)(lfsr & 0xFF);
        rand32_r(&lfsr, (u8)i);
    }
    for (int i = 0; i < 4; i++) rand32_r(&lfsr, 0);
    *hop_seed = lfsr;
}

int band_of(u8 ch) {
    return ch <= 42 ? 0 : ch <= 85 ? 1 : ch <= 128 ? 2 : 3;
}

// Draws 16 different channels from 1 to 168 and repeats until all are found. A rejected draw
// leaves count alone, but rnd has moved on, so the next try differs.
void calc_fh_channels(u32 seed) {
    u8 per_band[4] = {0, 0, 0, 0};
    u32 rnd = seed;
    int count = 0;
    while (count < HOPS) {
        rnd = rnd * 1664525u + 1013904223u;
        u8 next = (u8)(((rnd >> (count % 32)) % 168) + 1);
        // Keeps only channels whose lowest bit differs from the seed's. All hops are then odd or
        // all even, and so at least two apart.
        if (((next ^ seed) & 1) == 0) continue;
        bool taken = false;
        for (int i = 0; i < count; i++) taken = taken || hopping_frequency[i] == next;
        // Five per band allows 20 places for the 16 hops, so the limit spreads them over all four
        // bands and can still be met.
        if (taken || per_band[band_of(next)] >= 5) continue;
        per_band[band_of(next)]++;
        hopping_frequency[count++] = next;
    }
}

void afhds2a_start(bool bind) {
    // The callback uses the same state, so it must be stopped before any of it is rebuilt.
    CLOCK_StopTimer();
    repair_options();
    const FlyskyChipSetup setup = {AFHDS2A_regs, (u8)sizeof(AFHDS2A_regs), 0x0A, 1};
    // On failure the timer stays stopped and nothing is sent.
    if (!FLYSKY_StartChip(&setup)) return;
    u32 hop_seed;
    initialize_tx_id(&hop_seed);
    calc_fh_channels(hop_seed);
    packet_type = PACKET_STICKS;
    packet_count = 0;
    bind_reply = 0;
    u16 id1 = (u16)Model.proto_opts[OPT_RXID], id2 = (u16)Model.proto_opts[OPT_RXID2];
    rxid[0] = (u8)(id1 >> 8);
    rxid[1] = (u8)(id1 & 0xFF);
    rxid[2] = (u8)(id2 >> 8);
    rxid[3] = (u8)(id2 & 0xFF);
    if (bind) {
        state = BIND1;
        PROTOCOL_SetBindState(0xFFFFFFFFu);
    } else {
        // Data starts at once with the receiver id unpacked from the model.
        state = DATA1;
    }
    channel = 0;
    CLOCK_StartTimer(FIRST_DELAY, afhds2a_cb);
}
}  // namespace

void AFHDS2A_ReceivePacket(const u8 *pkt, unsigned len) {
    if (len == 0) return;
    u8 step = state & 0x7F;
    if (step <= BIND3) {
        // Only the receiver's bind answer counts while binding.
        if (pkt[0] != 0xBC || len < 10) return;
        learn_rxid(pkt);
        // The id is taken from every accepted bind answer, but only one with 0x01 in byte 9 moves
        // on to BIND4. The WAIT_RX flag is carried over so that the send and listen rhythm is
        // kept.
        if (pkt[9] == 0x01) state = (u8)(BIND4 | (state & WAIT_RX));
        return;
    }
    if (step != DATA1 || pkt[0] != 0xAA || len < 10) return;
    if (pkt[9] == 0xFC)
        packet_type = PACKET_SETTINGS;
    else
        decode_sensors(pkt, len);
}

namespace {
void afhds2a_start_cmd(int bind) {
    afhds2a_start(bind != 0);
}
}  // namespace

// Telemetry always on; its family is FrSky's (TELEM_FRSKY, the zero family).
constexpr ProtoModule module = {.start = afhds2a_start_cmd,
                                .chip_reset = A7105_Reset,
                                .num_channels = 12,
                                .default_channels = 8,
                                .opts = afhds2a_opts,
                                .repair = repair_options,
                                .telem_state = PROTO_TELEM_ON};

uintptr_t AFHDS2A_Cmds(enum ProtoCmds cmd) {
    return MODULE_Cmds(module, cmd);
}
