// Telemetry of the CFlie and iNAV receivers: each data packet that asks for
// telemetry gets one acknowledge payload, the kinds in turn:
//   CFlie 01: battery 0.01 V (u16), receiver 0.01 V (u16), lost packets (u8)
//         02: altitude in decimetres (s16)
//   iNAV 01: battery 0.01 V, current 0.01 A (s16), receiver 0.01 V, lost
//            packets, altitude in decimetres (s16)
//        02: latitude, longitude (s32, 1/1000 arc second), altitude in
//            metres (s16), speed in cm/s (u16), heading 0.1 degree, satellites
//        03: GPS time (u32, packed)
// all little-endian.
#include "target/common/emu/rx_nrf24.h"

namespace {
u8 cflie_turn, inav_turn;

s32 value(int idx) {
    s32 v = 0;
    RXD_TelemGet(idx, &v);
    return v;
}

void put16(u8 *p, s32 v) {
    p[0] = (u8)v;
    p[1] = (u8)(v >> 8);
}
void put32(u8 *p, s32 v) {
    put16(p, v);
    put16(p + 2, v >> 16);
}

void ack_payload(const u8 *p, int len) {
    RXD_Reply(NRF24L01, p, (unsigned)len, AIR_PLAIN);
}

struct Limit {
    int idx;
    s32 lo, hi;
};

int check(const Limit *t, int n, int idx, s32 v) {
    for (int i = 0; i < n; i++)
        if (t[i].idx == idx) {
            if (v < t[i].lo || v > t[i].hi) return -1;
            return 1;
        }
    return 0;
}

constexpr Limit cflie_limits[] = {
    {TELEM_DSM_FLOG_VOLT1, 0, 65535},
    {TELEM_DSM_FLOG_VOLT2, 0, 65535},
    {TELEM_DSM_FLOG_FRAMELOSS, 0, 255},
    {TELEM_DSM_ALTITUDE, -32768, 32767},
};
constexpr s32 COORD = 180 * 3600 * 1000;
constexpr Limit inav_limits[] = {
    {TELEM_DSM_FLOG_VOLT1, 0, 65535},    {TELEM_DSM_FLOG_VOLT2, 0, 65535},
    {TELEM_DSM_AMPS1, -32768, 32767},    {TELEM_DSM_FLOG_FRAMELOSS, 0, 255},
    {TELEM_DSM_ALTITUDE, -32768, 32767}, {TELEM_GPS_LAT, -COORD, COORD},
    {TELEM_GPS_LONG, -COORD, COORD},     {TELEM_GPS_ALT, -32768 * 1000, 32767 * 1000},
    {TELEM_GPS_SPEED, 0, 655350},        {TELEM_GPS_HEADING, 0, 3600},
    {TELEM_GPS_SATCOUNT, 0, 255},        {TELEM_GPS_TIME, 0, 0x7FFFFFFF},
};
}  // namespace

void RXN_CflieAnswer(RxNrf &, const u8 *p, int len) {
    if (len != 10 || !(p[9] & 0x80)) return;
    u8 a[6] = {};
    s32 v;
    cflie_turn ^= 1;  // the altitude only from a receiver that has the sensor
    if (cflie_turn || !RXD_TelemGet(TELEM_DSM_ALTITUDE, &v)) {
        a[0] = 0x01;
        put16(a + 1, value(TELEM_DSM_FLOG_VOLT2));
        put16(a + 3, value(TELEM_DSM_FLOG_VOLT1));
        a[5] = (u8)value(TELEM_DSM_FLOG_FRAMELOSS);
        ack_payload(a, 6);
    } else {
        a[0] = 0x02;
        put16(a + 1, value(TELEM_DSM_ALTITUDE));
        ack_payload(a, 3);
    }
}

int RXN_CflieTelemetry(int idx, s32 v) {
    return check(cflie_limits, sizeof cflie_limits / sizeof cflie_limits[0], idx, v);
}

void RXN_InavAnswer(RxNrf &, const u8 *p, int) {
    if (!(p[0] & 0x01)) return;
    u8 a[16] = {};
    s32 v;
    inav_turn = (u8)((inav_turn + 1) % 3);
    // GPS frames only from a receiver that has a GPS (any GPS value asked for).
    bool gps = false;
    for (int idx = TELEM_GPS_LAT; idx < TELEM_GPS_LAST; idx++) gps = gps || RXD_TelemGet(idx, &v);
    if (!gps) inav_turn = 1;
    switch (inav_turn) {
        case 1:
            a[0] = 0x01;
            put16(a + 1, value(TELEM_DSM_FLOG_VOLT2));
            put16(a + 3, value(TELEM_DSM_AMPS1));
            put16(a + 5, value(TELEM_DSM_FLOG_VOLT1));
            a[7] = (u8)value(TELEM_DSM_FLOG_FRAMELOSS);
            put16(a + 8, value(TELEM_DSM_ALTITUDE));
            return ack_payload(a, 10);
        case 2:
            a[0] = 0x02;
            put32(a + 1, value(TELEM_GPS_LAT));
            put32(a + 5, value(TELEM_GPS_LONG));
            put16(a + 9, value(TELEM_GPS_ALT) / 1000);
            put16(a + 11, value(TELEM_GPS_SPEED) / 10);
            put16(a + 13, value(TELEM_GPS_HEADING));
            a[15] = (u8)value(TELEM_GPS_SATCOUNT);
            return ack_payload(a, 16);
        default:
            a[0] = 0x03;
            put32(a + 1, value(TELEM_GPS_TIME));
            return ack_payload(a, 5);
    }
}

int RXN_InavTelemetry(int idx, s32 v) {
    return check(inav_limits, sizeof inav_limits / sizeof inav_limits[0], idx, v);
}
