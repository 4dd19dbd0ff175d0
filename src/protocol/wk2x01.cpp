// WK2801 (8 channels), WK2601 (6 or 7 channels, helicopter and throttle
// mixing modes) and WK2401 (4 channels): a 16-byte packet every 2800 us on
// three quiet channels, a new channel every fourth packet; WK2801 puts a
// failsafe beacon in every eighth packet.
//
// Every packet ends with the same tail (the 20-bit transmitter id f and the
// packet number n, 0..11):
//   10      f bits 0-7 (WK2401: see below)
//   11      f bits 8-15
//   12      f bits 16-19 in the high nibble, n in the low nibble
//   13      per packet kind
//   14      XOR of bytes 0..13, starting from the kind's initial value
//   15      sum of bytes 0..13 (mod 256), from the same initial value
//
// Bind packet (template t0..t4 per variant):
//   0, 1 t0, t1 | 2, 3 channels 1 and 2 | 4 t2 | 5 channel 3 | 6 0xFF |
//   7, 8 0x00 | 9 0x32 | 10 f bits 0-7 (WK2401: (f AND 0x0E) OR 0x10) |
//   13 t3 | checks from t4
// WK2801 data: low bytes of the 10-bit magnitudes of channels 1-4 in bytes
//   0-3 and of channels 5-8 in bytes 5-8; their top two bits, channel 1 in
//   the highest pair, in bytes 4 (high) and 9 (low); byte 13 bit i is the
//   sign of channel i+1; checks from 0x25.
// WK2801 beacon: byte 0 bit k set when byte k+1 (k = 0..3) holds a
//   failsafe value (percent + 128) of a channel of the half given by byte
//   4 bit 6; byte 5 the previous packet's byte 4; bytes 6-8 the channels;
//   byte 9 0x99 (no fixed id), 0xE4 (binding) or 0x1B; byte 13 0x00;
//   checks from 0x1C.
// WK2601 data: bytes 0-3 low bytes of the 9-bit magnitudes of channels 1-4,
//   byte 4 their bit 8 and sign, two bits per channel (channel 1 highest);
//   bytes 5, 6 the extra values q and p, bytes 7, 8 mode flags, byte 9 the
//   frame number (0-2) + 4 with the top bits of q (bits 7-6) and p (5-4);
//   byte 13 0xFF; checks from 0x3A.
// WK2401 data: coarse and fine values of channels 1-4 in bytes (0, 1),
//   (2, 3), (5, 6), (7, 8); their bits 8-9 in bytes 4 and 9, four bits per
//   channel; byte 10 (f AND 0x0E) OR 0xE0; byte 13 0xF0; checks from 0x00.
#include <cstring>

#include "protocol/options.h"
#include "protocol/spi/cyrf6936.h"
#include "protocol/module_entry.h"
#include "target.h"

namespace {
enum WkState : u8 {
    WK_BIND = 0,
    WK_BOUND_1,
    WK_BOUND_2,
    WK_BOUND_3,
    WK_BOUND_4,
    WK_BOUND_5,
    WK_BOUND_6,
    WK_BOUND_7,
    WK_BOUND_8,
};
static_assert(WK_BOUND_8 == 8);

enum { WK2601_OPT_CHANMODE = 0, WK2601_OPT_PIT_INV = 1, WK2601_OPT_PIT_LIMIT = 2 };
enum { WK2601_5PLUS1 = 0, WK2601_HELI = 1, WK2601_6PLUS1 = 2 };
enum { PKT_LEN = 16, BIND_MS = 8344, BIND_PACKETS = 3, TX_WAIT = 21 };

constexpr u8 sopcodes[8] = {0xDF, 0xB1, 0xC0, 0x49, 0x62, 0xDF, 0xC1, 0x49};
constexpr u8 fail_map[8] = {2, 1, 0, 3, 4, 5, 6, 7};
constexpr u8 init_2801[5] = {0xC5, 0x34, 0x60, 0x00, 0x25};
constexpr u8 init_2601[5] = {0xB9, 0x45, 0xB0, 0xF1, 0x3A};
constexpr u8 init_2401[5] = {0xA5, 0x23, 0xD0, 0xF0, 0x00};

constexpr u8 chip_setup[][2] = {
    {CYRF_06_RX_CFG, 0x4A},        {CYRF_0B_PWR_CTRL, 0x00},       {CYRF_0C_XTAL_CTRL, 0xC0},
    {CYRF_0D_IO_CFG, 0x04},        {CYRF_0F_XACT_CFG, 0x2C},       {CYRF_10_FRAMING_CFG, 0xEE},
    {CYRF_1B_TX_OFFSET_LSB, 0x55}, {CYRF_1C_TX_OFFSET_MSB, 0x05},  {CYRF_1D_MODE_OVERRIDE, 0x18},
    {CYRF_32_AUTO_CAL_TIME, 0x3C}, {CYRF_35_AUTOCAL_OFFSET, 0x14}, {CYRF_1E_RX_OVERRIDE, 0x90},
    {CYRF_1F_TX_OVERRIDE, 0x00},   {CYRF_01_TX_LENGTH, 0x10},      {CYRF_0F_XACT_CFG, 0x2C},
    {CYRF_28_CLK_EN, 0x02},        {CYRF_27_CLK_OVERRIDE, 0x02},
};
constexpr u8 chip_setup_tail[][2] = {
    {CYRF_0F_XACT_CFG, 0x28},
    {CYRF_1E_RX_OVERRIDE, 0x10},
    {CYRF_0E_GPIO_CTRL, 0x20},
    {CYRF_0F_XACT_CFG, 0x2C},
};

s16 bind_counter;
WkState state;
u8 txState;
u8 packet[PKT_LEN];
u32 fixed_id;
u8 radio_ch[3];
u8 *radio_ch_ptr;
u8 pkt_num;
u8 last_beacon;

bool is(int protocol) {
    return Model.protocol == protocol;
}

void repair_options() {
    s16 *o = Model.proto_opts;
    if (o[WK2601_OPT_CHANMODE] < WK2601_5PLUS1 || o[WK2601_OPT_CHANMODE] > WK2601_6PLUS1)
        o[WK2601_OPT_CHANMODE] = WK2601_5PLUS1;
    if (o[WK2601_OPT_PIT_INV] < 0 || o[WK2601_OPT_PIT_INV] > 1) o[WK2601_OPT_PIT_INV] = 0;
    if (o[WK2601_OPT_PIT_LIMIT] < -100) o[WK2601_OPT_PIT_LIMIT] = -100;
    if (o[WK2601_OPT_PIT_LIMIT] > 100) o[WK2601_OPT_PIT_LIMIT] = 100;
}

// Channel c scaled to s per 100 %, around m, kept within m +- r.
s16 get_channel(int c, s32 s, s32 m, s32 r) {
    s32 v = m + s * Channels[c] / CHAN_MAX_VALUE;
    if (v < m - r) v = m - r;
    if (v > m + r) v = m + r;
    return (s16)v;
}

void add_tail(u8 init) {
    if (!is(PROTOCOL_WK2401)) packet[10] = (u8)fixed_id;
    packet[11] = (u8)(fixed_id >> 8);
    packet[12] = (u8)(((fixed_id >> 16) & 0x0F) << 4 | pkt_num);
    u8 x = init, sum = init;
    for (int i = 0; i < 14; i++) {
        x ^= packet[i];
        sum = (u8)(sum + packet[i]);
    }
    packet[14] = x;
    packet[15] = sum;
}

void build_bind_packet(const u8 *t) {
    packet[0] = t[0];
    packet[1] = t[1];
    packet[2] = radio_ch[0];
    packet[3] = radio_ch[1];
    packet[4] = t[2];
    packet[5] = radio_ch[2];
    packet[6] = 0xFF;
    packet[7] = 0x00;
    packet[8] = 0x00;
    packet[9] = 0x32;
    packet[10] = is(PROTOCOL_WK2401) ? (u8)((fixed_id & 0x0E) | 0x10) : (u8)fixed_id;
    packet[13] = t[3];
    add_tail(t[4]);
}

void build_data_2801() {
    u16 high = 0;
    u8 sign = 0;
    for (int i = 0; i < 8; i++) {
        s16 v = get_channel(i, 400, 0, 1023);
        u16 a = (u16)(v < 0 ? -v : v);
        packet[i < 4 ? i : i + 1] = (u8)a;
        high = (u16)((high << 2) | ((a >> 8) & 0x03));
        if (v < 0) sign |= (u8)(1 << i);
    }
    packet[4] = (u8)(high >> 8);
    packet[9] = (u8)high;
    packet[13] = sign;
    add_tail(0x25);
}

void build_beacon_2801() {
    u8 prev = packet[4];
    last_beacon ^= 1;
    packet[0] = 0;
    for (int k = 0; k < 4; k++) {
        const Limit &l = Model.limits[fail_map[k + 4 * last_beacon]];
        if (l.flags & CH_FAILSAFE_EN) {
            s32 v = l.failsafe + 128;
            packet[k + 1] = (u8)(v < 0 ? 0 : v > 255 ? 255 : v);
            packet[0] |= (u8)(1 << k);
        } else {
            packet[k + 1] = 0;
        }
    }
    packet[5] = prev;
    packet[4] = (u8)(last_beacon << 6);
    packet[6] = radio_ch[0];
    packet[7] = radio_ch[1];
    packet[8] = radio_ch[2];
    packet[9] = Model.fixed_id == 0 ? 0x99 : bind_counter > 0 ? 0xE4 : 0x1B;
    packet[13] = 0x00;
    add_tail(0x1C);
}

s32 limit_1023(s32 v) {
    return v < 0 ? 0 : v > 1023 ? 1023 : v;
}

void build_data_2601() {
    const s16 *opts = Model.proto_opts;
    const int frame = pkt_num % 3;
    u8 bits = 0;
    for (int i = 0; i < 4; i++) {
        s16 v = get_channel(i, 400, 0, 511);
        u16 a = (u16)(v < 0 ? -v : v);
        packet[i] = (u8)a;
        bits = (u8)((bits << 2) | ((a >> 8) & 1) | (v < 0 ? 2 : 0));
    }
    packet[4] = bits;
    s32 p = 512, q = 512;
    if (frame == 0) {
        p = get_channel(6, 512, 512, 512);
        q = 0;
    }
    switch (opts[WK2601_OPT_CHANMODE]) {
        case WK2601_HELI: {
            s16 g = get_channel(5, 1024, 0, 1024);
            if (frame == 1) {
                p = g < 0 ? -g : g;
                q = opts[WK2601_OPT_PIT_LIMIT] * 1024 / 100 + 1024;
            }
            packet[7] = opts[WK2601_OPT_PIT_INV] ? 4 : 0;
            packet[8] = g >= 0 ? 2 : 0;
            break;
        }
        case WK2601_6PLUS1: {
            s32 t = get_channel(2, 1000, 0, 1000);
            u8 reversed = t > 0 ? 0 : 1;
            s32 tt = t > 0 ? t : -t;
            s32 h, c;
            if (tt > 779) {
                h = (293 * tt - 228540) / 220 + 218;
                c = reversed ? 1023 : 0;
            } else {
                h = 218;
                c = reversed ? 1023 * tt / 780 : 1023 - 1023 * tt / 780;
            }
            if (h > 511) h = 511;
            packet[2] = (u8)h;
            packet[4] = (u8)((packet[4] & ~0x04) | (((h >> 8) & 1) << 2));
            s16 g = get_channel(5, 1024, 0, 1024);
            u8 n = g < 0 ? 1 : 0;
            s32 ga = g < 0 ? -g : g;
            if (frame == 1) {
                p = 0;
                q = h <= 218 ? ga : ga - 16 * ga * (h - 218) / 29300;
            } else if (frame == 2) {
                p = c;
                q = 512;
            }
            packet[7] = (u8)((reversed << 5) | (n << 2));
            packet[8] = 0;
            break;
        }
        default:  // 5+1
            if (frame == 1) q = 0;
            packet[7] = 0;
            packet[8] = 0;
            break;
    }
    p = limit_1023(p);
    q = limit_1023(q);
    packet[5] = (u8)q;
    packet[6] = (u8)p;
    if (get_channel(4, 400, 0, 511) > 0) packet[8] |= 1;
    packet[9] = (u8)(frame + ((q >> 8) & 3) * 64 + ((p >> 8) & 3) * 16 + 4);
    packet[13] = 0xFF;
    add_tail(0x3A);
}

void build_data_2401() {
    static constexpr u8 pos[4] = {0, 2, 5, 7};
    u16 bits = 0;
    for (int i = 0; i < 4; i++) {
        s16 v = get_channel(i, 2048, 0, 2560);
        s32 m = v < 0 ? -v : v;
        s32 a = m >> 2, b = m & 3;
        if (a > 511) {
            b = 4 * a - 2048;
            a = 511;
        }
        if (v >= 0) {
            a += 512;
            b += 512;
        } else {
            a = 512 - a;
            b = 512 - b;
        }
        packet[pos[i]] = (u8)a;
        packet[pos[i] + 1] = (u8)b;
        bits = (u16)((bits << 4) | (((a >> 8) & 3) << 2) | ((b >> 8) & 3));
    }
    packet[4] = (u8)(bits >> 8);
    packet[9] = (u8)bits;
    packet[10] = (u8)((fixed_id & 0x0E) | 0xE0);
    packet[13] = 0xF0;
    add_tail(0x00);
}

void end_binding_if_due() {
    if (bind_counter == 0 || PROTOCOL_SticksMoved(0)) {
        bind_counter = 0;
        PROTOCOL_SetBindState(0);
    }
}

void build_packet_2801() {
    switch (state) {
        case WK_BIND:
            build_bind_packet(init_2801);
            bind_counter--;
            end_binding_if_due();
            if (bind_counter == 0) state = WK_BOUND_1;
            break;
        case WK_BOUND_8:
            build_beacon_2801();
            state = WK_BOUND_1;
            if (bind_counter > 0) {
                bind_counter--;
                if (bind_counter == 0) PROTOCOL_SetBindState(0);
            }
            break;
        default:
            build_data_2801();
            state = (WkState)(state + 1);
            break;
    }
}

void build_packet_other() {
    if (bind_counter != 0) {
        bind_counter--;
        build_bind_packet(is(PROTOCOL_WK2601) ? init_2601 : init_2401);
        end_binding_if_due();
    } else if (is(PROTOCOL_WK2601)) {
        build_data_2601();
    } else {
        build_data_2401();
    }
}

void build_packet() {
    if (is(PROTOCOL_WK2801))
        build_packet_2801();
    else
        build_packet_other();
    pkt_num = (u8)((pkt_num + 1) % 12);
}

u16 wk_cb() {
    if (txState == 0) {
        txState = 1;
        build_packet();
        CYRF_WriteDataPacket(packet);
        return 1600;
    }
    txState = 0;
    for (int i = 0; i < TX_WAIT; i++)
        if (CYRF_ReadRegister(CYRF_04_TX_IRQ_STATUS) & 0x02) break;
    if (pkt_num & 3) return 1200;
    radio_ch_ptr = radio_ch_ptr == &radio_ch[2] ? radio_ch : radio_ch_ptr + 1;
    CYRF_ConfigRFChannel(*radio_ch_ptr);
    // Power changes made meanwhile take effect here.
    CYRF_WriteRegister(CYRF_03_TX_CFG, (u8)(0x28 | Model.tx_power));
    return 1200;
}

void cyrf_init() {
    CYRF_WriteRegister(CYRF_03_TX_CFG, (u8)(0x28 | Model.tx_power));
    CYRF_WriteRegs(chip_setup, ARRAY_COUNT(chip_setup));
    CYRF_ConfigSOPCode(sopcodes);
    CYRF_WriteRegs(chip_setup_tail, ARRAY_COUNT(chip_setup_tail));
}

// Bits 8-17 of a stored id move up two places and bits 18-19 into bits 8-9,
// so every 20-bit id the user types keeps all its bits.
u32 id_from_model(u32 f) {
    return ((f << 2) & 0x0FFC00) | ((f >> 10) & 0x300) | (f & 0xFF);
}

void compute_fixed_id() {
    if (Model.fixed_id) {
        fixed_id = id_from_model(Model.fixed_id);
    } else {
        u8 m[6];
        CYRF_GetMfgData(m);
        fixed_id = ((u32)(radio_ch[0] ^ m[0] ^ m[3]) << 16) | ((u32)(radio_ch[1] ^ m[1] ^ m[4]) << 8) |
                   (u32)(radio_ch[2] ^ m[2] ^ m[5]);
    }
    if (is(PROTOCOL_WK2401)) fixed_id |= 1;
}

void wk_initialize() {
    CLOCK_StopTimer();
    if (is(PROTOCOL_WK2601)) repair_options();
    CYRF_Reset();
    cyrf_init();
    CYRF_SetTxRxMode(TX_EN);
    CYRF_FindBestChannels(radio_ch, 3, 4, 4, 80);
    tfp_printf("Radio Channels:");
    for (u8 c : radio_ch) tfp_printf(" %02x", c);
    tfp_printf("\n");
    radio_ch_ptr = radio_ch;
    CYRF_ConfigRFChannel(*radio_ch_ptr);
    pkt_num = 0;
    txState = 0;
    last_beacon = 0;
    memset(packet, 0, sizeof(packet));
    compute_fixed_id();
    if (is(PROTOCOL_WK2801) && Model.fixed_id) {
        state = WK_BOUND_1;
        bind_counter = 0;
    } else {
        bind_counter = BIND_PACKETS;
        state = WK_BIND;
        PROTOCOL_SetBindState(BIND_MS);
    }
    CYRF_ConfigRFChannel(*radio_ch_ptr);
    CLOCK_StartTimer(2800, wk_cb);
}

bool fixed_2801() {
    return is(PROTOCOL_WK2801) && Model.fixed_id;
}
}  // namespace

namespace {
// A fixed-id WK2801 binds on request; the others bind at every start.
void wk_start(int bind) {
    if (!bind) {
        wk_initialize();
    } else if (fixed_2801()) {
        fixed_id = id_from_model(Model.fixed_id);
        bind_counter = 1;
        PROTOCOL_SetBindState(BIND_MS);
    }
}

u8 wk_autobind() {
    return fixed_2801() ? 0 : 1;
}

// Channel counts and options differ between the three models.
uintptr_t wk_own(enum ProtoCmds cmd, bool *done) {
    *done = true;
    switch (cmd) {
        case PROTOCMD_NUMCHAN:
            return is(PROTOCOL_WK2801) ? 8 : is(PROTOCOL_WK2601) ? 7 : 4;
        case PROTOCMD_DEFAULT_NUMCHAN:
            return is(PROTOCOL_WK2801) ? 8 : is(PROTOCOL_WK2601) ? 6 : 4;
        case PROTOCMD_GETOPTIONS:
            if (!is(PROTOCOL_WK2601)) return 0;
            repair_options();
            return reinterpret_cast<uintptr_t>(wk2601_opts);
        default:
            *done = false;
            return 0;
    }
}
}  // namespace

// No chip reset on stop: the WK modules leave the chip as it is.
constexpr ProtoModule module = {
    .start = wk_start, .autobind = wk_autobind, .current_id = MODULE_NoId, .own = wk_own};

uintptr_t WK2x01_Cmds(enum ProtoCmds cmd) {
    return MODULE_Cmds(module, cmd);
}
