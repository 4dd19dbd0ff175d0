// iNAV: plain NRF24L01 packets at 250 kbps with auto-acknowledge, one every
// 4000 us, hopping over 4 channels taken from the link address; the
// receiver answers with telemetry in its acknowledge payloads.
//
// Link address (5 bytes): "RxTx Addr1" low byte, high byte, "RxTx Addr2"
// low byte, high byte, then 0xC5. When both options are 0 the address is
// drawn from the transmitter id and stored in them, so the model keeps it.
// Hop channels: channel i (0 to 3) = 3 + ((address[i] XOR address[4]) + 17 x i) mod 72.
//
// Bind packet (12 bytes), on channel 76 to the bind address 4B 5C 6D 7E 7F:
//   0      0xAE
//   1-5    link address
//   6-9    hop channels
//   10     number of channels carried in data packets
//   11     sum of bytes 0 to 10, modulo 256
// Binding sends at most 4 bind packets and ends early on an acknowledge.
// Data packet (2 + 2 x N bytes, N = channels carried, 4 to 12):
//   0      0x10, OR 0x01 when telemetry is wanted
//   1      packet counter (low 8 bits)
//   2...   channel k (0 to N-1) as 1000..2000, unsigned 16-bit big-endian
// Acknowledge payload (1 to 32 bytes), byte 0 the kind (16-bit values
// little-endian):
//   0x01   1-2 battery 0.01 V, 3-4 current 0.01 A (signed), 5-6 receiver
//          voltage 0.01 V, 7 lost packets, 8-9 altitude in decimetres (signed)
//   0x02   1-4 latitude, 5-8 longitude (thousandths of an arc second,
//          signed), 9-10 altitude in metres (signed), 11-12 speed in cm/s,
//          13-14 heading in tenths of a degree, 15 satellites
//   0x03   1-4 GPS time, packed
//   0x04   1 channels the receiver takes (4 to 16)
#include <cstring>

#include "protocol/checksum.h"
#include "protocol/nrf24_common.h"
#include "protocol/nrf24_telem.h"
#include "protocol/options.h"
#include "target.h"
#include "telemetry.h"

namespace {
enum { HOPS = 4, BIND_LEN = 12, BIND_PACKETS = 4, BIND_MS = 17, BIND_CHANNEL = 76, PERIOD = 4000 };
enum { MAX_DATA_CHANNELS = 12, MIN_CHANNELS = 4, MAX_CHANNELS = 16 };
enum { TELEM_ON = 0, TELEM_OFF = 1 };
enum State : u8 { INAV_BIND, INAV_DATA };

constexpr u8 bind_addr[5] = {0x4B, 0x5C, 0x6D, 0x7E, 0x7F};

u8 packet[2 + 2 * MAX_DATA_CHANNELS];
u8 ack[32];
u8 addr[5];
u8 channels[HOPS];
u8 hop;
u8 counter;
u8 carried;
u8 rx_channels = MAX_CHANNELS;  // what the receiver takes; PROTOCMD_NUMCHAN
bool sent;
State state;

bool telemetry() {
    return Model.proto_opts[0] == TELEM_ON;
}

void make_address() {
    s16 *o = Model.proto_opts;
    if (o[1] == 0 && o[2] == 0) {
        u32 id = NRF24_MakeId(nullptr);
        o[1] = (s16)(u16)id;
        o[2] = (s16)(u16)(id >> 16);
        if (o[1] == 0 && o[2] == 0) o[1] = 1;
    }
    addr[0] = (u8)o[1];
    addr[1] = (u8)((u16)o[1] >> 8);
    addr[2] = (u8)o[2];
    addr[3] = (u8)((u16)o[2] >> 8);
    addr[4] = 0xC5;
    for (int i = 0; i < HOPS; i++) channels[i] = (u8)(3 + ((addr[i] ^ addr[4]) + 17 * i) % 72);
}

void send_bind() {
    packet[0] = 0xAE;
    memcpy(packet + 1, addr, 5);
    memcpy(packet + 6, channels, HOPS);
    packet[10] = carried;
    packet[11] = CHECKSUM_Sum8(packet, 11);
    NRF24_SendOn(BIND_CHANNEL, packet, BIND_LEN);
}

void send_data() {
    packet[0] = (u8)(0x10 | (telemetry() ? 0x01 : 0));
    packet[1] = counter++;
    for (int k = 0; k < carried; k++) {
        u16 v = (u16)NRF24_Scale(k, 1000, 2000);
        packet[2 + 2 * k] = (u8)(v >> 8);
        packet[3 + 2 * k] = (u8)v;
    }
    NRF24_SendOn(channels[hop], packet, (u8)(2 + 2 * carried));
    hop = (u8)((hop + 1) % HOPS);
    if (hop == 0) NRF24_PowerUpdate();
}

void to_data() {
    NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, addr, 5);
    NRF24L01_WriteRegisterMulti(NRF24L01_0A_RX_ADDR_P0, addr, 5);
    state = INAV_DATA;
}

u16 inav_callback() {
    u8 answer = sent ? NRF24_PacketAck() : (u8)PKT_PENDING;
    if (answer == PKT_ACKED && telemetry()) {
        u8 len = NRF24_ReceiveDynamic(ack, sizeof(ack));
        if (len) INAV_ParseAck(ack, len);
    }
    if (state == INAV_BIND) {
        if (answer == PKT_ACKED || !NRF24_BindActive()) {
            if (NRF24_BindActive()) NRF24_BindEnd();
            to_data();
        } else {
            send_bind();
            sent = true;
            NRF24_BindSent();
            return PERIOD;
        }
    }
    send_data();
    sent = true;
    return PERIOD;
}

void inav_start(int) {
    make_address();
    u8 n = Model.num_channels;
    carried = n < MIN_CHANNELS ? (u8)MIN_CHANNELS : n > MAX_DATA_CHANNELS ? (u8)MAX_DATA_CHANNELS : n;
    NRF24_StartTx(NRF24_AckPayloadSetup(BIND_CHANNEL, NRF24L01_BR_250K, bind_addr));
    hop = 0;
    counter = 0;
    sent = false;
    state = INAV_BIND;
    NRF24_BindBegin(BIND_PACKETS, BIND_MS);
    NRF24_StartTimer(PERIOD, inav_callback);
}

u8 inav_channels() {
    return rx_channels;
}

constexpr Nrf24Module module = {.start = inav_start,
                                .num_channels = MAX_CHANNELS,
                                .opts = inav_opts,
                                .telem_opt = 0,
                                .telem_on = TELEM_ON,
                                .telem_type = TELEM_DSM,
                                .autobind = 1,
                                .channels = inav_channels};

u16 le16(const u8 *p) {
    return (u16)(p[0] | p[1] << 8);
}
s32 le32(const u8 *p) {
    return (s32)((u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24);
}

constexpr int gps_fields[] = {TELEM_GPS_LAT,   TELEM_GPS_LONG,    TELEM_GPS_ALT,
                              TELEM_GPS_SPEED, TELEM_GPS_HEADING, TELEM_GPS_SATCOUNT};

void set(int idx, s32 v) {
    Telemetry.value[idx] = v;
    TELEMETRY_SetUpdated(idx);
}
}  // namespace

int INAV_ParseAck(const u8 *p, int len) {
    if (!p || len < 1) return 0;
    switch (p[0]) {
        case 0x01:
            if (len < 10) return 0;
            set(TELEM_DSM_FLOG_VOLT2, le16(p + 1));
            set(TELEM_DSM_AMPS1, (s16)le16(p + 3));
            set(TELEM_DSM_FLOG_VOLT1, le16(p + 5));
            set(TELEM_DSM_FLOG_FRAMELOSS, p[7]);
            set(TELEM_DSM_ALTITUDE, (s16)le16(p + 8));
            return 1;
        case 0x02:
            if (len < 16) return 0;
            Telemetry.gps.latitude = le32(p + 1);
            Telemetry.gps.longitude = le32(p + 5);
            Telemetry.gps.altitude = (s16)le16(p + 9) * 1000;
            Telemetry.gps.velocity = le16(p + 11) * 10u;
            Telemetry.gps.heading = le16(p + 13);
            Telemetry.gps.satcount = p[15];
            for (int idx : gps_fields) TELEMETRY_SetUpdated(idx);
            return 1;
        case 0x03:
            if (len < 5) return 0;
            Telemetry.gps.time = (u32)le32(p + 1);
            TELEMETRY_SetUpdated(TELEM_GPS_TIME);
            return 1;
        case 0x04:
            if (len < 2) return 0;
            rx_channels = p[1] < MIN_CHANNELS   ? (u8)MIN_CHANNELS
                          : p[1] > MAX_CHANNELS ? (u8)MAX_CHANNELS
                                                : p[1];
            return 1;
        default:
            return 0;
    }
}

uintptr_t INAV_Cmds(enum ProtoCmds cmd) {
    return NRF24_Cmds(module, cmd);
}
