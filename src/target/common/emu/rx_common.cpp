// What the bench receivers share: scaling, checksums, the answer path and
// the table of receivers by protocol.
#include "target/common/emu/rx_decode.h"

#include "protocol/spi/nrf24l01.h"
#include "target/common/emu/rx_internal.h"

s32 RXD_Scale(s32 v, s32 lo, s32 hi) {
    s64 num = (s64)(v - lo) * 20000 - (s64)(hi - lo) * 10000;
    s64 den = hi - lo;
    if (den < 0) {
        num = -num;
        den = -den;
    }
    // Round half away from zero so that centre values land on 0.
    s64 q = num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den);
    return (s32)q;
}

u8 RXD_Sum(const u8 *p, int n) {
    u8 s = 0;
    for (int i = 0; i < n; i++) s = (u8)(s + p[i]);
    return s;
}

u8 RXD_Xor(const u8 *p, int n) {
    u8 s = 0;
    for (int i = 0; i < n; i++) s ^= p[i];
    return s;
}

void RXD_Reply(int chip, const u8 *data, unsigned len, int framing) {
    AIR_Reply(chip, data, len, framing);
}

namespace {
const RxDecoder *current;
int published_bound;

void start(int protocol) {
    current = RXD_Find(protocol);
    if (current) current->reset();
    published_bound = 0;  // the bench powers the receiver on unbound
}

u8 nrf_rate(u16 rf_setup) {
    if (rf_setup & 0x20) return NRF24L01_BR_250K;
    return rf_setup & 0x08 ? NRF24L01_BR_2M : NRF24L01_BR_1M;
}

// The servo values of the channels the model sends.
void publish() {
    s32 v[RX_SERVOS];
    current->servos(v);
    u16 carried = 0;
    for (int i = 0; i < RX_SERVOS && i < Model.num_channels; i++)
        if (v[i] != RX_NO_SERVO) carried |= (u16)(1u << i);
    RX_SetServos(v, carried);
}

void heard(const AirFrame *a) {
    if (!current || (a->module != CC2500 && a->module != NRF24L01)) return;
    RxFrame f = {a->module, a->channel, 0, 0, {}, a->len, a->data, a->end_us};
    if (a->module == NRF24L01) {
        f.rate = nrf_rate(a->param);
        f.addr_len = a->id_len > 5 ? 5 : a->id_len;
    } else {
        f.addr_len = 2;  // the sync word
    }
    for (int i = 0; i < f.addr_len; i++) f.addr[i] = a->id[i];
    switch (current->air(&f)) {
        case RX_HEARD:
            RX_CountReceived();
            RX_Acknowledge();
            publish();
            break;
        case RX_MISSED:
            RX_CountMissed();
            break;
        case RX_BAD:
            RX_CountBad();
            break;
        default:
            break;
    }
    int bound = current->bound();
    if (bound != published_bound) RX_SetBound(bound);
    published_bound = bound;
}

RxTelemCheck telemetry_check(int protocol, int id, s32 value) {
    const RxDecoder *d = RXD_Find(protocol);
    int r = d ? d->telemetry(id, value) : 0;
    return r > 0 ? RX_TELEM_OK : r < 0 ? RX_TELEM_RANGE : RX_TELEM_NOT_CARRIED;
}
}  // namespace

const RxFamily rx_frsky = {"FrSky", start, heard, telemetry_check};
const RxFamily rx_cc2500 = {"CC2500", start, heard, nullptr};
const RxFamily rx_nrf24 = {"NRF24L01", start, heard, telemetry_check};

void RX_Nrf24Listening(int module) {
    if (current && current->listening) current->listening(module);
}

const RxDecoder *RXD_Find(int protocol) {
    switch (protocol) {
        case PROTOCOL_FRSKY2WAY:
            return &rxd_frsky2way;
        case PROTOCOL_FRSKY1WAY:
            return &rxd_frsky1way;
        case PROTOCOL_FRSKYX:
            return &rxd_frskyx;
        case PROTOCOL_SKYARTEC:
            return &rxd_skyartec;
        case PROTOCOL_SFHSS:
            return &rxd_sfhss;
        default:
            return RXD_FindNrf24(protocol);
    }
}
