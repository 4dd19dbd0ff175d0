// The bench receiver's frame: which family listens for the model's protocol,
// the link it reports (bound, counters, servo values) and the telemetry
// values asked of it. The families (rx_*.cpp) do the protocols.
//
// The link is written in tick context and read by the main thread; a
// sequence count around each write lets a reader interrupted by the tick
// retry, so a snapshot never mixes two packets. Telemetry requests go the
// other way: written by the main thread, read in tick context, each value
// published before its flag.
#include <atomic>
#include <cstdio>

#include "common.h"
#include "target/common/emu/rx_model.h"
#include "telemetry.h"

extern const RxFamily rx_devo;
extern const RxFamily rx_dsm;
extern const RxFamily rx_flysky;
extern const RxFamily rx_afhds2a;
extern const RxFamily rx_hubsan;
extern const RxFamily rx_j6pro;
extern const RxFamily rx_wk2x01;
extern const RxFamily rx_joysway;
extern const RxFamily rx_frsky, rx_cc2500, rx_nrf24;

namespace {
struct Registration {
    int protocol;
    const RxFamily *family;
};
// Protocol id -> its receiver. A protocol missing here has no bench receiver.
constexpr Registration registrations[] = {
    {PROTOCOL_DEVO, &rx_devo},       {PROTOCOL_DSM2, &rx_dsm},        {PROTOCOL_DSMX, &rx_dsm},
    {PROTOCOL_FLYSKY, &rx_flysky},   {PROTOCOL_AFHDS2A, &rx_afhds2a}, {PROTOCOL_HUBSAN, &rx_hubsan},
    {PROTOCOL_J6PRO, &rx_j6pro},     {PROTOCOL_WK2801, &rx_wk2x01},   {PROTOCOL_WK2601, &rx_wk2x01},
    {PROTOCOL_WK2401, &rx_wk2x01},   {PROTOCOL_JOYSWAY, &rx_joysway}, {PROTOCOL_FRSKY2WAY, &rx_frsky},
    {PROTOCOL_FRSKY1WAY, &rx_frsky}, {PROTOCOL_FRSKYX, &rx_frsky},    {PROTOCOL_SKYARTEC, &rx_cc2500},
    {PROTOCOL_SFHSS, &rx_cc2500},    {PROTOCOL_V202, &rx_nrf24},      {PROTOCOL_SLT, &rx_nrf24},
    {PROTOCOL_HiSky, &rx_nrf24},     {PROTOCOL_YD717, &rx_nrf24},     {PROTOCOL_SymaX, &rx_nrf24},
    {PROTOCOL_CFlie, &rx_nrf24},     {PROTOCOL_H377, &rx_nrf24},      {PROTOCOL_HM830, &rx_nrf24},
    {PROTOCOL_KN, &rx_nrf24},        {PROTOCOL_ESKY150, &rx_nrf24},   {PROTOCOL_ESKY, &rx_nrf24},
    {PROTOCOL_BLUEFLY, &rx_nrf24},   {PROTOCOL_CX10, &rx_nrf24},      {PROTOCOL_CG023, &rx_nrf24},
    {PROTOCOL_HONTAI, &rx_nrf24},    {PROTOCOL_FY326, &rx_nrf24},     {PROTOCOL_BAYANG, &rx_nrf24},
    {PROTOCOL_H8_3D, &rx_nrf24},     {PROTOCOL_MJXQ, &rx_nrf24},      {PROTOCOL_MT99XX, &rx_nrf24},
    {PROTOCOL_ASSAN, &rx_nrf24},     {PROTOCOL_FQ777, &rx_nrf24},     {PROTOCOL_INAV, &rx_nrf24},
    {PROTOCOL_Q303, &rx_nrf24},
};

constexpr int TELEM_IDS = TELEM_GPS_LAST;

struct Link {
    std::atomic<u32> seq;
    int bound;
    u32 received, missed, bad;
    s16 servo[RX_SERVOS];
    u16 carried;
};

bool receiver_on;
int current_protocol = -1;
const RxFamily *current_family;
Link rx_link;
std::atomic<s32> request_value[TELEM_IDS];
std::atomic<u8> request_set[TELEM_IDS];

// A writer in tick context is never interrupted by a reader, so the count is
// odd only while a write is under way.
struct LinkWrite {
    LinkWrite() { rx_link.seq.fetch_add(1, std::memory_order_acq_rel); }
    ~LinkWrite() { rx_link.seq.fetch_add(1, std::memory_order_release); }
};

void reset_link() {
    LinkWrite w;
    rx_link.bound = 0;
    rx_link.received = rx_link.missed = rx_link.bad = 0;
    for (s16 &s : rx_link.servo) s = 0;
    rx_link.carried = 0;
}

// Follows the model's protocol: a new one powers a new receiver on.
void follow_protocol() {
    int protocol = Model.protocol;
    if (protocol == current_protocol) return;
    current_protocol = protocol;
    current_family = RX_FamilyFor(protocol);
    reset_link();
    AIR_ReplyClear();
    if (current_family) current_family->start(protocol);
}
}  // namespace

const RxFamily *RX_FamilyFor(int protocol) {
    for (const Registration &r : registrations)
        if (r.protocol == protocol) return r.family;
    return nullptr;
}

// Set while the family hears a transmission it acknowledges.
static bool acknowledged;

void AIR_Transmitted(const AirFrame *f) {
    if (!receiver_on) return;
    acknowledged = false;
    follow_protocol();
    if (current_family) current_family->heard(f);
}

void RX_Acknowledge() {
    acknowledged = true;
}

int RX_Acknowledges() {
    return !receiver_on || !current_family || acknowledged;
}

void RX_Listening(int module) {
    if (!receiver_on) return;
    follow_protocol();
    if (current_family == &rx_nrf24) RX_Nrf24Listening(module);
}

void RX_SetBound(int bound) {
    LinkWrite w;
    rx_link.bound = bound ? 1 : 0;
}

void RX_CountReceived() {
    LinkWrite w;
    rx_link.received++;
}

void RX_CountMissed() {
    LinkWrite w;
    rx_link.missed++;
}

void RX_CountBad() {
    LinkWrite w;
    rx_link.bad++;
}

void RX_SetServos(const s32 *value, u16 carried) {
    LinkWrite w;
    for (int i = 0; i < RX_SERVOS; i++) {
        s32 v = carried & (1u << i) ? value[i] : 0;
        rx_link.servo[i] = (s16)(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
    }
    rx_link.carried = carried;
}

int RX_Telemetry(int id, s32 *value) {
    if (id < 0 || id >= TELEM_IDS || !request_set[id].load(std::memory_order_acquire)) return 0;
    *value = request_value[id].load(std::memory_order_relaxed);
    return 1;
}

void EMU_RadioReceiver(int on) {
    receiver_on = on;
    current_protocol = -1;
    current_family = nullptr;
    reset_link();
    EMU_RxClearTelemetry();
}

int EMU_RadioReceiverOn() {
    return receiver_on;
}

void EMU_RxLink(struct EmuRxLink *out) {
    for (;;) {
        u32 before = rx_link.seq.load(std::memory_order_acquire);
        if (before & 1) continue;
        out->bound = rx_link.bound;
        out->received = rx_link.received;
        out->missed = rx_link.missed;
        out->bad = rx_link.bad;
        for (int i = 0; i < RX_SERVOS; i++) out->servo[i] = rx_link.servo[i];
        out->carried = rx_link.carried;
        std::atomic_thread_fence(std::memory_order_acquire);
        if (rx_link.seq.load(std::memory_order_relaxed) == before) break;
    }
    const RxFamily *family = RX_FamilyFor(Model.protocol);
    out->family = family ? family->name : nullptr;
}

RxTelemCheck EMU_RxSetTelemetry(int id, s32 value) {
    const RxFamily *family = RX_FamilyFor(Model.protocol);
    if (id < 0 || id >= TELEM_IDS || !family || !family->telemetry_check) return RX_TELEM_NOT_CARRIED;
    RxTelemCheck verdict = family->telemetry_check(Model.protocol, id, value);
    if (verdict != RX_TELEM_OK) return verdict;
    request_value[id].store(value, std::memory_order_relaxed);
    request_set[id].store(1, std::memory_order_release);
    return RX_TELEM_OK;
}

void EMU_RxClearTelemetry() {
    for (int i = 0; i < TELEM_IDS; i++) request_set[i].store(0, std::memory_order_release);
}

int EMU_RxGetTelemetry(int id, s32 *value) {
    return RX_Telemetry(id, value);
}

int EMU_RxSensorFields(int *ids, int max) {
    const RxFamily *f = RX_FamilyFor(Model.protocol);
    if (!f || !f->telemetry_check) return 0;
    int n = 0;
    for (int id = 1; id < TELEM_GPS_LAST && n < max; id++) {
        if (id > TELEMETRY_GetNumTelemSrc() && id < TELEM_GPS_LAT) continue;
        if (id == TELEM_GPS_TIME) continue;  // two words: the script's job
        if (f->telemetry_check(Model.protocol, id, 0) == RX_TELEM_NOT_CARRIED) continue;
        ids[n++] = id;
    }
    return n;
}

int EMU_RxSetTelemetryText(int id, const char *text, char *msg, unsigned size) {
    char name[24];
    TELEMETRY_ShortName(name, (unsigned)id);
    s32 value;
    if (!TELEMETRY_ParseValue((unsigned)id, text, &value)) {
        snprintf(msg, size, "bad value for %s: '%s'", name, text);
        return -1;
    }
    const RxTelemCheck verdict = EMU_RxSetTelemetry(id, value);
    switch (verdict) {
        case RX_TELEM_OK:
            snprintf(msg, size, "%s = %s", name, text);
            break;
        case RX_TELEM_RANGE:
            snprintf(msg, size, "value out of range for %s: '%s'", name, text);
            break;
        default:
            snprintf(msg, size, "the protocol's telemetry does not carry %s", name);
            break;
    }
    return verdict;
}
