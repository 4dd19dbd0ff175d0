// Bayang: XN297 frames (whitened) at 1 Mbps, 15-byte payloads every 450 us,
// hopping over 4 channels; 10 bind packets; optional telemetry from the
// flight controller between packets.
//
// Hop channels: 0, a, a + 32, a + 64 with a = (id AND 0x1F) + 16.
// Addresses (XN297, 5 bytes): bind 0x42 0x59 0x41 0x4E 0x47 ("BYANG"),
// data = id bytes: draw 0 bits 0-7, 8-15, 16-23, 24-31, then draw 1 bits 0-7.
//
// Bind packet (15 bytes):
//   0      0xA4
//   1-5    data address
//   6-9    hop channels
//   10     1 when telemetry is on, else 0
//   11-13  0
//   14     sum of bytes 0 to 13, modulo 256
// Data packet (15 bytes):
//   0      0xA5
//   1      switch functions: bit i set while channel 5 + i is on (i 0 to 6,
//          channels 5 to 11)
//   2      bit 0: telemetry on
//   3-4    aileron  0..1023, big-endian (bits 9-8 in byte 3)
//   5-6    elevator 0..1023
//   7-8    throttle 0..1023
//   9-10   rudder   0..1023
//   11     packet counter (low 8 bits)
//   12-13  data address bytes 0 and 1
//   14     sum of bytes 0 to 13, modulo 256
// Receiver telemetry (15 bytes, taken only with byte 0 = 0x85 and a valid
// byte-14 sum over bytes 0 to 13):
//   3      bits 2-0 voltage 1 high bits, bit 3 fade flag
//   4      voltage 1 low byte
//   5-6    voltage 2 (bits 2-0 of byte 5, then the low byte)
//   7      holds / 2
#include <cstring>

#include "protocol/checksum.h"
#include "protocol/nrf24_common.h"
#include "protocol/nrf24_telem.h"
#include "protocol/options.h"
#include "target.h"
#include "telemetry.h"

namespace {
enum { PKT_LEN = 15, HOPS = 4, BIND_PACKETS = 10, BIND_MS = 4, PERIOD = 450 };
enum { PKT_BIND = 0xA4, PKT_DATA = 0xA5, PKT_TELEM = 0x85 };
enum { TELEM_OFF = 0, TELEM_ON = 1 };
enum { SEND_STEP = 250, LISTEN_STEP = 50, LISTENS = 4, SPAN = 1000 };

constexpr u8 bind_addr[5] = {0x42, 0x59, 0x41, 0x4E, 0x47};

u8 packet[PKT_LEN];
u8 rx[PKT_LEN];
u8 data_addr[5];
u8 channels[HOPS];
u8 hop;
u8 counter;
u8 step;  // with telemetry: 0 send, 1 to 4 listen
u16 span_calls;
u16 span_received;
u16 last_span_received;
bool have_last_span;

bool telemetry() {
    return Model.proto_opts[0] == TELEM_ON;
}

void put10(u8 *p, int idx) {
    s32 v = NRF24_Scale(idx, 0, 1023);
    p[0] = (u8)(v >> 8);
    p[1] = (u8)v;
}

void build_bind() {
    memset(packet, 0, sizeof(packet));
    packet[0] = PKT_BIND;
    memcpy(packet + 1, data_addr, 5);
    memcpy(packet + 6, channels, HOPS);
    packet[10] = telemetry() ? 1 : 0;
    packet[14] = CHECKSUM_Sum8(packet, 14);
}

void build_data() {
    packet[0] = PKT_DATA;
    packet[1] = NRF24_SwitchBits(7);
    packet[2] = telemetry() ? 1 : 0;
    put10(packet + 3, NRF24_AIL);
    put10(packet + 5, NRF24_ELE);
    put10(packet + 7, NRF24_THR);
    put10(packet + 9, NRF24_RUD);
    packet[11] = counter++;
    packet[12] = data_addr[0];
    packet[13] = data_addr[1];
    packet[14] = CHECKSUM_Sum8(packet, 14);
}

void send() {
    if (NRF24_BindActive()) {
        build_bind();
        NRF24_SendOn(channels[hop], packet, PKT_LEN);
        if (NRF24_BindSent()) XN297_SetTXAddr(data_addr, 5);
    } else {
        build_data();
        NRF24_SendOn(channels[hop], packet, PKT_LEN);
    }
    hop = (u8)((hop + 1) % HOPS);
    if (hop == 0) NRF24_PowerUpdate();
}

u16 bayang_callback() {
    if (!telemetry()) {
        send();
        return PERIOD;
    }
    BAYANG_CountTelemetrySpan();
    if (step == 0) {
        NRF24_SetMode(TX_EN);
        send();
        step = 1;
        return SEND_STEP;
    }
    if (step == 1) NRF24_SetMode(RX_EN);
    if (NRF24_Receive(rx, PKT_LEN)) BAYANG_ParseTelemetry(rx, PKT_LEN);
    step = (u8)(step == LISTENS ? 0 : step + 1);
    return LISTEN_STEP;
}

void make_id() {
    u32 d[4];
    NRF24_MakeId(d);
    for (int i = 0; i < 4; i++) data_addr[i] = (u8)(d[0] >> (8 * i));
    data_addr[4] = (u8)d[1];
    u8 a = (u8)((d[0] & 0x1F) + 16);
    channels[0] = 0;
    channels[1] = a;
    channels[2] = (u8)(a + 32);
    channels[3] = (u8)(a + 64);
}

void bayang_start(int) {
    make_id();
    NRF24_StartTx({
        .framing = NRF24_XN297,
        .bitrate = NRF24L01_BR_1M,
        .payload_width = PKT_LEN + 2,  // payload and XN297 CRC
        .tx_addr = bind_addr,
        .rx_addr = data_addr,
    });
    hop = 0;
    counter = 0;
    step = 0;
    BAYANG_ResetTelemetry();
    NRF24_BindBegin(BIND_PACKETS, BIND_MS);
    NRF24_StartTimer(PERIOD, bayang_callback);
}

constexpr Nrf24Module module = {.start = bayang_start,
                                .num_channels = 11,
                                .opts = bay_opts,
                                .telem_opt = 0,
                                .telem_on = TELEM_ON,
                                .telem_type = TELEM_DSM,
                                .autobind = 1};
}  // namespace

void BAYANG_ResetTelemetry() {
    span_calls = 0;
    span_received = 0;
    last_span_received = 0;
    have_last_span = false;
}

int BAYANG_ParseTelemetry(const u8 *p, int len) {
    if (!p || len < PKT_LEN || p[0] != PKT_TELEM || CHECKSUM_Sum8(p, 14) != p[14]) return 0;
    Telemetry.value[TELEM_DSM_FLOG_VOLT1] = ((p[3] & 7) << 8) | p[4];
    Telemetry.value[TELEM_DSM_FLOG_VOLT2] = ((p[5] & 7) << 8) | p[6];
    Telemetry.value[TELEM_DSM_FLOG_HOLDS] = p[7] * 2;
    Telemetry.value[TELEM_DSM_FLOG_FADESL] = (p[3] & 0x08) ? 100 : 0;
    TELEMETRY_SetUpdated(TELEM_DSM_FLOG_VOLT1);
    TELEMETRY_SetUpdated(TELEM_DSM_FLOG_VOLT2);
    TELEMETRY_SetUpdated(TELEM_DSM_FLOG_HOLDS);
    TELEMETRY_SetUpdated(TELEM_DSM_FLOG_FADESL);
    if (span_received < 0xFFFF) span_received++;
    return 1;
}

void BAYANG_CountTelemetrySpan() {
    if (++span_calls < SPAN) return;
    Telemetry.value[TELEM_DSM_FLOG_FRAMELOSS] = span_received;
    if (have_last_span && span_received < last_span_received) TELEMETRY_SetUpdated(TELEM_DSM_FLOG_FRAMELOSS);
    last_span_received = span_received;
    have_last_span = true;
    span_calls = 0;
    span_received = 0;
}

uintptr_t Bayang_Cmds(enum ProtoCmds cmd) {
    return NRF24_Cmds(module, cmd);
}
