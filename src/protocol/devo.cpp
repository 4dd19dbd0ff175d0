// DEVO: 4, 8 or 12 channels, four per 16-byte packet every 2400 us, hopping
// over three quiet channels, a failsafe beacon every tenth packet and an
// optional receive window for the receiver's telemetry.
#include "protocol/devo.h"

#include <cstring>

#include "protocol/options.h"
#include "protocol/cyrf_sop.h"
#include "protocol/spi/cyrf6936.h"
#include "protocol/module_entry.h"
#include "target.h"
#include "telemetry.h"

namespace {
// Order matters: build_packet steps through the bound states by adding 1. DEVO_BIND and
// DEVO_BIND_SENDCH alternate during binding, DEVO_BOUND is left once and not entered again until
// the next bind, and DEVO_BOUND_1 to DEVO_BOUND_10 then repeat as nine data packets and one
// beacon.
enum PktState {
    DEVO_BIND = 0,
    DEVO_BIND_SENDCH,
    DEVO_BOUND,
    DEVO_BOUND_1,
    DEVO_BOUND_2,
    DEVO_BOUND_3,
    DEVO_BOUND_4,
    DEVO_BOUND_5,
    DEVO_BOUND_6,
    DEVO_BOUND_7,
    DEVO_BOUND_8,
    DEVO_BOUND_9,
    DEVO_BOUND_10,
};
static_assert(DEVO_BOUND_10 == 12);

enum { PKTS_PER_CHANNEL = 4, PKT_LEN = 16, BIND_PACKETS = 4, BIND_MS = 12000 };
// Upper limits on status reads in wait_tx_done, not times.
enum { TX_WAIT_NO_TELEM = 21, TX_WAIT_TELEM = 20 };

// Telemetry value slots of the Devo family and the shared GPS values.
enum {
    TELEM_DEVO_VOLT1 = 1,
    TELEM_DEVO_VOLT2 = 2,
    TELEM_DEVO_VOLT3 = 3,
    // First of four consecutive slots: parse_temperature writes 4 to 7, so the next value starts
    // at 8.
    TELEM_DEVO_TEMP1 = 4,
    TELEM_DEVO_RPM1 = 8,
    TELEM_DEVO_RPM2 = 9,
};

// This build has no receiver on the other end; the receive window makes up a
// frame so that the telemetry pages have something to show.
constexpr bool desktop_telemetry_source = true;

PktState state;
// Step within one packet period: 0 builds and writes the packet, 1 checks that it went out, 2
// (devo_telemetry_cb only) closes the receive window.
u8 txState;
u8 packet[PKT_LEN];
u32 fixed_id;
u8 use_fixed_id;
// Packets left to send in the current bind; 0 means bound. It also selects the flag in
// add_pkt_suffix and keeps the receive window shut while above 0.
s16 bind_counter;
// Three hop channels followed by copies of the first two, so that radio_ch_ptr[1] and
// radio_ch_ptr[2] are valid from each of the first three entries.
u8 radio_ch[5];
u8 *radio_ch_ptr;
u8 pkt_num;
u8 cyrfmfg_id[6];
u8 num_channels;
// Group of four channels that the next data packet carries, 0 up to num_channels / 4 - 1.
u8 ch_idx;
u8 failsafe_pkt;

bool telemetry_on() {
    return Model.proto_opts[0] == 0;
}

// XORs bytes 1 to 15 with the first four id bytes in rotation and leaves byte 0 readable. Applying
// it twice restores the packet, so DEVO_ParseTelemetry uses the same call to unscramble.
void scramble_pkt(u8 *p) {
    for (int i = 0; i < PKT_LEN - 1; i++) p[i + 1] ^= cyrfmfg_id[i % 4];
}

void add_pkt_suffix() {
    // The top bits tell a generated id (0x00) from a fixed one, and for a fixed one whether its
    // bind is still running (0xC0) or over (0x80).
    u8 bind_state = use_fixed_id ? (bind_counter > 0 ? 0xC0 : 0x80) : 0x00;
    // Counts down the packets still to come on this channel: pkt_num 0 gives 3 and pkt_num 3 gives
    // 0. The suffix must therefore be written before build_packet advances pkt_num.
    packet[10] = (u8)(bind_state | (PKTS_PER_CHANNEL - 1 - pkt_num));
    packet[11] = radio_ch_ptr[1];
    packet[12] = radio_ch_ptr[2];
    packet[13] = fixed_id & 0xFF;
    packet[14] = (fixed_id >> 8) & 0xFF;
    packet[15] = (fixed_id >> 16) & 0xFF;
}

// Failsafe values for channels 1 to 8, or 9 to 12 when upper is set. Channel 10, for example, is i
// = 1 of the upper packet: its value goes in byte 2 and its enable bit is 0x40. Channels without
// failsafe send 0 with their bit clear.
void build_beacon_pkt(int upper) {
    packet[0] = (u8)((num_channels << 4) | (upper ? 0x08 : 0x07));
    int max = upper ? 4 : 8;
    int offset = upper ? 8 : 0;
    u8 enable = 0;
    for (int i = 0; i < 8; i++) {
        int ch = i + offset;
        if (i < max && ch < Model.num_channels && (Model.limits[ch].flags & CH_FAILSAFE_EN)) {
            enable |= (u8)(0x80 >> i);
            packet[i + 1] = (u8)Model.limits[ch].failsafe;
        } else {
            packet[i + 1] = 0;
        }
    }
    packet[9] = enable;
    add_pkt_suffix();
}

void build_bind_pkt() {
    packet[0] = (u8)((num_channels << 4) | 0x0A);
    packet[1] = (u8)(bind_counter & 0xFF);
    packet[2] = (u8)((u16)bind_counter >> 8);
    packet[3] = radio_ch_ptr[0];
    packet[4] = radio_ch_ptr[1];
    packet[5] = radio_ch_ptr[2];
    // These are the four bytes scramble_pkt uses as its key. This packet itself goes out
    // unscrambled apart from the masked id, so the receiver can read the key here.
    memcpy(packet + 6, cyrfmfg_id, 4);
    add_pkt_suffix();
    // The receiver learns the id from the bind packet, so it travels masked.
    packet[13] ^= cyrfmfg_id[0];
    packet[14] ^= cyrfmfg_id[1];
    packet[15] ^= cyrfmfg_id[2];
}

void build_data_pkt() {
    packet[0] = (u8)((num_channels << 4) | (0x0B + ch_idx));
    // Values travel as magnitudes; signs are collected in the high nibble, bit 7 for the first
    // channel, above a constant low nibble. A first channel at minus half of CHAN_MAX_VALUE gives
    // 800, sent as 0x20 0x03, and turns 0x0B into 0x8B.
    u8 sign = 0x0B;
    for (int i = 0; i < 4; i++) {
        s32 value = Channels[ch_idx * 4 + i] * 1600 / CHAN_MAX_VALUE;
        if (value < 0) {
            value = -value;
            sign |= (u8)(1 << (7 - i));
        }
        packet[2 * i + 1] = value & 0xFF;
        packet[2 * i + 2] = (value >> 8) & 0xFF;
    }
    packet[9] = sign;
    ch_idx++;
    if (ch_idx * 4 >= num_channels) ch_idx = 0;
    add_pkt_suffix();
}

// Fills packet for the current state and moves the state on; both timer callbacks call it once per
// period. With BIND_PACKETS at 4, binding sends bind, data, bind, data and then reaches
// DEVO_BOUND.
void build_packet() {
    switch (state) {
        case DEVO_BIND:
            bind_counter--;
            build_bind_pkt();
            state = DEVO_BIND_SENDCH;
            break;
        case DEVO_BIND_SENDCH:
            bind_counter--;
            build_data_pkt();
            scramble_pkt(packet);
            if (bind_counter <= 0) {
                state = DEVO_BOUND;
                PROTOCOL_SetBindState(0);
            } else {
                state = DEVO_BIND;
            }
            break;
        case DEVO_BOUND_10:
            // The upper beacon exists only for more than 8 channels; failsafe_pkt then makes the
            // two halves take turns.
            build_beacon_pkt(num_channels > 8 ? failsafe_pkt : 0);
            failsafe_pkt = failsafe_pkt ? 0 : 1;
            scramble_pkt(packet);
            state = DEVO_BOUND_1;
            break;
        default:  // DEVO_BOUND to DEVO_BOUND_9
            build_data_pkt();
            scramble_pkt(packet);
            state = (PktState)(state + 1);
            // Counts down a bind with a fixed id, which devo_bind starts while normal data packets
            // keep flowing. Beacons do not count.
            if (bind_counter > 0) {
                bind_counter--;
                if (bind_counter == 0) PROTOCOL_SetBindState(0);
            }
            break;
    }
    pkt_num++;
    // The wrap to 0 is the signal hop_if_due waits for.
    if (pkt_num == PKTS_PER_CHANNEL) pkt_num = 0;
}

void cyrf_set_bound_sop_code() {
    const u8 *m = cyrfmfg_id;
    u8 crc = (u8)(m[0] + (m[1] >> 6) + m[2]);
    if (!crc) crc = 1;
    u8 sopidx = (u8)(4 * m[0] + m[1] + m[2]) % 10;
    CYRF_SetTxRxMode(TX_EN);
    CYRF_ConfigCRCSeed((u16)((crc << 8) + crc));
    CYRF_ConfigSOPCode(CYRF_SOP_CODES[sopidx]);
    CYRF_SetPower(Model.tx_power);
}

void cyrf_init() {
    static const u8 regs[][2] = {
        {CYRF_1D_MODE_OVERRIDE, 0x38}, {CYRF_03_TX_CFG, 0x0F},         {CYRF_06_RX_CFG, 0x4A},
        {CYRF_0B_PWR_CTRL, 0x00},      {CYRF_10_FRAMING_CFG, 0xA4},    {CYRF_11_DATA32_THOLD, 0x05},
        {CYRF_12_DATA64_THOLD, 0x0E},  {CYRF_1B_TX_OFFSET_LSB, 0x55},  {CYRF_1C_TX_OFFSET_MSB, 0x05},
        {CYRF_32_AUTO_CAL_TIME, 0x3C}, {CYRF_35_AUTOCAL_OFFSET, 0x14}, {CYRF_39_ANALOG_CTRL, 0x01},
        {CYRF_1E_RX_OVERRIDE, 0x10},   {CYRF_1F_TX_OVERRIDE, 0x00},    {CYRF_01_TX_LENGTH, 0x10},
        {CYRF_27_CLK_OVERRIDE, 0x02},  {CYRF_28_CLK_EN, 0x02},
    };
    CYRF_WriteRegs(regs, ARRAY_COUNT(regs));
}

void set_radio_channels() {
    CYRF_FindBestChannels(radio_ch, 3, 4, 4, 80);
    radio_ch[3] = radio_ch[0];
    radio_ch[4] = radio_ch[1];
}

// After four packets on one channel, move to the next; power changes made
// meanwhile take effect here.
void hop_if_due() {
    if (pkt_num != 0) return;
    CYRF_SetPower(Model.tx_power);
    // Wraps after the third entry, because the last two are only copies.
    radio_ch_ptr = radio_ch_ptr == &radio_ch[2] ? radio_ch : radio_ch_ptr + 1;
    CYRF_ConfigRFChannel(*radio_ch_ptr);
}

// Polls for transmit complete; returns the last status read.
u8 wait_tx_done(int tries, bool *done) {
    u8 reg = 0;
    *done = false;
    for (int i = 0; i < tries; i++) {
        reg = CYRF_ReadRegister(CYRF_04_TX_IRQ_STATUS);
        if (reg & 0x02) {
            *done = true;
            break;
        }
    }
    return reg;
}

// Acts once per bind, after the packet that ended it is seen as sent. Continuing at DEVO_BOUND_3
// makes the first beacon follow seven data packets instead of nine.
void leave_bound_start() {
    if (state != DEVO_BOUND) return;
    state = DEVO_BOUND_3;
    cyrf_set_bound_sop_code();
}

// Timer callback without telemetry: two halves of 1200 us make the 2400-us period, the first to
// send, the second to check and hop.
u16 devo_cb() {
    if (txState == 0) {
        txState = 1;
        build_packet();
        CYRF_WriteDataPacket(packet);
        return 1200;
    }
    txState = 0;
    bool done;
    wait_tx_done(TX_WAIT_NO_TELEM, &done);
    if (!done) return 1200;
    leave_bound_start();
    hop_if_due();
    return 1200;
}

// ASCII helpers for the GPS frames: digits are taken as they come. Unsigned
// arithmetic so that a garbled frame wraps instead of overflowing.
u32 digits(const u8 *p, int n) {
    u32 v = 0;
    for (int i = 0; i < n; i++) v = v * 10 + (u32)(p[i] - '0');
    return v;
}

// A decimal number of at most 7 characters (metres, metres per second) in
// thousandths: "123.45" gives 123450 and "17" gives 17000. At most three
// fraction digits count.
s32 thousandths(const u8 *p) {
    u32 value = 0;
    bool fraction = false;
    // Worth of the next fraction digit: 100, 10, 1, then 0 ends the loop. "12.3456" gives 12000 +
    // 300 + 40 + 5 = 12345.
    u32 weight = 100;
    for (int i = 0; i < 7; i++) {
        u8 c = p[i];
        if (c == 0) break;
        if (c == '.') {
            if (fraction) break;
            value *= 1000;
            fraction = true;
            continue;
        }
        if (fraction) {
            value += (u32)(c - '0') * weight;
            weight /= 10;
            if (weight == 0) break;
        } else {
            value = value * 10 + (u32)(c - '0');
        }
    }
    return (s32)(fraction ? value : value * 1000);
}

void telemetry_rx_window() {
    u8 reg = CYRF_ReadRegister(CYRF_07_RX_IRQ_STATUS);
    // Bit 1 without bit 0 is read again and merged, so that a bit 0 appearing just after the first
    // read still rejects the frame.
    if ((reg & 0x03) == 0x02) reg |= CYRF_ReadRegister(CYRF_07_RX_IRQ_STATUS);
    if ((reg & 0x07) == 0x02) {
        CYRF_WriteRegister(CYRF_07_RX_IRQ_STATUS, 0x80);
        u8 len = CYRF_ReadRegister(CYRF_09_RX_COUNT);
        // Longer frames are not DEVO frames; leave them unread.
        if (len <= PKT_LEN) {
            // The transmit buffer doubles as receive buffer; each builder rewrites all 16 bytes
            // before the next send.
            CYRF_ReadDataPacketLen(packet, len);
            DEVO_ParseTelemetry(packet);
        }
    }
    CYRF_SetTxRxMode(TX_EN);
    // Where a receiver can answer, its frames are the telemetry; making one
    // up would overwrite what was received.
    if (desktop_telemetry_source && !SPI_AirPresent()) {
        // '0' is 0x30, so this picks one of the seven frame kinds. Bytes 13 to 15 stay as the last
        // sent packet left them, with our id scrambled; DEVO_ParseTelemetry unscrambles them and
        // its id check passes.
        packet[0] = (u8)('0' + rand32() % 7);
        for (int i = 1; i <= 12; i++) packet[i] = rand32() & 0xFF;
        DEVO_ParseTelemetry(packet);
        for (auto &w : Telemetry.updated) w = 0xFF;
    }
}

// Timer callback with telemetry. Either path adds up to 2400 us: 900 + 1500 without a receive
// window, 900 + 1300 + 200 with one.
u16 devo_telemetry_cb() {
    if (txState == 0) {
        build_packet();
        CYRF_WriteDataPacket(packet);
        txState = 1;
        return 900;
    }
    if (txState == 1) {
        bool done;
        u8 reg = wait_tx_done(TX_WAIT_TELEM, &done);
        if (((reg & 0x22) == 0x20) || (CYRF_ReadRegister(CYRF_02_TX_CTRL) & 0x80)) {
            // The transmitter hangs now and then; start it over, the packet is lost.
            CYRF_Reset();
            // The reset drops the radio's settings, so registers, code and channel are all set
            // again before the next packet.
            cyrf_init();
            cyrf_set_bound_sop_code();
            CYRF_ConfigRFChannel(*radio_ch_ptr);
        } else {
            leave_bound_start();
            // Listens only once bound and only when no hop is due, that is after three of the four
            // packets on a channel. The window path can therefore skip hop_if_due.
            if (pkt_num != 0 && bind_counter == 0) {
                CYRF_SetTxRxMode(RX_EN);
                CYRF_WriteRegister(CYRF_05_RX_CTRL, 0x80);
                txState = 2;
                return 1300;
            }
        }
        hop_if_due();
        txState = 0;
        return 1500;
    }
    telemetry_rx_window();
    txState = 0;
    return 200;
}

// Leaves state and timer alone: the running callback sends the marked packets and build_packet
// ends the bind state when bind_counter reaches 0.
void devo_bind() {
    fixed_id = Model.fixed_id;
    bind_counter = BIND_PACKETS;
    use_fixed_id = 1;
    PROTOCOL_SetBindState(BIND_MS);
}

void devo_initialize() {
    CLOCK_StopTimer();
    CYRF_Reset();
    cyrf_init();
    CYRF_GetMfgData(cyrfmfg_id);
    CYRF_SetTxRxMode(TX_EN);
    CYRF_ConfigCRCSeed(0x0000);
    CYRF_ConfigSOPCode(CYRF_SOP_CODES[0]);
    set_radio_channels();
    use_fixed_id = 0;
    failsafe_pkt = 0;
    radio_ch_ptr = radio_ch;
    CYRF_ConfigRFChannel(*radio_ch_ptr);
    // A model file may carry more channels than the protocol sends.
    u8 n = Model.num_channels > NUM_OUT_CHANNELS ? (u8)NUM_OUT_CHANNELS : Model.num_channels;
    num_channels = (u8)(((n + 3) >> 2) << 2);
    pkt_num = 0;
    ch_idx = 0;
    txState = 0;
    if (Model.fixed_id) {
        fixed_id = Model.fixed_id;
        use_fixed_id = 1;
        state = DEVO_BOUND_1;
        bind_counter = 0;
        cyrf_set_bound_sop_code();
    } else {
        const u8 *m = cyrfmfg_id;
        fixed_id = ((u32)(radio_ch[0] ^ m[0] ^ m[3]) << 16) | ((u32)(radio_ch[1] ^ m[1] ^ m[4]) << 8) |
                   (u32)(radio_ch[2] ^ m[2] ^ m[5]);
        fixed_id %= 1000000;
        bind_counter = BIND_PACKETS;
        state = DEVO_BIND;
        PROTOCOL_SetBindState(BIND_MS);
    }
    CLOCK_StartTimer(2400, telemetry_on() ? devo_telemetry_cb : devo_cb);
}

enum { VOLT_PKT = 0x30, TEMP_PKT, GPSLONG_PKT, GPSLAT_PKT, GPSALT_PKT, GPSSPEED_PKT, GPSTIME_PKT };

// A zero byte is stored but not marked as updated. The RPM bytes count in steps of 120, so 50
// gives 6000.
void parse_voltage(const u8 *p) {
    static const struct {
        u8 byte, idx;
        s32 scale;
    } fields[] = {{1, TELEM_DEVO_VOLT1, 1},
                  {3, TELEM_DEVO_VOLT2, 1},
                  {5, TELEM_DEVO_VOLT3, 1},
                  {7, TELEM_DEVO_RPM1, 120},
                  {9, TELEM_DEVO_RPM2, 120}};
    for (const auto &f : fields) {
        Telemetry.value[f.idx] = p[f.byte] * f.scale;
        if (p[f.byte]) TELEMETRY_SetUpdated(f.idx);
    }
}

void parse_temperature(const u8 *p) {
    for (int i = 0; i < 4; i++) {
        Telemetry.value[TELEM_DEVO_TEMP1 + i] = p[1 + i];
        // 0xFF is stored but does not count as a fresh reading.
        if (p[1 + i] != 0xFF) TELEMETRY_SetUpdated(TELEM_DEVO_TEMP1 + i);
    }
}

// Degrees, minutes and a four-digit minute fraction, in thousandths of an arc second.
s32 arc(u32 deg, u32 min, u32 frac, bool negative) {
    // A degree is 3600000 units, a minute 60000 and a ten-thousandth of a minute 6. 12 degrees
    // 30.5000 minutes gives 43200000 + 1800000 + 30000 = 45030000.
    u32 v = deg * 3600000u + min * 60000u + frac * 6u;
    return negative ? (s32)(0u - v) : (s32)v;
}
}  // namespace

// Unscrambles p in place, so p must hold 16 writable bytes and a frame may be passed only once.
// Frames of another family or with another id change no telemetry.
void DEVO_ParseTelemetry(u8 *p) {
    scramble_pkt(p);
    if ((p[0] & 0xF0) != 0x30) return;
    u32 id = (u32)p[13] | ((u32)p[14] << 8) | ((u32)p[15] << 16);
    if (id != (fixed_id & 0xFFFFFF)) return;
    switch (p[0]) {
        case VOLT_PKT:
            parse_voltage(p);
            break;
        case TEMP_PKT:
            parse_temperature(p);
            break;
        case GPSLONG_PKT:
            // Byte 6, between minutes and fraction, is skipped. Latitude has one degree digit
            // fewer, so its later fields sit one byte earlier.
            Telemetry.gps.longitude = arc(digits(p + 1, 3), digits(p + 4, 2), digits(p + 7, 4), p[11] == 'W');
            if (p[1]) TELEMETRY_SetUpdated(TELEM_GPS_LONG);
            break;
        case GPSLAT_PKT:
            Telemetry.gps.latitude = arc(digits(p + 1, 2), digits(p + 3, 2), digits(p + 6, 4), p[10] == 'S');
            if (p[1]) TELEMETRY_SetUpdated(TELEM_GPS_LAT);
            break;
        case GPSALT_PKT:
            Telemetry.gps.altitude = thousandths(p + 1);
            if (p[1]) TELEMETRY_SetUpdated(TELEM_GPS_ALT);
            break;
        case GPSSPEED_PKT:
            Telemetry.gps.velocity = thousandths(p + 7);
            if (p[7]) TELEMETRY_SetUpdated(TELEM_GPS_SPEED);
            break;
        case GPSTIME_PKT: {
            u32 hour = digits(p + 1, 2), minute = digits(p + 3, 2), second = digits(p + 5, 2);
            u32 day = digits(p + 7, 2), month = digits(p + 9, 2), year = digits(p + 11, 2);
            // Packs year, month, day, hour, minute and second from the top bit down, so a later
            // time is a larger unsigned number. The masks stop a garbled field from spilling into
            // its neighbours.
            Telemetry.gps.time = ((year & 0x3F) << 26) | ((month & 0x0F) << 22) | ((day & 0x1F) << 17) |
                                 ((hour & 0x1F) << 12) | ((minute & 0x3F) << 6) | (second & 0x3F);
            if (p[1]) TELEMETRY_SetUpdated(TELEM_GPS_TIME);
            break;
        }
        default:
            break;  // other frames of the family carry nothing we show
    }
}

namespace {
void devo_start(int bind) {
    if (bind)
        devo_bind();
    else
        devo_initialize();
}

u32 devo_id() {
    return fixed_id;
}

// New options take effect at once: the module starts again with them.
uintptr_t devo_own(enum ProtoCmds cmd, bool *done) {
    if (cmd != PROTOCMD_SETOPTIONS) return 0;
    *done = true;
    PROTOCOL_Init(0);
    return 0;
}
}  // namespace

constexpr ProtoModule module = {.start = devo_start,
                                .chip_reset = CYRF_Reset,
                                .num_channels = 12,
                                .default_channels = 8,
                                .opts = devo_opts,
                                .telem_on = telemetry_on,
                                .telem_type = TELEM_DEVO,
                                .autobind = MODULE_AutobindWithoutFixedId,
                                .current_id = devo_id,
                                .own = devo_own};

uintptr_t DEVO_Cmds(enum ProtoCmds cmd) {
    return MODULE_Cmds(module, cmd);
}
