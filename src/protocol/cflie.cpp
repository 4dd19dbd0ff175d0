// CFlie: plain NRF24L01 packets to address E7 E7 E7 E7 E7 with
// auto-acknowledge and acknowledge payloads (dynamic payload lengths), one
// packet every 10000 us, 500-us steps while the previous one waits for its
// acknowledge.
//
// Link: Model.fixed_id = rate x 100 + channel (rate 0: 250 kbps, 1: 1 Mbps,
// 2: 2 Mbps; any higher rate digit counts as 0). Without a fixed id the
// module searches on channel 0 at 250 kbps with search packets until one is
// acknowledged (endless binding until then), and flies on that link.
//
// Search packet (1 byte): 0xFF.
// Data packet (10 bytes):
//   0      0x30
//   1-2    roll (aileron)  -10000..10000, signed 16-bit little-endian
//   3-4    pitch (elevator), the same
//   5-6    yaw (rudder), the same
//   7-8    thrust 0..60000, unsigned 16-bit little-endian (throttle)
//   9      bit 0: channel 5 on; bit 7: telemetry wanted
// Acknowledge payload (1 to 32 bytes), byte 0 the kind:
//   0x01   bytes 1-2 battery voltage in 0.01 V, bytes 3-4 receiver voltage
//          in 0.01 V (unsigned 16-bit little-endian), byte 5 lost packets
//   0x02   bytes 1-2 altitude in decimetres (signed 16-bit little-endian)
//   others carry nothing shown
#include <cstring>

#include "protocol/nrf24_common.h"
#include "protocol/nrf24_telem.h"
#include "protocol/options.h"
#include "target.h"
#include "telemetry.h"

namespace {
enum { DATA_LEN = 10, PERIOD = 10000, ACK_STEP = 500, SEARCH_CHANNEL = 0 };
enum { TELEM_OFF = 0, TELEM_ON = 1 };
enum State : u8 { CFLIE_SEARCH, CFLIE_SEARCH_WAIT, CFLIE_DATA, CFLIE_DATA_WAIT };

constexpr u8 address[5] = {0xE7, 0xE7, 0xE7, 0xE7, 0xE7};

u8 packet[DATA_LEN];
u8 ack[32];
State state;

bool telemetry() {
    return Model.proto_opts[0] == TELEM_ON;
}

void put16(u8 *p, u16 v) {
    p[0] = (u8)v;
    p[1] = (u8)(v >> 8);
}

void send_search() {
    const u8 search = 0xFF;
    NRF24_Send(&search, 1);
}

void send_data() {
    packet[0] = 0x30;
    put16(packet + 1, (u16)(s16)NRF24_Stick(NRF24_AIL));
    put16(packet + 3, (u16)(s16)NRF24_Stick(NRF24_ELE));
    put16(packet + 5, (u16)(s16)NRF24_Stick(NRF24_RUD));
    put16(packet + 7, (u16)NRF24_Scale(NRF24_THR, 0, 60000));
    packet[9] = (u8)((NRF24_SwitchOn(5) ? 0x01 : 0) | (telemetry() ? 0x80 : 0));
    NRF24_Send(packet, DATA_LEN);
}

// After an acknowledge: its payload, when telemetry is on.
void take_ack() {
    if (!telemetry()) return;
    u8 len = NRF24_ReceiveDynamic(ack, sizeof(ack));
    if (len) CFLIE_ParseAck(ack, len);
}

u16 cflie_callback() {
    switch (state) {
        case CFLIE_SEARCH:
            send_search();
            state = CFLIE_SEARCH_WAIT;
            return ACK_STEP;
        case CFLIE_SEARCH_WAIT:
            switch (NRF24_PacketAck()) {
                case PKT_ACKED:
                    NRF24_BindEnd();
                    state = CFLIE_DATA;
                    return ACK_STEP;
                case PKT_TIMEOUT:
                    state = CFLIE_SEARCH;
                    return PERIOD - ACK_STEP;
                default:
                    return ACK_STEP;
            }
        case CFLIE_DATA:
            NRF24_PowerUpdate();
            send_data();
            state = CFLIE_DATA_WAIT;
            return ACK_STEP;
        case CFLIE_DATA_WAIT:
            switch (NRF24_PacketAck()) {
                case PKT_ACKED:
                    take_ack();
                    state = CFLIE_DATA;
                    return PERIOD - ACK_STEP;
                case PKT_TIMEOUT:
                    state = CFLIE_DATA;
                    return PERIOD - ACK_STEP;
                default:
                    return ACK_STEP;
            }
    }
    return PERIOD;
}

void cflie_start(int) {
    tfp_printf("cflie init\n");
    u32 id = Model.fixed_id;
    u8 channel = SEARCH_CHANNEL;
    u8 rate = NRF24L01_BR_250K;
    if (id) {
        channel = (u8)(id % 100);
        switch (id / 100) {
            case 1:
                rate = NRF24L01_BR_1M;
                break;
            case 2:
                rate = NRF24L01_BR_2M;
                break;
            default:
                rate = NRF24L01_BR_250K;
                break;
        }
    }
    NRF24_StartTx(NRF24_AckPayloadSetup(channel, rate, address));
    if (id) {
        state = CFLIE_DATA;
    } else {
        NRF24_BindBegin(0, 0xFFFFFFFFu);
        state = CFLIE_SEARCH;
    }
    NRF24_StartTimer(PERIOD, cflie_callback);
}

constexpr Nrf24Module module = {.start = cflie_start,
                                .num_channels = 5,
                                .opts = cflie_opts,
                                .telem_opt = 0,
                                .telem_on = TELEM_ON,
                                .telem_type = TELEM_DSM};

u16 le16(const u8 *p) {
    return (u16)(p[0] | p[1] << 8);
}
}  // namespace

int CFLIE_ParseAck(const u8 *p, int len) {
    if (!p || len < 1) return 0;
    switch (p[0]) {
        case 0x01:
            if (len < 6) return 0;
            Telemetry.value[TELEM_DSM_FLOG_VOLT2] = le16(p + 1);
            Telemetry.value[TELEM_DSM_FLOG_VOLT1] = le16(p + 3);
            Telemetry.value[TELEM_DSM_FLOG_FRAMELOSS] = p[5];
            TELEMETRY_SetUpdated(TELEM_DSM_FLOG_VOLT2);
            TELEMETRY_SetUpdated(TELEM_DSM_FLOG_VOLT1);
            TELEMETRY_SetUpdated(TELEM_DSM_FLOG_FRAMELOSS);
            return 1;
        case 0x02:
            if (len < 3) return 0;
            Telemetry.value[TELEM_DSM_ALTITUDE] = (s16)le16(p + 1);
            TELEMETRY_SetUpdated(TELEM_DSM_ALTITUDE);
            return 1;
        default:
            return 0;
    }
}

uintptr_t CFlie_Cmds(enum ProtoCmds cmd) {
    switch (cmd) {
        case PROTOCMD_INIT:
        case PROTOCMD_BIND:
        case PROTOCMD_DEINIT:
        case PROTOCMD_RESET:
            tfp_printf("CFlie_Cmds %d\n", (int)cmd);
            break;
        default:
            break;
    }
    return NRF24_Cmds(module, cmd);
}
