// V202 (and the JXD-506 variant): 16-byte packets every 4000 us at 1 Mbps
// (or 250 kbps), two packets per hop channel over 16 channels taken from one
// of four fixed rows, each send waiting for the previous one to leave.
//
// Packet (16 bytes):
//   0      throttle 0..255 (bind: 0)
//   1-3    rudder, elevator, aileron in sign-magnitude form: 128..255 as is,
//          below 128 sent as 127 - value (bind: 0)
//   4-6    0x40 each, trims centred (bind: 0)
//   7-9    transmitter id
//   10     flags, high byte (bind: FLAG_BIND high byte)
//   11     0; JXD-506: FLAG_START_STOP, FLAG_CAMERA_DN, FLAG_CAMERA_UP
//   12-13  0; JXD-506: 0x40 each
//   14     flags, low byte (bind: FLAG_BIND low byte)
//   15     sum of bytes 0 to 14, modulo 256
#include <cstring>

#include "music.h"
#include "protocol/checksum.h"
#include "protocol/nrf24_common.h"
#include "protocol/options.h"
#include "target.h"

namespace {
enum { PKT_LEN = 16, HOPS = 16, BIND_PACKETS = 5, BIND_MS = 20 };
enum { FORMAT_V202 = 0, FORMAT_JXD506 = 1 };
enum { BITRATE_1MBPS = 0, BITRATE_250KBPS = 1 };

enum {
    FLAG_CAMERA = 0x0001,
    FLAG_VIDEO = 0x0002,
    FLAG_FLIP = 0x0004,
    FLAG_UNK9 = 0x0008,
    FLAG_LED = 0x0010,
    FLAG_UNK10 = 0x0020,
    FLAG_BIND = 0x00C0,
    FLAG_HEADLESS = 0x0200,
    FLAG_MAG_CAL_X = 0x0800,
    FLAG_MAG_CAL_Y = 0x2000,
    FLAG_EMERGENCY = 0x8000,
};
// Byte 11 of the JXD-506.
enum { FLAG_CAMERA_UP = 0x01, FLAG_CAMERA_DN = 0x02, FLAG_START_STOP = 0x40 };

// A start runs V202_INIT2, V202_BIND2, V202_DATA when binding, and V202_INIT2_NO_BIND, V202_DATA
// otherwise.
enum Phase : u8 { V202_INIT2 = 0, V202_INIT2_NO_BIND, V202_BIND1, V202_BIND2, V202_DATA };

constexpr u8 freq_hopping[4][HOPS] = {
    {0x27, 0x1B, 0x39, 0x28, 0x24, 0x22, 0x2E, 0x36, 0x19, 0x21, 0x29, 0x14, 0x1E, 0x12, 0x2D, 0x18},
    {0x2E, 0x33, 0x25, 0x38, 0x19, 0x12, 0x18, 0x16, 0x2A, 0x1C, 0x1F, 0x37, 0x2F, 0x23, 0x34, 0x10},
    {0x11, 0x1A, 0x35, 0x24, 0x28, 0x18, 0x25, 0x2A, 0x32, 0x2C, 0x14, 0x27, 0x36, 0x34, 0x1C, 0x17},
    {0x22, 0x27, 0x17, 0x39, 0x34, 0x28, 0x2B, 0x1D, 0x18, 0x2A, 0x21, 0x38, 0x10, 0x26, 0x20, 0x1F},
};

constexpr u8 rx_addr_p0[5] = {0x66, 0x88, 0x68, 0x68, 0x68};
constexpr u8 rx_addr_p1[5] = {0x88, 0x66, 0x86, 0x86, 0x86};

u8 packet[PKT_LEN];
u8 packet_sent;
u8 tx_id[3];
u8 rf_channels[HOPS];
u8 rf_ch_num;
u16 counter;
u32 packet_counter;
// Packets between LED flips; above 512 means steadily on, 63 or less steadily off.
u16 led_blink_count;
u8 throttle, rudder, elevator, aileron;
// Kept from packet to packet: set_flag changes single bits, so the LED state survives
// read_controls.
u16 flags;
Phase phase;

bool jxd506() {
    return Model.proto_opts[0] == FORMAT_JXD506;
}

void v202_init() {
    NRF24L01_Initialize();
    NRF24L01_WriteReg(NRF24L01_00_CONFIG, 0x0C);  // CRC on, 2 bytes, powered down
    NRF24L01_WriteReg(NRF24L01_01_EN_AA, 0x00);
    NRF24L01_WriteReg(NRF24L01_02_EN_RXADDR, 0x3F);
    NRF24L01_WriteReg(NRF24L01_03_SETUP_AW, 0x03);
    NRF24L01_WriteReg(NRF24L01_04_SETUP_RETR, 0xFF);
    NRF24L01_WriteReg(NRF24L01_05_RF_CH, 0x08);
    NRF24L01_SetBitrate(Model.proto_opts[2] == BITRATE_250KBPS ? NRF24L01_BR_250K : NRF24L01_BR_1M);
    NRF24L01_SetPower(Model.tx_power);
    NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x70);
    for (u8 i = 0; i < 4; i++) NRF24L01_WriteReg((u8)(NRF24L01_0C_RX_ADDR_P2 + i), (u8)(0xC3 + i));
    for (u8 i = 0; i < 6; i++) NRF24L01_WriteReg((u8)(NRF24L01_11_RX_PW_P0 + i), PKT_LEN);
    NRF24L01_WriteReg(NRF24L01_17_FIFO_STATUS, 0x00);
    NRF24L01_WriteRegisterMulti(NRF24L01_0A_RX_ADDR_P0, rx_addr_p0, 5);
    NRF24L01_WriteRegisterMulti(NRF24L01_0B_RX_ADDR_P1, rx_addr_p1, 5);
    NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, rx_addr_p0, 5);
    NRF24L01_DetectBK2421(BK2421_2MBPS);
}

void v202_init2() {
    NRF24L01_FlushTx();
    // No packet is on its way yet, so the first still_sending does not wait for one.
    packet_sent = 0;
    rf_ch_num = 0;
    NRF24L01_SetTxRxMode(TX_EN);
    NRF24L01_WriteReg(NRF24L01_00_CONFIG, 0x0E);  // powered up
}

// Uses the low 24 bits of id. The byte sum picks the row by bits 0-1 and an offset of 0 to 7 by
// bits 2-4. For 0x123456 the sum is 0x9C, which gives row 0 and offset 7: 0x27 becomes 0x2E, while
// 0x39 becomes 0x40 and then 0x3D.
void set_tx_id(u32 id) {
    tx_id[0] = (u8)(id >> 16);
    tx_id[1] = (u8)(id >> 8);
    tx_id[2] = (u8)id;
    u8 sum = (u8)(tx_id[0] + tx_id[1] + tx_id[2]);
    const u8 *row = freq_hopping[sum & 0x03];
    u8 increment = (u8)((sum & 0x1E) >> 2);
    for (int i = 0; i < HOPS; i++) {
        u8 v = (u8)(row[i] + increment);
        // A channel number ending in 0 is avoided by the receivers.
        if ((v & 0x0F) == 0) v = (u8)(v - 3);
        rf_channels[i] = v;
    }
}

u8 convert_channel(int n) {
    s32 v = NRF24_Stick(n);
    // Adding 256 keeps the value positive before halving: -100 % gives 1 >> 1 = 0, centre 128,
    // +100 % 511 >> 1 = 255.
    return (u8)((v * 255 / CHAN_MAX_VALUE + 256) >> 1);
}

u8 sign_magnitude(u8 v) {
    // The lower half is turned round so that the low bits grow away from centre: 127 becomes 0,
    // and 0 becomes 127.
    return v >= 128 ? v : (u8)(127 - v);
}

void set_flag(u16 flag, bool on) {
    if (on)
        flags |= flag;
    else
        flags &= (u16)~flag;
}

// Channel 5 sets the rate. Its ends return values outside the blinking range of blink_led; between
// them the result falls from 511 to 65, with 288 at centre, about 1.15 s between flips at 4 ms a
// packet.
u16 led_period() {
    s32 v = Channels[4];
    if (v <= CHAN_MIN_VALUE) return 513;
    if (v >= CHAN_MAX_VALUE) return 63;
    return (u16)(288 - v * 448 / 20000);
}

void read_controls() {
    throttle = convert_channel(NRF24_THR);
    rudder = sign_magnitude(convert_channel(NRF24_RUD));
    elevator = sign_magnitude(convert_channel(NRF24_ELE));
    aileron = sign_magnitude(convert_channel(NRF24_AIL));

    u16 period = led_period();
    if (period != led_blink_count) {
        led_blink_count = period;
        // Shortens the running count too, so a faster rhythm starts at once and not after the old,
        // longer wait.
        if (counter > period) counter = period;
    }
    u8 n = Model.num_channels;
    set_flag(FLAG_FLIP, NRF24_ChannelOn(6));
    set_flag(FLAG_CAMERA, n >= 7 && NRF24_ChannelOn(7));
    set_flag(FLAG_VIDEO, n >= 8 && NRF24_ChannelOn(8));
    set_flag(FLAG_HEADLESS, n >= 9 && NRF24_ChannelOn(9));
    if (jxd506()) {
        set_flag(FLAG_EMERGENCY, n > 10 && NRF24_ChannelOn(11));
        // On the JXD-506 channel 10 drives FLAG_START_STOP in byte 11 instead, so the calibration
        // bits are held at 0.
        set_flag(FLAG_MAG_CAL_X, false);
        set_flag(FLAG_MAG_CAL_Y, false);
    } else {
        set_flag(FLAG_EMERGENCY, false);
        set_flag(FLAG_MAG_CAL_X, n >= 10 && NRF24_ChannelOn(10));
        set_flag(FLAG_MAG_CAL_Y, n > 10 && NRF24_ChannelOn(11));
    }
    if ((packet_counter & 0xFF) == 1) {
        tfp_printf("Raw channels: %d, %d, %d, %d, %d, %d, %d, %d\n", Channels[0], Channels[1], Channels[2],
                   Channels[3], Channels[4], Channels[5], Channels[6], Channels[7]);
        tfp_printf("Aileron %d, elevator %d, throttle %d, rudder %d, led_blink_count %d\n", aileron, elevator,
                   throttle, rudder, led_blink_count);
    }
}

void send_packet(bool bind) {
    memset(packet, 0, sizeof(packet));
    if (bind) {
        flags = FLAG_BIND;
    } else {
        read_controls();
        packet[0] = throttle;
        packet[1] = rudder;
        packet[2] = elevator;
        packet[3] = aileron;
        packet[4] = packet[5] = packet[6] = 0x40;
        if (jxd506()) {
            u8 extra = 0;
            if (NRF24_ChannelOn(10)) extra |= FLAG_START_STOP;
            if (Model.num_channels >= 12) {
                if (Channels[11] <= -5000) extra |= FLAG_CAMERA_DN;
                if (Channels[11] >= 5000) extra |= FLAG_CAMERA_UP;
            }
            packet[11] = extra;
            packet[12] = packet[13] = 0x40;
        }
    }
    memcpy(packet + 7, tx_id, 3);
    packet[10] = (u8)(flags >> 8);
    packet[14] = (u8)flags;
    packet[15] = CHECKSUM_Sum8(packet, PKT_LEN - 1);

    packet_sent = 0;
    u8 channel = rf_channels[rf_ch_num / 2];
    rf_ch_num = (u8)((rf_ch_num + 1) & 31);
    NRF24L01_WriteReg(NRF24L01_05_RF_CH, channel);
    NRF24L01_FlushTx();
    NRF24L01_WritePayload(packet, PKT_LEN);
    packet_counter++;
    packet_sent = 1;
    if (rf_ch_num == 0) NRF24_PowerUpdate();
}

// True while the previous packet has not left the chip.
bool still_sending() {
    // Any state other than PKT_ACKED counts as pending; the callback then tries again 100 us
    // later, with the hop position and counters untouched.
    if (!packet_sent || NRF24_PacketAck() == PKT_ACKED) return false;
    tfp_printf("Packet not sent yet\n");
    return true;
}

void blink_led() {
    if (led_blink_count > 512) {
        flags |= FLAG_LED;
    } else if (led_blink_count <= 63) {
        flags &= (u16)~FLAG_LED;
    } else if (--counter == 0) {
        counter = led_blink_count;
        flags ^= FLAG_LED;
    }
}

u16 v202_callback() {
    switch (phase) {
        case V202_INIT2:
            v202_init2();
            MUSIC_Play(MUSIC_TELEMALARM1);
            phase = V202_BIND2;
            return 150;
        case V202_INIT2_NO_BIND:
            v202_init2();
            phase = V202_DATA;
            return 150;
        case V202_BIND1:
            send_packet(true);
            if (convert_channel(NRF24_THR) >= 240) phase = V202_BIND2;
            return 4000;
        case V202_BIND2:
            if (still_sending()) return 100;
            send_packet(true);
            if (--counter == 0) {
                counter = led_blink_count;
                // FLAG_BIND would otherwise stay in the data packets, as no set_flag call clears
                // it.
                flags = 0;
                PROTOCOL_SetBindState(0);
                MUSIC_Play(MUSIC_DONE_BINDING);
                phase = V202_DATA;
            }
            return 4000;
        case V202_DATA:
            // The LED keeps its rhythm in packets: a retry is not a packet.
            if (still_sending()) return 100;
            // Comes before send_packet so that a flip goes out in this same packet.
            blink_led();
            send_packet(false);
            return 4000;
    }
    return 4000;
}

void v202_start(int bind) {
    if (Model.proto_opts[1]) bind = 1;  // "Re-bind": every start binds
    NRF24_PowerInit();
    packet_counter = 0;
    led_blink_count = 512;
    flags = 0;
    v202_init();
    if (bind) {
        phase = V202_INIT2;
        counter = BIND_PACKETS;
        PROTOCOL_SetBindState(BIND_MS);
    } else {
        phase = V202_INIT2_NO_BIND;
        counter = 250;
    }
    set_tx_id(NRF24_MakeId(nullptr));
    NRF24_StartTimer(50000, v202_callback);
}

constexpr Nrf24Module module = {
    .start = v202_start, .num_channels = 12, .default_channels = 6, .opts = v202_opts};
}  // namespace

uintptr_t V202_Cmds(enum ProtoCmds cmd) {
    return NRF24_Cmds(module, cmd);
}
