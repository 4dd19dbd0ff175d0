// Thirteen NRF24L01 toy-aircraft modules (FY326, H377, H8-3D, HiSky, HM830,
// HonTai, KN, MJXq, MT99XX, Q303, SLT, SymaX, YD717), read back from the bus
// with a reader written from each module's documented packet layout: radio
// settings, payload sizes, periods, bind sequences, hop channels, console
// lines, and the channel values carried for several stick positions.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "music.h"
#include "protocol/nrf24_common.h"
#include "protocol_test_util.h"
#include "support/console_reader.h"
#include "support/nrf24_trace.h"

using nrftrace::Packet;
using radio_test::RadioTest;
using Bytes = std::vector<u8>;
using Values = std::map<int, s32>;  // Channels index -> value carried

namespace {
std::vector<u16> tunes;
void watch_tune(u16 m) {
    tunes.push_back(m);
}

// Wire values back onto the +-10000 scale.
s32 from8(unsigned v) {
    return (s32)v * 20000 / 255 - 10000;
}
s32 from10(unsigned v) {
    return (s32)v * 20000 / 1023 - 10000;
}
s32 from_sm(u8 b) {
    s32 m = (b & 0x7F) * 10000 / 127;
    return b & 0x80 ? -m : m;
}
s32 from_us(unsigned us) {
    return ((s32)us - 1500) * 20;
}
u8 sum(const Bytes &p, size_t n) {
    u8 s = 0;
    for (size_t i = 0; i < n; i++) s = (u8)(s + p[i]);
    return s;
}
// Switch flags: bit k of `flags` is channel index first + k, on or off.
void flags_to(Values &v, u8 flags, int first, int count) {
    for (int k = 0; k < count; k++) v[first + k] = (flags >> k) & 1 ? 10000 : -10000;
}
// Bits 0-7 in lo, bits 8-9 two at a time in hi.
unsigned ten(u8 lo, u8 hi, int slot) {
    return lo | (unsigned)((hi >> (2 * slot)) & 3) << 8;
}
u16 crc16_x25(const Bytes &p, size_t n) {
    u16 crc = 0xFFFF;
    for (size_t i = 0; i < n; i++) {
        crc ^= p[i];
        for (int b = 0; b < 8; b++) crc = (crc & 1) ? (u16)((crc >> 1) ^ 0x8408) : (u16)(crc >> 1);
    }
    return (u16)~crc;
}

// ---- readers, one per layout; an empty result means the packet is malformed

Values read_slt(const Bytes &p) {
    if (p.size() != 7) return {};
    Values v;
    for (int i = 0; i < 4; i++) v[i] = from10(ten(p[i], p[4], i));
    v[4] = from8(p[5]);
    v[5] = from8(p[6]);
    return v;
}
Values read_hisky(const Bytes &p) {
    if (p.size() != 10 || p[9] != sum(p, 9)) return {};
    Values v;
    for (int i = 0; i < 7; i++) v[i] = from10(ten(p[i], p[7 + i / 4], i % 4));
    return v;
}
Values read_hk310(const Bytes &p) {
    if (p.size() != 10 || p[9] != sum(p, 9) || p[0] != 0x00) return {};
    return {{0, from_us(p[1] | p[2] << 8)}, {2, from_us(p[3] | p[4] << 8)}, {4, from_us(p[5] | p[6] << 8)}};
}
Values read_h377(const Bytes &p) {
    if (p.size() != 10 || p[9] != sum(p, 9)) return {};
    Values v;
    for (int i = 0; i < 6; i++) v[i] = from10(ten(p[i], p[6 + i / 4], i % 4));
    return v;
}
Values read_yd717(const Bytes &p) {
    if (p.size() != 8 && p.size() != 9) return {};
    if (p.size() == 9 && p[8] != (u8)(0xFF - sum(p, 8))) return {};
    if (p[2] != 0x40 || p[5] != 0x40 || p[6] != 0x40) return {};
    Values v = {{2, from8(p[0])}, {3, from8(p[1])}, {1, from8(p[3])}, {0, from8(p[4])}};
    flags_to(v, p[7], 4, 5);
    return v;
}
Values read_symax(const Bytes &p) {
    if (p.size() != 10 && p.size() != 16) return {};
    u8 c = 0;
    for (size_t i = 0; i + 1 < p.size(); i++) c = p.size() == 16 ? (u8)(c + p[i]) : (u8)(c ^ p[i]);
    if (p.back() != (p.size() == 16 ? c : (u8)(c + 0x55))) return {};
    Values v = {{2, from8(p[0])}, {1, from_sm(p[1])}, {3, from_sm(p[2])}, {0, from_sm(p[3])}};
    flags_to(v, p[4], 4, 5);
    return v;
}
Values read_kn(const Bytes &p) {  // TAERG: index 0 throttle, 1 aileron, 2 elevator, 3 rudder
    if (p.size() != 16 || p[15] != sum(p, 15)) return {};
    Values v;
    for (int i = 0; i < 4; i++) v[i] = from10((unsigned)(p[2 * i] << 8 | p[2 * i + 1]));
    flags_to(v, p[11], 4, 7);
    return v;
}
Values read_fy326(const Bytes &p) {
    if (p.size() != 15 || p[0] != 0x55 || p[14] != sum(p, 14)) return {};
    Values v = {{0, from8(p[1])}, {1, from8(p[2])}, {2, from8(p[3])}, {3, from8(p[4])}};
    flags_to(v, p[5], 4, 7);
    return v;
}
Values read_hontai(const Bytes &p) {
    if (p.size() != 12) return {};
    u16 crc = crc16_x25(p, 10);
    if (p[10] != (u8)crc || p[11] != (u8)(crc >> 8)) return {};
    Values v = {{2, from8(p[0])}, {0, from8(p[1])}, {1, from8(p[2])}, {3, from8(p[3])}};
    flags_to(v, p[4], 4, 7);
    return v;
}
Values read_h8_3d(const Bytes &p) {
    if (p.size() != 20 || p[0] != 0x55 || p[19] != sum(p, 19)) return {};
    const int order[4] = {2, 0, 1, 3};
    Values v;
    for (int i = 0; i < 4; i++) v[order[i]] = from10((unsigned)(p[6 + 2 * i] << 8 | p[7 + 2 * i]));
    flags_to(v, p[14], 4, 7);
    return v;
}
Values read_mjxq(const Bytes &p) {
    if (p.size() != 16 || p[15] != sum(p, 15) || p[13] != 0x00) return {};
    Values v = {{2, from8(p[0])}, {3, from8(p[1])}, {1, from8(p[2])}, {0, from8(p[3])}};
    flags_to(v, p[10], 4, 8);
    return v;
}
Values read_mt99xx(const Bytes &p) {
    if (p.size() != 9 || p[8] != sum(p, 8)) return {};
    Values v = {{2, from8(p[0])}, {3, from8(p[1])}, {0, from8(p[2])}, {1, from8(p[3])}};
    flags_to(v, p[7], 4, 5);
    return v;
}
Values read_q303(const Bytes &p) {
    if ((p.size() != 10 && p.size() != 11) || p[0] != 0x55 || p.back() != sum(p, p.size() - 1)) return {};
    Values v = {{0, from10(ten(p[1], p[5], 0))},
                {1, from10(ten(p[2], p[5], 1))},
                {2, from10(ten(p[3], p[5], 2))},
                {3, from10(ten(p[4], p[5], 3))}};
    flags_to(v, p[6], 4, 7);
    return v;
}

// ---- hop channel sets from the id bytes (least significant first)
using Hops = std::set<u8>;
Hops step_hops(u8 base, u8 first, unsigned step, unsigned mod, int n) {
    Hops h;
    for (int i = 0; i < n; i++) h.insert((u8)(base + (first + i * step) % mod));
    return h;
}
Hops banded(const u8 *id, u8 base, unsigned mod, unsigned band, int n) {
    Hops h;
    for (int i = 0; i < n; i++) h.insert((u8)(base + id[i] % mod + band * i));
    return h;
}

struct Case {
    const char *name;
    int protocol;
    s16 opts[4];
    nrftrace::Framing framing;
    u8 rate;  // RF_SETUP bits 5 and 3: 0x00 1 Mbps, 0x20 250 kbps, 0x08 2 Mbps
    u8 data_len;
    std::vector<u32> gaps;  // the cycle of gaps between data packets
    int bind_first;         // bind packets before the first data packet
    u32 bind_ms;            // PROTOCOL_Binding() right after the start
    Bytes bind_addr;
    Bytes (*data_addr)(const u8 *id);
    Hops (*hops)(const u8 *id);
    Values (*read)(const Bytes &);
    u8 carried;     // channels the data packet carries
    u8 analog;      // channel indexes below this are proportional, the others switches
    bool taerg;     // Channels[0] throttle, [1] aileron, [2] elevator, [3] rudder
    bool other_ok;  // packets that are neither bind nor data (wake-up, failsafe)
    const char *console;
    bool records_id;  // id from the record checksums
};

Bytes addr_of(const u8 *id, int n, std::initializer_list<u8> tail) {
    Bytes a(id, id + n);
    a.insert(a.end(), tail);
    return a;
}

const std::vector<Case> &cases() {
    static const std::vector<Case> c = {
        {"SLT",
         PROTOCOL_SLT,
         {0},
         nrftrace::PLAIN,
         0x20,
         7,
         {1000, 1000, 20000},
         0,
         0,
         {0xC3, 0xC3, 0xAA, 0x55},
         [](const u8 *id) { return addr_of(id, 4, {}); },
         [](const u8 *id) {
             const u8 st[8] = {5, 7, 11, 13, 17, 19, 23, 25};
             return step_hops(3, id[0], st[id[1] & 7], 72, 15);
         },
         read_slt,
         6,
         6,
         false,
         false,
         "Using id:",
         false},
        {"HiSky",
         PROTOCOL_HiSky,
         {0},
         nrftrace::PLAIN,
         0x00,
         10,
         {900},
         1,
         8000,
         {0x12, 0x23, 0x34, 0x45, 0x56},
         [](const u8 *id) { return addr_of(id, 4, {0xE2}); },
         [](const u8 *id) {
             const u8 st[8] = {5, 7, 11, 17, 19, 23, 25, 29};
             return step_hops(2, id[0], st[id[1] & 7], 78, 20);
         },
         read_hisky,
         7,
         7,
         false,
         false,
         "BK2421 detected\n",
         false},
        {"HiSky HK310 3Ch",
         PROTOCOL_HiSky,
         {1},
         nrftrace::PLAIN,
         0x20,
         10,
         {900},
         1,
         8000,
         {0x12, 0x23, 0x34, 0x45, 0x56},
         [](const u8 *id) { return addr_of(id, 4, {0xE2}); },
         [](const u8 *id) {
             const u8 st[8] = {5, 7, 11, 17, 19, 23, 25, 29};
             return step_hops(2, id[0], st[id[1] & 7], 78, 20);
         },
         read_hk310,
         3,
         5,
         false,
         true,
         "BK2421 detected\n",
         false},
        {"H377",
         PROTOCOL_H377,
         {0},
         nrftrace::PLAIN,
         0x00,
         10,
         {900},
         1,
         8000,
         {0x65, 0x43, 0x21, 0x0F, 0x1E},
         [](const u8 *id) { return addr_of(id, 4, {0x3C}); },
         [](const u8 *id) {
             const u8 st[8] = {3, 5, 7, 9, 11, 13, 15, 17};
             return step_hops(4, id[0], st[id[1] & 7], 76, 20);
         },
         read_h377,
         6,
         6,
         false,
         false,
         "=>H377 : id ",
         false},
        {"YD717 no ack",
         PROTOCOL_YD717,
         {0, 1},
         nrftrace::PLAIN,
         0x00,
         8,
         {1000},
         5,
         0xFFFFFFFFu,
         {0x65, 0x65, 0x65, 0x65, 0x65},
         [](const u8 *id) { return addr_of(id, 4, {0xC1}); },
         [](const u8 *) { return Hops{60}; },
         read_yd717,
         9,
         4,
         false,
         false,
         "BK2421 detected\n",
         false},
        {"YD717 Sky Wlkr no ack",
         PROTOCOL_YD717,
         {1, 1},
         nrftrace::PLAIN,
         0x00,
         9,
         {1000},
         5,
         0xFFFFFFFFu,
         {0x65, 0x65, 0x65, 0x65, 0x65},
         [](const u8 *id) { return addr_of(id, 4, {0xC1}); },
         [](const u8 *) { return Hops{60}; },
         read_yd717,
         9,
         4,
         false,
         false,
         "BK2421 detected\n",
         false},
        {"SymaX",
         PROTOCOL_SymaX,
         {0},
         nrftrace::PLAIN,
         0x20,
         10,
         {4000},
         6,
         17,
         {0xAB, 0xAC, 0xAD, 0xAE, 0xAF},
         [](const u8 *id) { return addr_of(id, 4, {0xA2}); },
         [](const u8 *id) { return step_hops((u8)(10 + (id[0] & 15)), 0, 16, 256, 4); },
         read_symax,
         9,
         4,
         false,
         false,
         "BK2421 detected\n",
         false},
        {"SymaX5C",
         PROTOCOL_SymaX,
         {1},
         nrftrace::PLAIN,
         0x00,
         16,
         {4000},
         6,
         17,
         {0xAB, 0xAC, 0xAD, 0xAE, 0xAF},
         [](const u8 *id) { return addr_of(id, 4, {0xA2}); },
         [](const u8 *) { return Hops{10, 45, 20, 55, 30, 65, 40, 75, 15, 50, 25, 60, 35, 70, 5}; },
         read_symax,
         9,
         4,
         false,
         false,
         "BK2421 detected\n",
         false},
        {"KN WLToys",
         PROTOCOL_KN,
         {1, 0, 0, 0},
         nrftrace::PLAIN,
         0x20,
         16,
         {2000},
         5,
         5,
         {'K', 'N', 'D', 'Z', 'K'},
         [](const u8 *id) { return addr_of(id, 4, {0x4B}); },
         [](const u8 *id) { return banded(id, 2, 18, 19, 4); },
         read_kn,
         11,
         4,
         true,
         false,
         "KN protocol: WL Toys\n",
         false},
        {"KN Feilun 1Mbps",
         PROTOCOL_KN,
         {1, 1, 1, 0},
         nrftrace::PLAIN,
         0x00,
         16,
         {1200},
         5,
         5,
         {'K', 'N', 'D', 'Z', 'K'},
         [](const u8 *id) { return addr_of(id, 4, {0x4B}); },
         [](const u8 *id) { return banded(id, 2, 18, 19, 4); },
         read_kn,
         11,
         4,
         true,
         false,
         "KN protocol: Feilun\n",
         false},
        {"FY326",
         PROTOCOL_FY326,
         {0, 0},
         nrftrace::PLAIN,
         0x20,
         15,
         {1500},
         1,
         2,
         {0x15, 0x1E, 0x39},
         [](const u8 *id) { return addr_of(id, 3, {}); },
         [](const u8 *id) { return step_hops((u8)(3 + id[0] % 15), 0, 15, 256, 5); },
         read_fy326,
         11,
         4,
         false,
         false,
         "BK2421 detected\n",
         false},
        {"HonTai",
         PROTOCOL_HONTAI,
         {0},
         nrftrace::XN297,
         0x00,
         12,
         {150},
         20,
         3,
         {0xD2, 0xB5, 0x99, 0xB3, 0x4A},
         [](const u8 *id) { return addr_of(id, 4, {0xC7}); },
         [](const u8 *) {
             return Hops{5, 25, 40};
         },
         read_hontai,
         11,
         4,
         false,
         false,
         "BK2421 detected\n",
         false},
        {"HonTai JJRCX1",
         PROTOCOL_HONTAI,
         {1},
         nrftrace::PLAIN,
         0x00,
         12,
         {150},
         20,
         3,
         {0xD2, 0xB5, 0x99, 0xB3, 0x4A},
         [](const u8 *id) { return addr_of(id, 4, {0xC7}); },
         [](const u8 *) {
             return Hops{10, 30, 45};
         },
         read_hontai,
         11,
         4,
         false,
         false,
         "BK2421 detected\n",
         false},
        {"HonTai FQ777-951",
         PROTOCOL_HONTAI,
         {2},
         nrftrace::XN297,
         0x00,
         12,
         {150},
         20,
         3,
         {0xD2, 0xB5, 0x99, 0xB3, 0x4A},
         [](const u8 *id) { return addr_of(id, 4, {0xC7}); },
         [](const u8 *) {
             return Hops{5, 25, 40};
         },
         read_hontai,
         11,
         4,
         false,
         false,
         "BK2421 detected\n",
         false},
        {"H8-3D",
         PROTOCOL_H8_3D,
         {0},
         nrftrace::XN297,
         0x00,
         20,
         {450},
         10,
         4,
         {0xC4, 0x57, 0x09, 0x65, 0x21},
         [](const u8 *id) { return addr_of(id, 4, {0x8D}); },
         [](const u8 *id) { return banded(id, 6, 17, 18, 4); },
         read_h8_3d,
         11,
         4,
         false,
         false,
         "BK2421 detected\n",
         false},
        {"MJXq WLH08",
         PROTOCOL_MJXQ,
         {0},
         nrftrace::XN297,
         0x00,
         16,
         {150},
         20,
         3,
         {0x6D, 0x6A, 0x77, 0x77, 0x77},
         [](const u8 *id) { return addr_of(id, 4, {0xB5}); },
         [](const u8 *id) { return step_hops((u8)(4 + (id[0] + id[1]) % 16), 0, 16, 256, 4); },
         read_mjxq,
         12,
         4,
         false,
         false,
         "BK2421 detected\n",
         false},
        {"MJXq H26D",
         PROTOCOL_MJXQ,
         {3},
         nrftrace::PLAIN,
         0x00,
         16,
         {150},
         20,
         3,
         {0x6D, 0x6A, 0x77, 0x77, 0x77},
         [](const u8 *id) { return addr_of(id, 4, {0xB5}); },
         [](const u8 *id) { return step_hops((u8)(4 + (id[0] + id[1]) % 16), 0, 16, 256, 4); },
         read_mjxq,
         12,
         4,
         false,
         false,
         "BK2421 detected\n",
         false},
        {"MJXq E010",
         PROTOCOL_MJXQ,
         {5},
         nrftrace::XN297,
         0x20,
         16,
         {150},
         20,
         3,
         {0x6D, 0x6A, 0x77, 0x77, 0x77},
         [](const u8 *id) { return addr_of(id, 4, {0xB5}); },
         [](const u8 *id) { return step_hops((u8)(4 + (id[0] + id[1]) % 16), 0, 16, 256, 4); },
         read_mjxq,
         12,
         4,
         false,
         false,
         "BK2421 detected\n",
         false},
        {"MT99XX MT9916",
         PROTOCOL_MT99XX,
         {0},
         nrftrace::XN297_UNSCRAMBLED,
         0x00,
         9,
         {2625},
         20,
         52,
         {0xCC, 0xCC, 0xCC, 0xCC, 0xCC},
         [](const u8 *id) { return addr_of(id, 4, {0xCC}); },
         [](const u8 *) { return Hops{2, 72, 12, 62, 22, 52, 32, 42, 4, 74, 14, 64, 24, 54, 34, 44}; },
         read_mt99xx,
         9,
         4,
         false,
         false,
         "BK2421 detected\n",
         true},
        {"MT99XX YZ i6S",
         PROTOCOL_MT99XX,
         {2},
         nrftrace::XN297_UNSCRAMBLED,
         0x20,
         9,
         {3125},
         20,
         62,
         {0xCC, 0xCC, 0xCC, 0xCC, 0xCC},
         [](const u8 *id) { return addr_of(id, 4, {0xCC}); },
         [](const u8 *) { return Hops{2, 12, 22, 32, 4, 14, 24, 34}; },
         read_mt99xx,
         9,
         4,
         false,
         false,
         "BK2421 detected\n",
         true},
        {"MT99XX LS114",
         PROTOCOL_MT99XX,
         {3},
         nrftrace::XN297_UNSCRAMBLED,
         0x00,
         9,
         {2625},
         20,
         52,
         {0xCC, 0xCC, 0xCC, 0xCC, 0xCC},
         [](const u8 *id) { return addr_of(id, 4, {0xCC}); },
         [](const u8 *) { return Hops{45}; },
         read_mt99xx,
         9,
         4,
         false,
         false,
         "BK2421 detected\n",
         true},
        {"Q303",
         PROTOCOL_Q303,
         {0},
         nrftrace::XN297_UNSCRAMBLED,
         0x20,
         10,
         {1500},
         4,
         6,
         {0x51, 0x30, 0x33, 0x4F, 0x4B},
         [](const u8 *id) { return addr_of(id, 4, {0x33}); },
         [](const u8 *id) { return banded(id, 3, 18, 19, 4); },
         read_q303,
         11,
         4,
         false,
         false,
         "BK2421 detected\n",
         false},
        {"Q303 CX10D",
         PROTOCOL_Q303,
         {2},
         nrftrace::XN297,
         0x00,
         11,
         {3000},
         4,
         12,
         {0x51, 0x30, 0x33, 0x4F, 0x4B},
         [](const u8 *id) { return addr_of(id, 4, {0x33}); },
         [](const u8 *id) { return step_hops((u8)(3 + id[0] % 4), 0, 4, 256, 16); },
         read_q303,
         11,
         4,
         false,
         false,
         "BK2421 detected\n",
         false},
    };
    return c;
}

// Stick sets: aileron, elevator, throttle, rudder, then the switch channels
// 5 to 12 on or off.
struct Sticks {
    s32 ail, ele, thr, rud;
    u8 switches;  // bit k: channel 5 + k on
};
constexpr Sticks stick_sets[] = {
    {0, 0, -10000, 0, 0x00},
    {10000, -10000, 10000, -5000, 0x55},
    {-7500, 2500, 0, 10000, 0xAA},
};
}  // namespace

class Nrf24MoreTest : public RadioTest {
   protected:
    ConsoleReader con;
    void SetUp() override {
        RadioTest::SetUp();
        Transmitter.module_enable[NRF24L01].port = 0xBBBBBBBBu;
        tunes.clear();
        MUSIC_SetPlayObserver(watch_tune);
        CONSOLE_CaptureBegin();
    }
    void TearDown() override {
        CONSOLE_CaptureEnd();
        MUSIC_SetPlayObserver(nullptr);
        RadioTest::TearDown();
    }
    void set_sticks(const Case &c, const Sticks &s) {
        if (c.taerg) {
            Channels[0] = s.thr;
            Channels[1] = s.ail;
            Channels[2] = s.ele;
            Channels[3] = s.rud;
        } else {
            Channels[0] = s.ail;
            Channels[1] = s.ele;
            Channels[2] = s.thr;
            Channels[3] = s.rud;
        }
        for (int k = 0; k < 8; k++) Channels[4 + k] = (s.switches >> k) & 1 ? 10000 : -10000;
    }
    void start(const Case &c, u32 fixed_id) {
        Model.protocol = (u8)c.protocol;
        Model.fixed_id = fixed_id;
        for (int i = 0; i < 4; i++) Model.proto_opts[i] = c.opts[i];
        PROTOCOL_Load(0);
        Model.num_channels = PROTOCOL_NumChannels();
        PROTOCOL_Init(1);
    }
    void id_bytes(const Case &c, u8 *id) {
        u32 v = c.records_id ? NRF24_IdFromRecords() : NRF24_MakeId(nullptr);
        for (int i = 0; i < 4; i++) id[i] = (u8)(v >> (8 * i));
    }
    std::vector<Packet> sent(const Case &c) { return nrftrace::packets(buf.data(), count(), c.framing); }
    static bool starts_with(const Bytes &a, const Bytes &prefix) {
        return a.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), a.begin());
    }
    // Radio settings, binding, periods and hop channels of one case.
    void check_settings(const Case &c) {
        restart_trace();
        con.fresh();
        set_sticks(c, stick_sets[0]);
        start(c, 0x00A1B2C3u);
        EXPECT_EQ(PROTOCOL_Binding(), c.bind_ms);
        std::string console = con.fresh();
        EXPECT_NE(console.find("Trying to switch banks\nBK2421 detected\n"), std::string::npos);
        EXPECT_NE(console.find(c.console), std::string::npos) << console;
        u8 id[4];
        id_bytes(c, id);
        const Bytes data_addr = c.data_addr(id);
        const Hops hops = c.hops(id);

        u32 period = *std::max_element(c.gaps.begin(), c.gaps.end());
        EMU_ClockAdvance(50000 + (u32)(c.bind_first + 2) * 5000 + 40 * period);
        std::vector<Packet> p = sent(c);
        ASSERT_FALSE(p.empty());

        int bind_before = 0;
        std::vector<const Packet *> data;
        Hops used;
        for (const Packet &k : p) {
            EXPECT_EQ(k.rf_setup & 0x28, c.rate);
            if (starts_with(k.addr, c.bind_addr)) {
                if (data.empty()) bind_before++;
                continue;
            }
            if (c.framing != nrftrace::PLAIN) {
                EXPECT_EQ(k.raw_len, 5u + c.data_len + 2u);
            }
            if (!c.read(k.data).empty() || !c.other_ok) {
                EXPECT_EQ(k.addr, data_addr);
                EXPECT_EQ(k.data.size(), c.data_len);
                EXPECT_FALSE(c.read(k.data).empty())
                    << radio_test::hex(k.data.data(), (unsigned)k.data.size());
                used.insert(k.channel);
                data.push_back(&k);
            }
        }
        if (c.bind_ms == 8000) {
            // Interleaved binding: one bind packet after each data packet.
            EXPECT_EQ(bind_before, 0);
            EXPECT_GE(p.size(), 2 * data.size() - 1);
        } else {
            EXPECT_EQ(bind_before, c.bind_first);
        }
        ASSERT_GE(data.size(), 30u);
        for (size_t i = 1; i < data.size(); i++)
            ASSERT_EQ(data[i]->ms - data[i - 1]->ms, c.gaps[(i - 1) % c.gaps.size()]) << "data packet " << i;
        EXPECT_EQ(used, hops);
        PROTOCOL_DeInit();
    }
    // The last data packet sent, read with the case's reader.
    Values last_values(const Case &c) {
        std::vector<Packet> p = sent(c);
        for (auto k = p.rbegin(); k != p.rend(); ++k) {
            if (starts_with(k->addr, c.bind_addr)) continue;
            Values v = c.read(k->data);
            if (!v.empty()) return v;
        }
        return {};
    }
};

TEST_F(Nrf24MoreTest, RadioSettingsBindingPeriodsAndHopsPerModule) {
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        check_settings(c);
        PROTOCOL_DeInit();
    }
}

TEST_F(Nrf24MoreTest, PacketsCarryTheChannelsAsTheSticksMove) {
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        set_sticks(c, stick_sets[0]);
        start(c, 0x5EED);
        u32 period = *std::max_element(c.gaps.begin(), c.gaps.end());
        EMU_ClockAdvance(50000 + (u32)(c.bind_first + 2) * 5000 + 3 * period);
        for (const Sticks &s : stick_sets) {
            set_sticks(c, s);
            restart_trace();
            EMU_ClockAdvance(2 * period + 1);
            Values v = last_values(c);
            ASSERT_FALSE(v.empty());
            EXPECT_EQ(v.size(), c.carried);
            for (auto [idx, value] : v) {
                if (idx >= c.analog)
                    EXPECT_EQ(value, Channels[idx]) << "channel " << idx + 1;
                else
                    EXPECT_NEAR(value, Channels[idx], 100) << "channel " << idx + 1;
            }
        }
        PROTOCOL_DeInit();
    }
}
