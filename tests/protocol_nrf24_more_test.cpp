// Thirteen NRF24L01 toy-aircraft modules (FY326, H377, H8-3D, HiSky, HM830,
// HonTai, KN, MJXq, MT99XX, Q303, SLT, SymaX, YD717), read back from the bus
// with a reader written from each module's documented packet layout: radio
// settings, payload sizes, periods, bind sequences, hop channels, console
// lines, and the channel values carried for several stick positions.
#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "music.h"
#include "protocol/nrf24_common.h"
#include "protocol_test_util.h"
#include "support/console_reader.h"
#include "support/emu_run.h"
#include "support/nrf24_trace.h"

using nrftrace::Packet;
using radio_test::RadioTest;
using Bytes = std::vector<u8>;
using Values = std::map<int, s32>;  // Channels index -> value carried

namespace {
// Tunes played so far, in order. watch_tune() appends to it as the observer that SetUp() installs,
// and tests compare the whole list, so a test that looks at tunes in a loop must clear it for each
// round.
std::vector<u16> tunes;
// The value ack_status_now() hands to the driver in place of a real STATUS answer. It matters only
// for cases with acked set. start() resets it to 0x2E, so a test that wants an unanswered packet
// has to change it after start().
u8 ack_status = 0xFF;
u8 ack_status_now() {
    return ack_status;
}
void watch_tune(u16 m) {
    tunes.push_back(m);
}

// Wire values back onto the +-10000 scale.
s32 from8(unsigned v) {
    return (s32)v * 20000 / 255 - 10000;
}
// Same scale for 0 to 1023. The centre is again inexact: 511 gives -10 and 512 gives 9. A value
// above 1023 would come out beyond 10000 and fail the comparison with the stick.
s32 from10(unsigned v) {
    return (s32)v * 20000 / 1023 - 10000;
}
// Sign and magnitude, not two's complement: bit 7 is the sign and the low seven bits the size.
// 0x7F is 10000, 0xFF is -10000, and both 0x00 and 0x80 are 0.
s32 from_sm(u8 b) {
    s32 m = (b & 0x7F) * 10000 / 127;
    return b & 0x80 ? -m : m;
}
// Servo pulse width with 1500 us as the centre and 20 units per microsecond: 1000 us gives -10000
// and 2000 us gives 10000.
s32 from_us(unsigned us) {
    return ((s32)us - 1500) * 20;
}
// Sum modulo 256 of the first n bytes. There is no bounds check here, so the readers test the
// packet size earlier in the same condition and rely on the short-circuit.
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
// Bit-reflected CRC: it starts at 0xFFFF, shifts right with 0x8408 and inverts the result at the
// end. Both HonTai readers expect the low byte first in the packet.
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
// Seven 10-bit channels. Low bytes are in 0 to 6; the high bits of channels 0-3 share byte 7 and
// those of channels 4-6 share byte 8. Channel index 5, for example, is p[5] plus bits 2-3 of p[8].
Values read_hisky(const Bytes &p) {
    if (p.size() != 10 || p[9] != sum(p, 9)) return {};
    Values v;
    for (int i = 0; i < 7; i++) v[i] = from10(ten(p[i], p[7 + i / 4], i % 4));
    return v;
}
// Three pulse widths, low byte first, that belong to channel indexes 0, 2 and 4. Byte 0 must be
// 0x00: the failsafe packet has the same size and checksum but starts with 0x01, and must come
// back empty here.
Values read_hk310(const Bytes &p) {
    if (p.size() != 10 || p[9] != sum(p, 9) || p[0] != 0x00) return {};
    return {{0, from_us(p[1] | p[2] << 8)}, {2, from_us(p[3] | p[4] << 8)}, {4, from_us(p[5] | p[6] << 8)}};
}
// Like the HiSky layout but with six channels, so the shared high bits start at byte 6. Byte 8
// carries no channel and is covered by the checksum alone.
Values read_h377(const Bytes &p) {
    if (p.size() != 10 || p[9] != sum(p, 9)) return {};
    Values v;
    for (int i = 0; i < 6; i++) v[i] = from10(ten(p[i], p[6 + i / 4], i % 4));
    return v;
}
// The 9-byte form ends in a check byte that brings the sum of the whole packet to 0xFF; the 8-byte
// form has none. Bytes 2, 5 and 6 are the trims, which must stay at their centre of 0x40.
Values read_yd717(const Bytes &p) {
    if (p.size() != 8 && p.size() != 9) return {};
    if (p.size() == 9 && p[8] != (u8)(0xFF - sum(p, 8))) return {};
    if (p[2] != 0x40 || p[5] != 0x40 || p[6] != 0x40) return {};
    Values v = {{2, from8(p[0])}, {3, from8(p[1])}, {1, from8(p[3])}, {0, from8(p[4])}};
    flags_to(v, p[7], 4, 5);
    return v;
}
// The length picks the check rule: 16 bytes end in a plain sum, 10 bytes in the XOR of the first
// nine plus 0x55. Throttle is an unsigned byte while the other three sticks use sign and
// magnitude.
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
    // High byte first here, a full 16-bit field per stick that holds a value from 0 to 1023,
    // unlike the split low bytes and shared high bits that ten() puts together.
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
// The CRC covers the ten bytes before it. The size check runs first, because crc16_x25() reads
// those bytes without looking at the length.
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
    // The packet holds throttle, aileron, elevator, rudder; this maps each position to its channel
    // index, so the first field lands in v[2].
    const int order[4] = {2, 0, 1, 3};
    Values v;
    for (int i = 0; i < 4; i++) v[order[i]] = from10((unsigned)(p[6 + 2 * i] << 8 | p[7 + 2 * i]));
    flags_to(v, p[14], 4, 7);
    return v;
}
// Byte 13 tells the two packet kinds apart: 0x00 for data, 0xC0 for bind. Length and checksum are
// the same for both, so without this test a bind packet would read as stick values.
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
// Takes both lengths, 10 and 11 bytes. The checksum is the last byte in either case, so it is
// found with back() and the sum runs over size - 1 bytes.
Values read_q303(const Bytes &p) {
    if ((p.size() != 10 && p.size() != 11) || p[0] != 0x55 || p.back() != sum(p, p.size() - 1)) return {};
    Values v = {{0, from10(ten(p[1], p[5], 0))},
                {1, from10(ten(p[2], p[5], 1))},
                {2, from10(ten(p[3], p[5], 2))},
                {3, from10(ten(p[4], p[5], 3))}};
    flags_to(v, p[6], 4, 7);
    return v;
}

// CRC-8 with polynomial 0x07, most significant bit first, started at 0xA5 instead of 0. HM830 bind
// and data packets both end in it, over their first six bytes.
u8 crc8_a5(const Bytes &p, size_t n) {
    u8 crc = 0xA5;
    for (size_t i = 0; i < n; i++) {
        crc ^= p[i];
        for (int b = 0; b < 8; b++) crc = (crc & 0x80) ? (u8)((crc << 1) ^ 0x07) : (u8)(crc << 1);
    }
    return crc;
}
// Byte 5 is not a channel but must lie between 1 and 7, so it is checked here and left out of the
// values.
Values read_hm830(const Bytes &p) {  // TAERG
    if (p.size() != 7 || p[6] != crc8_a5(p, 6) || p[5] < 1 || p[5] > 7) return {};
    return {{0, from8(p[0])}, {1, from8(p[1])}, {2, from8(p[2])}, {3, from8(p[3])}, {4, from8(p[4])}};
}

// ---- bind packet readers: the data address (or its first bytes) carried
Bytes bind_hm830(const Bytes &p) {
    if (p.size() != 7 || p[6] != crc8_a5(p, 6) || (p[0] & 0xF0) != 0xA0) return {};
    return Bytes(p.begin() + 1, p.begin() + 6);
}
Bytes bind_slt(const Bytes &p) {
    return p.size() == 4 ? p : Bytes{};
}
// The mask leaves the two lowest bits free for the packet number, 0 to 3. Bytes 1-4 are the
// address; the remaining five are a share of the hop table and are checked in the interleaved bind
// test.
Bytes bind_rotating(const Bytes &p, u8 base) {
    if (p.size() != 10 || (p[0] & 0xFC) != base) return {};
    return Bytes(p.begin() + 1, p.begin() + 5);
}
Bytes bind_hisky(const Bytes &p) {
    return bind_rotating(p, 0xB0);
}
Bytes bind_h377(const Bytes &p) {
    return bind_rotating(p, 0xC0);
}
// The five address bytes sit where a data packet has sticks and trims, followed by the fixed bytes
// 0x56, 0xAA, 0x32. The optional ninth byte follows the same check rule as in read_yd717().
Bytes bind_yd717(const Bytes &p) {
    if ((p.size() != 8 && p.size() != 9) || p[5] != 0x56 || p[6] != 0xAA || p[7] != 0x32) return {};
    if (p.size() == 9 && p[8] != (u8)(0xFF - sum(p, 8))) return {};
    return Bytes(p.begin(), p.begin() + 5);
}
// read_symax() returns empty for a wrong length or checksum, and that test comes first, so p[5] is
// read only from a packet of 10 or 16 bytes. The stick values it decodes are ignored.
Bytes bind_symax(const Bytes &p) {
    if (read_symax(p).empty() || p[5] != 0xAA) return {};  // the checksum rule is the data packet's
    return Bytes(p.begin(), p.begin() + 5);
}
// A bind packet has no marker of its own: length and checksum match a data packet. Callers must
// already know from the radio address that it is a bind packet.
Bytes bind_kn(const Bytes &p) {
    if (p.size() != 16 || p[15] != sum(p, 15)) return {};
    return Bytes(p.begin(), p.begin() + 5);
}
// Returns five bytes although the data address has three. check_settings() compares only the
// length both have.
Bytes bind_fy326(const Bytes &p) {
    if (p.size() != 15 || p[0] != 0xAA || p[14] != sum(p, 14)) return {};
    return Bytes(p.begin() + 1, p.begin() + 6);
}
Bytes bind_hontai(const Bytes &p) {
    if (p.size() != 10) return {};
    u16 crc = crc16_x25(p, 8);
    if (p[8] != (u8)crc || p[9] != (u8)(crc >> 8)) return {};
    return Bytes(p.begin(), p.begin() + 5);
}
Bytes bind_h8_3d(const Bytes &p) {
    if (p.size() != 20 || p[0] != 0xAA || p[19] != sum(p, 19)) return {};
    return Bytes(p.begin() + 1, p.begin() + 5);
}
// The packet carries just three of the five address bytes, which is why check_settings() asks for
// a match of at least three.
Bytes bind_mjxq(const Bytes &p) {
    if (p.size() != 16 || p[13] != 0xC0 || p[15] != sum(p, 15)) return {};
    return Bytes(p.begin() + 7, p.begin() + 10);
}
Bytes bind_mt99xx(const Bytes &p) {
    if (p.size() != 9 || p[0] != 0xCC || p[8] != sum(p, 8)) return {};
    return Bytes(p.begin() + 1, p.begin() + 5);
}
Bytes bind_q303(const Bytes &p) {
    if ((p.size() != 10 && p.size() != 11) || p[0] != 0xAA || p.back() != sum(p, p.size() - 1)) return {};
    return Bytes(p.begin() + 1, p.begin() + 6);
}

// ---- hop channel sets from the id bytes (least significant first)
using Hops = std::set<u8>;
// Channels base + (first + i * step) % mod. Being a set, the result drops duplicates and order, so
// it shows which channels are used but not the sequence. Callers that pass mod 256 stay well below
// it and get evenly spaced channels: base 10 and step 16 with four hops give 10, 26, 42, 58.
Hops step_hops(u8 base, u8 first, unsigned step, unsigned mod, int n) {
    Hops h;
    for (int i = 0; i < n; i++) h.insert((u8)(base + (first + i * step) % mod));
    return h;
}
// One channel from each of n bands, picked by one id byte per band. Callers pass a band one wider
// than mod, so bands cannot overlap: with base 2, mod 18 and band 19 they are 2-19, 21-38, 40-57
// and 59-76.
Hops banded(const u8 *id, u8 base, unsigned mod, unsigned band, int n) {
    Hops h;
    for (int i = 0; i < n; i++) h.insert((u8)(base + id[i] % mod + band * i));
    return h;
}

// Data addresses and hop sets from the id bytes, as each layout gives them.
Bytes addr_plus(const u8 *id, int n, int tail) {
    Bytes a(id, id + n);
    if (tail >= 0) a.push_back((u8)tail);
    return a;
}
Bytes a_slt(const u8 *id) {
    return addr_plus(id, 4, -1);
}
Bytes a_hisky(const u8 *id) {
    return addr_plus(id, 4, 0xE2);
}
Bytes a_h377(const u8 *id) {
    return addr_plus(id, 4, 0x3C);
}
Bytes a_yd717(const u8 *id) {
    return addr_plus(id, 4, 0xC1);
}
Bytes a_symax(const u8 *id) {
    return addr_plus(id, 4, 0xA2);
}
Bytes a_kn(const u8 *id) {
    return addr_plus(id, 4, 0x4B);
}
// Three bytes, the shortest data address in the table. It works because check_settings() compares
// addresses by their common length.
Bytes a_fy326(const u8 *id) {
    return addr_plus(id, 3, -1);
}
Bytes a_hontai(const u8 *id) {
    return addr_plus(id, 4, 0xC7);
}
Bytes a_h8_3d(const u8 *id) {
    return addr_plus(id, 4, 0x8D);
}
Bytes a_mjxq(const u8 *id) {
    return addr_plus(id, 4, 0xB5);
}
Bytes a_mt99xx(const u8 *id) {
    return addr_plus(id, 4, 0xCC);
}
Bytes a_q303(const u8 *id) {
    return addr_plus(id, 4, 0x33);
}
Bytes a_hm830(const u8 *id) {
    return addr_plus(id, 4, 0x5A);
}

// id[0] sets the starting point and the low three bits of id[1] pick the step. No step shares a
// factor with 72, so the 15 hops are always 15 different channels, between 3 and 74.
Hops h_slt(const u8 *id) {
    const u8 st[8] = {5, 7, 11, 13, 17, 19, 23, 25};
    return step_hops(3, id[0], st[id[1] & 7], 72, 15);
}
// The steps share no factor with 78 = 2 * 3 * 13, hence 13 is absent from the list. All 20 hops
// differ for any id and lie between 2 and 79.
Hops h_hisky(const u8 *id) {
    const u8 st[8] = {5, 7, 11, 17, 19, 23, 25, 29};
    return step_hops(2, id[0], st[id[1] & 7], 78, 20);
}
// 76 is 4 * 19, so any odd step below 19 gives 20 different channels, between 4 and 79.
Hops h_h377(const u8 *id) {
    const u8 st[8] = {3, 5, 7, 9, 11, 13, 15, 17};
    return step_hops(4, id[0], st[id[1] & 7], 76, 20);
}
Hops h_yd717(const u8 *) {
    return {60};
}
// The low four bits of id[0] move the group of four by 0 to 15 channels. With 7 there the set is
// 17, 33, 49 and 65.
Hops h_symax(const u8 *id) {
    return step_hops((u8)(10 + (id[0] & 15)), 0, 16, 256, 4);
}
// A fixed list that ignores the id: the multiples of 5 from 5 to 75, written in hop order although
// the set does not keep it.
Hops h_symax5c(const u8 *) {
    return {10, 45, 20, 55, 30, 65, 40, 75, 15, 50, 25, 60, 35, 70, 5};
}
Hops h_kn(const u8 *id) {
    return banded(id, 2, 18, 19, 4);
}
Hops h_fy326(const u8 *id) {
    return step_hops((u8)(3 + id[0] % 15), 0, 15, 256, 5);
}
Hops h_hontai(const u8 *) {
    return {5, 25, 40};
}
Hops h_jjrcx1(const u8 *) {
    return {10, 30, 45};
}
Hops h_h8_3d(const u8 *id) {
    return banded(id, 6, 17, 18, 4);
}
// The first two id bytes together choose the offset. For 0xC3 and 0xB2 the sum is 377, 377 % 16 is
// 9, and the channels are 13, 29, 45 and 61.
Hops h_mjxq(const u8 *id) {
    return step_hops((u8)(4 + (id[0] + id[1]) % 16), 0, 16, 256, 4);
}
Hops h_mt99xx(const u8 *) {
    return {2, 72, 12, 62, 22, 52, 32, 42, 4, 74, 14, 64, 24, 54, 34, 44};
}
Hops h_yz(const u8 *) {
    return {2, 12, 22, 32, 4, 14, 24, 34};
}
Hops h_ls114(const u8 *) {
    return {45};
}
Hops h_hm830(const u8 *) {
    return {8, 53, 18, 63, 28, 73, 38};
}
Hops h_q303(const u8 *id) {
    return banded(id, 3, 18, 19, 4);
}
// Sixteen channels, four apart. id[0] % 4 shifts the group by at most three, so the four possible
// sets share no channel.
Hops h_cx10d(const u8 *id) {
    return step_hops((u8)(3 + id[0] % 4), 0, 4, 256, 16);
}

// Compared after masking with 0x28. Bit 5 selects 250 kbps and bit 3 selects 2 Mbps, so 1 Mbps
// requires both to be clear.
enum : u8 { R1M = 0x00, R250K = 0x20 };  // RF_SETUP bits 5 and 3
// What PROTOCOL_Binding() returns while binding has no time limit and waits for an answer.
enum : u32 { ENDLESS = 0xFFFFFFFFu };

// One row of the table that drives the shared tests: how to start a module and what its packets
// must look like. Rows are filled by position, so a field added in the middle shifts the later
// values; acked sits at the end with a default so that most rows can leave it out.
struct Case {
    const char *name;
    int protocol;
    // Rows may give fewer than four; the rest become 0. start() copies all four into the model.
    s16 opts[4];
    nrftrace::Framing framing;
    u8 rate;
    u8 data_len;
    // In the unit of EMU_ClockAdvance(), microseconds, and so are the packets' ms fields they are
    // compared with, in spite of that name. SLT's 1000, 1000, 20000 is a 22000 us frame of three
    // sends. bind_ms below really is in milliseconds.
    std::vector<u32> gaps;  // the cycle of gaps between data packets
    int bind_first;         // bind packets before the first data packet
    // The value 8000 also acts as a switch: check_settings() takes it to mean that bind packets
    // are interleaved with data instead of sent before it.
    u32 bind_ms;            // PROTOCOL_Binding() right after the start
    Bytes bind_addr;
    Bytes (*data_addr)(const u8 *id);
    Hops (*hops)(const u8 *id);
    // Returns empty for a packet that does not fit the layout. The tests depend on this to tell
    // data from other packets.
    Values (*read)(const Bytes &);
    u8 carried;                         // channels the data packet carries
    // Compared with the channel index, not with a count. HK310 carries three channels but has 5
    // here, because they are indexes 0, 2 and 4.
    u8 analog;                          // indexes below are proportional, the others switches
    Bytes (*bind_read)(const Bytes &);  // the data address a bind packet carries
    bool taerg;                         // Channels[0] throttle, [1] aileron, [2] elevator, [3] rudder
    bool other_ok;                      // packets that are neither bind nor data (failsafe)
    const char *console;
    bool records_id;     // id from the record checksums
    bool acked = false;  // the chip reports every packet acknowledged
};

// Bind addresses in the byte order the decoded packets use. They differ in length (FY326 has three
// bytes, SLT four, the others five), and the fixture matches them as prefixes.
const Bytes B_SLT = {0xC3, 0xC3, 0xAA, 0x55}, B_HISKY = {0x12, 0x23, 0x34, 0x45, 0x56},
            B_H377 = {0x65, 0x43, 0x21, 0x0F, 0x1E}, B_YD717 = {0x65, 0x65, 0x65, 0x65, 0x65},
            B_SYMAX = {0xAB, 0xAC, 0xAD, 0xAE, 0xAF}, B_KN = {'K', 'N', 'D', 'Z', 'K'},
            B_FY326 = {0x15, 0x1E, 0x39}, B_HONTAI = {0xD2, 0xB5, 0x99, 0xB3, 0x4A},
            B_H8_3D = {0xC4, 0x57, 0x09, 0x65, 0x21}, B_MJXQ = {0x6D, 0x6A, 0x77, 0x77, 0x77},
            B_MT99XX = {0xCC, 0xCC, 0xCC, 0xCC, 0xCC}, B_Q303 = {0x51, 0x30, 0x33, 0x4F, 0x4B},
            B_HM830 = {'H', 'M', '8', '3', '0'};
// start_settings in the table use this line when the module prints nothing of its own; it appears
// at every chip start, so for those rows the console check adds nothing new.
constexpr const char *BK = "BK2421 detected\n";
using nrftrace::PLAIN;
using nrftrace::XN297;
using nrftrace::XN297_UNSCRAMBLED;

// Built on the first call and kept for the whole run, so references to rows stay valid. The static
// inside the function also means the table is filled after the address constants above it exist.
const std::vector<Case> &cases() {
    // clang-format off
    static const std::vector<Case> c = {
        {"SLT", PROTOCOL_SLT, {0}, PLAIN, R250K, 7, {1000, 1000, 20000}, 0, 0, B_SLT, a_slt, h_slt,
         read_slt, 6, 6, bind_slt, false, false, "Using id:", false},
        {"HiSky", PROTOCOL_HiSky, {0}, PLAIN, R1M, 10, {900}, 0, 8000, B_HISKY, a_hisky, h_hisky,
         read_hisky, 7, 7, bind_hisky, false, false, BK, false},
        {"HiSky HK310 3Ch", PROTOCOL_HiSky, {1}, PLAIN, R250K, 10, {900}, 0, 8000, B_HISKY, a_hisky, h_hisky,
         read_hk310, 3, 5, bind_hisky, false, true, BK, false},
        {"H377", PROTOCOL_H377, {0}, PLAIN, R1M, 10, {900}, 0, 8000, B_H377, a_h377, h_h377,
         read_h377, 6, 6, bind_h377, false, false, "=>H377 : id ", false},
        {"YD717 no ack", PROTOCOL_YD717, {0, 1}, PLAIN, R1M, 8, {1000}, 5, ENDLESS, B_YD717, a_yd717, h_yd717,
         read_yd717, 9, 4, bind_yd717, false, false, BK, false},
        {"YD717 Sky Wlkr no ack", PROTOCOL_YD717, {1, 1}, PLAIN, R1M, 9, {1000}, 5, ENDLESS, B_YD717, a_yd717,
         h_yd717, read_yd717, 9, 4, bind_yd717, false, false, BK, false},
        {"SymaX", PROTOCOL_SymaX, {0}, PLAIN, R250K, 10, {4000}, 6, 17, B_SYMAX, a_symax, h_symax,
         read_symax, 9, 4, bind_symax, false, false, BK, false},
        {"SymaX5C", PROTOCOL_SymaX, {1}, PLAIN, R1M, 16, {4000}, 6, 17, B_SYMAX, a_symax, h_symax5c,
         read_symax, 9, 4, bind_symax, false, false, BK, false},
        {"KN WLToys", PROTOCOL_KN, {1, 0, 0, 0}, PLAIN, R250K, 16, {2000}, 5, 5, B_KN, a_kn, h_kn,
         read_kn, 11, 4, bind_kn, true, false, "KN protocol: WL Toys\n", false},
        {"KN Feilun 1Mbps", PROTOCOL_KN, {1, 1, 1, 0}, PLAIN, R1M, 16, {1200}, 5, 5, B_KN, a_kn, h_kn,
         read_kn, 11, 4, bind_kn, true, false, "KN protocol: Feilun\n", false},
        {"FY326", PROTOCOL_FY326, {0, 0}, PLAIN, R250K, 15, {1500}, 1, 2, B_FY326, a_fy326, h_fy326,
         read_fy326, 11, 4, bind_fy326, false, false, BK, false},
        {"HonTai", PROTOCOL_HONTAI, {0}, XN297, R1M, 12, {150}, 20, 3, B_HONTAI, a_hontai, h_hontai,
         read_hontai, 11, 4, bind_hontai, false, false, BK, false},
        {"HonTai JJRCX1", PROTOCOL_HONTAI, {1}, PLAIN, R1M, 12, {150}, 20, 3, B_HONTAI, a_hontai, h_jjrcx1,
         read_hontai, 11, 4, bind_hontai, false, false, BK, false},
        {"HonTai FQ777-951", PROTOCOL_HONTAI, {2}, XN297, R1M, 12, {150}, 20, 3, B_HONTAI, a_hontai, h_hontai,
         read_hontai, 11, 4, bind_hontai, false, false, BK, false},
        {"H8-3D", PROTOCOL_H8_3D, {0}, XN297, R1M, 20, {450}, 10, 4, B_H8_3D, a_h8_3d, h_h8_3d,
         read_h8_3d, 11, 4, bind_h8_3d, false, false, BK, false},
        {"MJXq WLH08", PROTOCOL_MJXQ, {0}, XN297, R1M, 16, {150}, 20, 3, B_MJXQ, a_mjxq, h_mjxq,
         read_mjxq, 12, 4, bind_mjxq, false, false, BK, false},
        {"MJXq H26D", PROTOCOL_MJXQ, {3}, PLAIN, R1M, 16, {150}, 20, 3, B_MJXQ, a_mjxq, h_mjxq,
         read_mjxq, 12, 4, bind_mjxq, false, false, BK, false},
        {"MJXq E010", PROTOCOL_MJXQ, {5}, XN297, R250K, 16, {150}, 20, 3, B_MJXQ, a_mjxq, h_mjxq,
         read_mjxq, 12, 4, bind_mjxq, false, false, BK, false},
        {"MT99XX MT9916", PROTOCOL_MT99XX, {0}, XN297_UNSCRAMBLED, R1M, 9, {2625}, 20, 52, B_MT99XX, a_mt99xx,
         h_mt99xx, read_mt99xx, 9, 4, bind_mt99xx, false, false, BK, true},
        {"MT99XX YZ i6S", PROTOCOL_MT99XX, {2}, XN297_UNSCRAMBLED, R250K, 9, {3125}, 20, 62, B_MT99XX, a_mt99xx,
         h_yz, read_mt99xx, 9, 4, bind_mt99xx, false, false, BK, true},
        {"MT99XX LS114", PROTOCOL_MT99XX, {3}, XN297_UNSCRAMBLED, R1M, 9, {2625}, 20, 52, B_MT99XX, a_mt99xx,
         h_ls114, read_mt99xx, 9, 4, bind_mt99xx, false, false, BK, true},
        // With a receiver that acknowledges: binding ends at the first answer.
        {"HM830 acknowledged", PROTOCOL_HM830, {0}, PLAIN, R1M, 7, {2000}, 1, ENDLESS, B_HM830, a_hm830, h_hm830,
         read_hm830, 5, 5, bind_hm830, true, false, BK, false, true},
        {"YD717 acknowledged", PROTOCOL_YD717, {2, 0}, PLAIN, R1M, 9, {1000}, 0, ENDLESS, B_YD717, a_yd717,
         h_yd717, read_yd717, 9, 4, bind_yd717, false, false, BK, false, true},
        {"Q303", PROTOCOL_Q303, {0}, XN297_UNSCRAMBLED, R250K, 10, {1500}, 4, 6, B_Q303, a_q303, h_q303,
         read_q303, 11, 4, bind_q303, false, false, BK, false},
        {"Q303 CX10D", PROTOCOL_Q303, {2}, XN297, R1M, 11, {3000}, 4, 12, B_Q303, a_q303, h_cx10d,
         read_q303, 11, 4, bind_q303, false, false, BK, false},
    };
    // clang-format on
    return c;
}

// Stick sets: aileron, elevator, throttle, rudder, then the switch channels
// 5 to 12 on or off.
struct Sticks {
    s32 ail, ele, thr, rud;
    u8 switches;  // bit k: channel 5 + k on
};
// The patterns 0x55 and 0xAA are complements, so each switch channel is seen both on and off, and
// a flag wired to its neighbour shows up. The first set, throttle down and the rest centred, is
// also the state a module is started in.
constexpr Sticks stick_sets[] = {
    {0, 0, -10000, 0, 0x00},
    {10000, -10000, 10000, -5000, 0x55},
    {-7500, 2500, 0, 10000, 0xAA},
};
}  // namespace

// Common steps for one module on the recorded bus: set_sticks() fills the channels, start() loads
// and starts the protocol, EMU_ClockAdvance() lets it send, and sent() turns the recorded bus
// frames back into packets. Expected addresses and hops come from id_bytes(), which needs the
// model that start() has set up.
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
    // The observer and the status source are global pointers, so they are reset here; otherwise a
    // later test would still feed this file's tunes list or get its acknowledge status.
    void TearDown() override {
        CONSOLE_CaptureEnd();
        MUSIC_SetPlayObserver(nullptr);
        NRF24_SetAckStatusSource(nullptr);
        RadioTest::TearDown();
    }
    // Writes straight into Channels, without the mixer. All twelve channels are set even when a
    // module carries fewer, so values from an earlier case cannot linger.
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
    // Status source, id and options are in place before the protocol is loaded, because loading
    // and starting already use them. The channel count is asked after PROTOCOL_Load(), when the
    // right protocol answers. For a case without acked the source is cleared, so one left by the
    // previous case has no effect.
    void start(const Case &c, u32 fixed_id) {
        ack_status = 0x2E;  // TX_DS
        NRF24_SetAckStatusSource(c.acked ? ack_status_now : nullptr);
        Model.protocol = (u8)c.protocol;
        Model.fixed_id = fixed_id;
        for (int i = 0; i < 4; i++) Model.proto_opts[i] = c.opts[i];
        PROTOCOL_Load(0);
        Model.num_channels = PROTOCOL_NumChannels();
        PROTOCOL_Init(1);
    }
    // The id as four bytes, least significant first: 0x11223344 becomes 44 33 22 11. The number
    // comes from the driver's own helper, so the tests check how an id is used in addresses and
    // hops, not how it is made.
    void id_bytes(const Case &c, u8 *id) {
        u32 v = c.records_id ? NRF24_IdFromRecords() : NRF24_MakeId(nullptr);
        for (int i = 0; i < 4; i++) id[i] = (u8)(v >> (8 * i));
    }
    // Decodes the recorded buffer afresh on each call and returns all packets in it. Call
    // restart_trace() first when only later packets should count.
    std::vector<Packet> sent(const Case &c) { return nrftrace::packets(buf.data(), count(), c.framing); }
    // The length test must come first, since std::equal would otherwise read past a short address.
    // An empty prefix matches any address.
    static bool starts_with(const Bytes &a, const Bytes &prefix) {
        return a.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), a.begin());
    }
    // Radio settings, binding, periods and hop channels of one case.
    void check_settings(const Case &c, u32 fixed_id) {
        // Both calls discard what the previous case left behind, so the packets and console text
        // below belong to this start.
        restart_trace();
        con.fresh();
        set_sticks(c, stick_sets[0]);
        start(c, fixed_id);
        // Read before the clock moves, so it is the full bind time and not a remainder.
        EXPECT_EQ(PROTOCOL_Binding(), c.bind_ms);
        std::string console = con.fresh();
        EXPECT_NE(console.find("Trying to switch banks\nBK2421 detected\n"), std::string::npos);
        EXPECT_NE(console.find(c.console), std::string::npos) << console;
        u8 id[4];
        id_bytes(c, id);
        const Bytes data_addr = c.data_addr(id);
        const Hops hops = c.hops(id);

        u32 period = *std::max_element(c.gaps.begin(), c.gaps.end());
        // Time for the start-up, the bind packets and 40 of the longest gaps. For SLT this is
        // 50000 + 10000 + 800000 us, about 39 frames, which stays short of the 100 frames after
        // which it sends its address.
        EMU_ClockAdvance(50000 + (u32)(c.bind_first + 2) * 5000 + 40 * period);
        std::vector<Packet> p = sent(c);
        ASSERT_FALSE(p.empty());

        int bind_before = 0;
        std::vector<const Packet *> data;
        Hops used;
        for (const Packet &k : p) {
            EXPECT_EQ(k.rf_setup & 0x28, c.rate);
            EXPECT_LE(k.channel, 83) << "outside the 2.4 GHz band";
            if (starts_with(k.addr, c.bind_addr)) {
                // Counts only bind packets ahead of the first data packet. Later ones, as in
                // interleaved binding, still have their content checked below.
                if (data.empty()) bind_before++;
                if (k.data.size() != 15 || c.protocol != PROTOCOL_SymaX) {  // not the wake-up packet
                    Bytes carried = c.bind_read(k.data);
                    // A bind packet may carry more or less than the data address: FY326 sends five
                    // bytes for a three-byte address, MJXq three bytes of five. The common part
                    // must match, and the minimum of three stops an unreadable, empty result from
                    // passing.
                    size_t n = std::min(carried.size(), data_addr.size());
                    EXPECT_GE(n, 3u) << radio_test::hex(k.data.data(), (unsigned)k.data.size());
                    EXPECT_TRUE(std::equal(carried.begin(), carried.begin() + (long)n, data_addr.begin()));
                }
                continue;
            }
            if (c.framing != nrftrace::PLAIN) {
                // XN297 framing puts five address bytes before the payload and two CRC bytes after
                // it, all inside the chip's payload. HonTai's 12 bytes thus become 19 on the bus.
                EXPECT_EQ(k.raw_len, 5u + c.data_len + 2u);
            }
            // For a case with other_ok, a packet the reader rejects is skipped here. For the other
            // cases it goes inside and fails the checks, so nothing unknown slips by.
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
            // n data packets have at least n - 1 bind packets between them; the run may stop
            // before the bind packet that follows the last one.
            EXPECT_GE(p.size(), 2 * data.size() - 1);
        } else {
            EXPECT_EQ(bind_before, c.bind_first);
        }
        // Enough packets to visit the longest hop list, 20 channels, at least once, which the
        // comparison of the sets below needs.
        ASSERT_GE(data.size(), 30u);
        // The cycle starts at the first data packet. For SLT the gap before packet 1 is 1000,
        // before packet 2 again 1000, before packet 3 it is 20000, then it repeats.
        for (size_t i = 1; i < data.size(); i++)
            ASSERT_EQ(data[i]->ms - data[i - 1]->ms, c.gaps[(i - 1) % c.gaps.size()]) << "data packet " << i;
        // Equality of sets catches both a channel that is never used and one that should not be
        // used.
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
        // Any fixed id, 0 and the extremes included, gives a usable link.
        for (u32 fixed_id : {0x00A1B2C3u, 0u, 0xFFFFFFFFu, 0x80000000u}) {
            SCOPED_TRACE(std::string(c.name) + " id " + std::to_string(fixed_id));
            check_settings(c, fixed_id);
            PROTOCOL_DeInit();
        }
    }
}

TEST_F(Nrf24MoreTest, PacketsCarryTheChannelsAsTheSticksMove) {
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        set_sticks(c, stick_sets[0]);
        start(c, 0x5EED);
        u32 period = *std::max_element(c.gaps.begin(), c.gaps.end());
        // Runs past any leading bind packets so that data flows before the sticks move. Modules
        // with interleaved binding are still binding here, and last_values() steps over their bind
        // packets.
        EMU_ClockAdvance(50000 + (u32)(c.bind_first + 2) * 5000 + 3 * period);
        for (const Sticks &s : stick_sets) {
            set_sticks(c, s);
            restart_trace();
            // Two of the longest gaps, 40001 us for SLT, leave room for a packet built after the
            // sticks moved even if one was already on its way.
            EMU_ClockAdvance(2 * period + 1);
            Values v = last_values(c);
            ASSERT_FALSE(v.empty());
            // Together with the loop below this also catches a reader or layout that drops a
            // channel, since the loop visits only the indexes that were read.
            EXPECT_EQ(v.size(), c.carried);
            for (auto [idx, value] : v) {
                // Switches must match exactly. Sticks may be off by 100 of 20000, a little more
                // than one step of an 8-bit value, which is about 78.
                if (idx >= c.analog)
                    EXPECT_EQ(value, Channels[idx]) << "channel " << idx + 1;
                else
                    EXPECT_NEAR(value, Channels[idx], 100) << "channel " << idx + 1;
            }
        }
        PROTOCOL_DeInit();
    }
}

namespace {
// The same prefix test as in the fixture, repeated because the end-to-end test uses another
// fixture and cannot reach the protected member.
bool starts_with_bytes(const Bytes &a, const Bytes &prefix) {
    return a.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), a.begin());
}
// Returns a reference into the table. An unknown name marks the test as failed and yields an empty
// row, since a function returning a value cannot use a fatal assertion.
const Case &case_named(const char *name) {
    for (const Case &c : cases())
        if (std::string(c.name) == name) return c;
    static const Case none{};
    ADD_FAILURE() << "no case " << name;
    return none;
}
}  // namespace

// Without an answering receiver (every register reads 0xFF here) these
// modules never leave binding: HM830 keeps sweeping its bind states, FY319
// keeps listening, and YD717 with auto-acknowledge keeps waiting for the
// acknowledge of its first packet.
TEST_F(Nrf24MoreTest, EndlessBindingWithoutAnAnswer) {
    Model.protocol = PROTOCOL_HM830;
    Model.fixed_id = 42;
    Model.num_channels = 5;
    PROTOCOL_Init(1);
    EXPECT_EQ(PROTOCOL_Binding(), 0xFFFFFFFFu);
    // The first packet comes within the start-up time and 28 more follow at 2500 us, which makes
    // 29: four sweeps of seven and the start of a fifth.
    EMU_ClockAdvance(50000 + 2500 * 28);
    std::vector<Packet> p = nrftrace::packets(buf.data(), count(), nrftrace::PLAIN);
    ASSERT_EQ(p.size(), 29u);
    u8 id[4];
    u32 v = NRF24_MakeId(nullptr);
    for (int i = 0; i < 4; i++) id[i] = (u8)(v >> (8 * i));
    const Bytes data_addr = {id[0], id[1], id[2], id[3], 0x5A};
    // The hop order matters here, so this is an array and not the set from h_hm830().
    const u8 table[7] = {8, 53, 18, 63, 28, 73, 38};
    for (size_t i = 0; i < p.size(); i++) {
        SCOPED_TRACE(i);
        const Bytes &d = p[i].data;
        ASSERT_EQ(d.size(), 7u);
        // Packet 9, for example, has n = 2 in a B sweep: channel 18, first byte 0xB3, and the five
        // address bytes in reverse. Sweeps alternate between A and B.
        int n = (int)(i % 7), sweep_b = (int)(i / 7) % 2;
        EXPECT_EQ(p[i].addr, (Bytes{'H', 'M', '8', '3', '0'}));
        EXPECT_EQ(p[i].channel, table[n]);
        EXPECT_EQ(d[0], (sweep_b ? 0xB0 : 0xA0) + n + 1);
        for (int k = 0; k < 5; k++) EXPECT_EQ(d[1 + k], data_addr[sweep_b ? 4 - k : k]);
        EXPECT_EQ(d[6], crc8_a5(d, 6));
        if (i) {
            EXPECT_EQ(p[i].ms - p[i - 1].ms, 2500u);
        }
    }
    EXPECT_EQ(PROTOCOL_Binding(), 0xFFFFFFFFu);
    PROTOCOL_DeInit();

    // FY319 listens in 300 us polls: receive mode, nothing sent, and the
    // all-0xFF packet the echo bus delivers is not its receiver's.
    restart_trace();
    Model.protocol = PROTOCOL_FY326;
    Model.proto_opts[0] = 1;
    Model.num_channels = 11;
    PROTOCOL_Init(1);
    EMU_ClockAdvance(50000 + 300 * 20);
    EXPECT_TRUE(nrftrace::packets(buf.data(), count(), nrftrace::PLAIN).empty());
    std::vector<u32> polls;
    // Command 0x61 reads a received payload from the chip, so each such frame marks one poll.
    for (unsigned i : frames_starting(0x61)) polls.push_back(frame(i).ms);
    ASSERT_GE(polls.size(), 20u);
    for (size_t i = 1; i < polls.size(); i++) EXPECT_EQ(polls[i] - polls[i - 1], 300u);
    EXPECT_FALSE(frames_starting(0x20).empty());
    // 0x20 writes the CONFIG register. 0x0F has the receive bit set; 0x0E would be the same
    // setting for transmitting.
    EXPECT_EQ(tx(frames_starting(0x20).back()), "20 0F");  // receive mode
    EXPECT_EQ(PROTOCOL_Binding(), 0xFFFFFFFFu);
    PROTOCOL_DeInit();

    // YD717 with auto-acknowledge: one data packet, then a STATUS look every 500 us.
    restart_trace();
    Model.protocol = PROTOCOL_YD717;
    Model.proto_opts[0] = 0;
    Model.proto_opts[1] = 0;
    Model.num_channels = 9;
    PROTOCOL_Init(1);
    EMU_ClockAdvance(50000 + 500 * 20);
    EXPECT_EQ(nrftrace::packets(buf.data(), count(), nrftrace::PLAIN).size(), 1u);
    std::vector<u32> looks;
    for (unsigned i : frames_starting(0x07, 2)) looks.push_back(frame(i).ms);
    ASSERT_GE(looks.size(), 20u);
    // Command 0x07 reads STATUS. Only the last 19 gaps are compared, so reads from the chip
    // start-up do not disturb the rhythm. The assertion above keeps i - 1 in range.
    for (size_t i = looks.size() - 19; i < looks.size(); i++) EXPECT_EQ(looks[i] - looks[i - 1], 500u);
    EXPECT_EQ(PROTOCOL_Binding(), 0xFFFFFFFFu);
}

// SLT has no bind phase; every 100th frame its third send is followed by
// the address, on channel 80 to the bind address, and the frame rhythm holds.
TEST_F(Nrf24MoreTest, SltSendsItsAddressEveryHundredFrames) {
    const Case &c = case_named("SLT");
    start(c, 77);
    EMU_ClockAdvance(50000 + 22000 * 201);
    std::vector<Packet> p = sent(c);
    std::vector<size_t> binds;
    for (size_t i = 0; i < p.size(); i++)
        if (p[i].addr == B_SLT) binds.push_back(i);
    ASSERT_EQ(binds.size(), 2u);
    u8 id[4];
    id_bytes(c, id);
    for (size_t b : binds) {
        // 300 data packets and one bind packet make a cycle of 301, so the two bind packets are at
        // indexes 300 and 601.
        EXPECT_EQ(b % 301, 300u) << "after 100 frames of three packets";
        EXPECT_EQ(p[b].channel, 80);
        EXPECT_EQ(p[b].data, Bytes(id, id + 4));
        EXPECT_EQ(p[b].ms - p[b - 1].ms, 1000u);
        if (b + 1 < p.size()) {
            // 1000 us after the third send plus these 19000 us add up to the usual 20000 us pause,
            // so the extra packet does not shift the next frame.
            EXPECT_EQ(p[b + 1].ms - p[b].ms, 19000u);
            EXPECT_EQ(p[b + 1].addr, Bytes(id, id + 4)) << "back on the data address";
        }
    }
    EXPECT_EQ(PROTOCOL_Binding(), 0u);
}

// HiSky and H377 slip bind packet k (of four, in turn) 400 us after each
// data packet, on channel 81; together the four carry the hop order the
// data packets follow.
TEST_F(Nrf24MoreTest, InterleavedBindPacketsRotateAndCarryTheHopOrder) {
    for (const char *name : {"HiSky", "H377"}) {
        SCOPED_TRACE(name);
        const Case &c = case_named(name);
        restart_trace();
        start(c, 0xBEEF);
        EMU_ClockAdvance(1000 + 900 * 40);
        std::vector<Packet> p = sent(c);
        std::vector<u8> data_channels, carried;
        u8 base = c.protocol == PROTOCOL_HiSky ? 0xB0 : 0xC0;
        int k = 0;
        for (size_t i = 0; i < p.size(); i++) {
            if (p[i].addr != c.bind_addr) {
                data_channels.push_back(p[i].channel);
                continue;
            }
            ASSERT_GT(i, 0u);
            EXPECT_EQ(p[i].channel, 81);
            EXPECT_EQ(p[i].ms - p[i - 1].ms, 400u);
            EXPECT_EQ(p[i].data[0], base + k);
            // Bytes 5-9 of a bind packet hold five hop channels, and four packets make the table
            // of 20. Collection stops there because the fifth bind packet repeats the first.
            if (carried.size() < 20) carried.insert(carried.end(), p[i].data.begin() + 5, p[i].data.end());
            k = (k + 1) & 3;
        }
        ASSERT_GE(data_channels.size(), 20u);
        // Compared as vectors, unlike in check_settings(), because a receiver follows the hops in
        // sequence and the order is what is being tested.
        EXPECT_EQ(carried, std::vector<u8>(data_channels.begin(), data_channels.begin() + 20));
        EXPECT_EQ(PROTOCOL_Binding() > 0, true);
        PROTOCOL_DeInit();
    }
}

// KN binds on PROTOCMD_BIND, and on a start only with "Re-bind".
TEST_F(Nrf24MoreTest, KnBindsWhenAskedOrWithRebind) {
    // A copy, since the option is changed below and the shared table must stay as it is for the
    // other tests.
    Case c = case_named("KN WLToys");
    c.opts[0] = 0;  // "Re-bind" "No"
    start(c, 9);
    EXPECT_EQ(PROTOCOL_Binding(), 0u);
    EMU_ClockAdvance(50000 + 2000 * 5);
    std::vector<Packet> p = sent(c);
    ASSERT_FALSE(p.empty());
    for (const Packet &k : p) EXPECT_NE(k.addr, B_KN);
    EXPECT_TRUE(tunes.empty());

    restart_trace();
    PROTOCOL_Bind();  // KN does not bind on its own: the button asks
    EXPECT_EQ(PROTOCOL_Binding(), 5u);
    EXPECT_EQ(tunes, std::vector<u16>{MUSIC_TELEMALARM1});
    // Five bind packets 1000 us apart, matching the 5 ms reported above, then time for data
    // packets to start.
    EMU_ClockAdvance(50000 + 1000 * 5 + 2000 * 2);
    p = sent(c);
    ASSERT_GE(p.size(), 6u);
    u8 id[4];
    id_bytes(c, id);
    const Hops hops = h_kn(id);
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(p[i].addr, B_KN);
        EXPECT_EQ(p[i].channel, 83);
        if (i) {
            EXPECT_EQ(p[i].ms - p[i - 1].ms, 1000u);
        }
        EXPECT_EQ(Hops(p[i].data.begin() + 5, p[i].data.begin() + 9), hops);
        EXPECT_EQ(p[i].data[9], 0) << "format";
    }
    EXPECT_EQ(p[5].addr, a_kn(id));
    EXPECT_EQ(PROTOCOL_Binding(), 0u);
    EXPECT_EQ(tunes, (std::vector<u16>{MUSIC_TELEMALARM1, MUSIC_DONE_BINDING}));
}

// SymaX wakes the receiver with one 15-byte packet on channel 8 first.
TEST_F(Nrf24MoreTest, SymaXWakesTheReceiverFirst) {
    for (const char *name : {"SymaX", "SymaX5C"}) {
        SCOPED_TRACE(name);
        const Case &c = case_named(name);
        restart_trace();
        start(c, 5);
        EMU_ClockAdvance(50000 + 4000 * 6);
        std::vector<Packet> p = sent(c);
        ASSERT_GE(p.size(), 7u);
        // The wake-up packet is the bind address followed by ten zero bytes. At 15 bytes it fits
        // neither SymaX layout, so check_settings() makes an exception for it. The table's six
        // leading packets are this one plus five real bind packets.
        Bytes wake = B_SYMAX;
        wake.resize(15, 0x00);
        EXPECT_EQ(p[0].data, wake);
        EXPECT_EQ(p[0].channel, 8);
        for (int i = 1; i <= 5; i++) {
            EXPECT_EQ(p[i].channel, 8);
            EXPECT_EQ(p[i].data.size(), c.data_len);
            EXPECT_EQ(p[i].addr, B_SYMAX);
        }
        EXPECT_NE(p[6].addr, B_SYMAX);
        PROTOCOL_DeInit();
    }
}

// Every module re-applies a power change while it runs.
TEST_F(Nrf24MoreTest, PowerChangeReachesTheChipWhileRunning) {
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        Model.tx_power = TXPOWER_150mW;
        start(c, 3);
        u32 period = *std::max_element(c.gaps.begin(), c.gaps.end());
        EMU_ClockAdvance(50000 + (u32)(c.bind_first + 2) * 5000 + 2 * period);
        Model.tx_power = TXPOWER_1mW;
        restart_trace();
        // A long run, because a module may write the power setting less often than it sends. The
        // trace restarts after the change, so any write found was made under the new setting.
        EMU_ClockAdvance(40 * period);
        std::vector<unsigned> w = frames_starting(0x26, 2);
        ASSERT_FALSE(w.empty());
        // Command 0x26 writes RF_SETUP, where the power bits share a byte with the bit rate. Both
        // are checked, since writing one must not disturb the other.
        EXPECT_EQ(frame(w.back()).tx[1] & 0x06, 0) << "1 mW: the lowest power bits";
        EXPECT_EQ(frame(w.back()).tx[1] & 0x28, c.rate) << "the bit rate stays";
        PROTOCOL_DeInit();
    }
}

// Stored option values outside their table are put back before use, so a
// broken model file never picks a format that does not exist.
TEST_F(Nrf24MoreTest, OptionsOutsideTheirTablesAreRepaired) {
    const int protocols[] = {PROTOCOL_HiSky, PROTOCOL_YD717, PROTOCOL_SymaX,  PROTOCOL_KN,  PROTOCOL_HONTAI,
                             PROTOCOL_FY326, PROTOCOL_MJXQ,  PROTOCOL_MT99XX, PROTOCOL_Q303};
    for (int proto : protocols) {
        SCOPED_TRACE(proto);
        for (s16 bad : {(s16)-1, (s16)99, (s16)-32768}) {
            restart_trace();
            Model.protocol = (u8)proto;
            for (auto &o : Model.proto_opts) o = bad;
            PROTOCOL_Load(0);
            Model.num_channels = PROTOCOL_NumChannels();
            PROTOCOL_Init(1);
            for (int i = 0; i < NUM_PROTO_OPTS; i++)
                if (NRF24_OptionCount(PROTOCOL_GetOptions(), i) > 0) {
                    EXPECT_EQ(Model.proto_opts[i], 0) << i;
                }
            EMU_ClockAdvance(60000);
            EXPECT_FALSE(nrftrace::packets(buf.data(), count(), nrftrace::PLAIN).empty());
            PROTOCOL_DeInit();
        }
    }
}

// YD717: a data packet that times out sends five bind packets to the bind
// address and tries again; the first acknowledged data packet ends binding.
TEST_F(Nrf24MoreTest, Yd717OffersItsAddressUntilAcknowledged) {
    const Case &c = case_named("YD717 acknowledged");
    start(c, 21);
    // Set after start(), which puts 0x2E back. With this value each data packet looks as if its
    // retries ran out.
    ack_status = 0x1E;  // MAX_RT: nobody answered
    EMU_ClockAdvance(50000 + 500 * 2 * 13);
    std::vector<Packet> p = sent(c);
    ASSERT_GE(p.size(), 13u);
    u8 id[4];
    id_bytes(c, id);
    for (size_t i = 0; i < 13; i++) {
        // Packets 0, 6 and 12 are data tries with five bind packets between them. Each takes 1000
        // us, 500 to the STATUS look and 500 to the next send.
        bool data = i % 6 == 0;  // data, five bind packets, data, ...
        EXPECT_EQ(p[i].addr, data ? a_yd717(id) : B_YD717) << i;
        EXPECT_EQ(data ? read_yd717(p[i].data).size() : bind_yd717(p[i].data).size(), data ? 9u : 5u) << i;
        if (i) {
            EXPECT_EQ(p[i].ms - p[i - 1].ms, 1000u) << i;
        }
    }
    EXPECT_EQ(PROTOCOL_Binding(), 0xFFFFFFFFu);
    EXPECT_EQ(tunes, std::vector<u16>{MUSIC_TELEMALARM1});
    ack_status = 0x2E;
    // Time for eight packets. At most five bind packets can precede the next data try, so one is
    // acknowledged within it.
    EMU_ClockAdvance(500 * 2 * 8);
    EXPECT_EQ(PROTOCOL_Binding(), 0u);
    EXPECT_EQ(tunes, (std::vector<u16>{MUSIC_TELEMALARM1, MUSIC_DONE_BINDING}));
    size_t before = sent(c).size();
    EMU_ClockAdvance(1000 * 5);
    p = sent(c);
    // sent() decodes the whole trace again, so the earlier indexes stay valid and before points at
    // the first new packet.
    ASSERT_EQ(p.size(), before + 5);
    for (size_t i = before; i < p.size(); i++) {
        EXPECT_EQ(p[i].addr, a_yd717(id));
        EXPECT_EQ(p[i].ms - p[i - 1].ms, 1000u);
    }
}

// ---- end to end: the headless emulator with a model file, keys and the
// radio trace

namespace {
// "<ms> <MODULE> tx <hex...> rx <hex...>" lines back into bus frames.
std::vector<EmuSpiFrame> read_trace(const std::filesystem::path &file) {
    std::vector<EmuSpiFrame> frames;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        EmuSpiFrame f{};
        std::string module, word;
        if (!(s >> f.ms >> module >> word) || word != "tx") continue;
        f.module = module == "NRF24L01" ? (u8)NRF24L01 : (u8)0xFF;
        while (s >> word && word != "rx")
            if (f.len < sizeof(f.tx)) f.tx[f.len++] = (u8)std::stoul(word, nullptr, 16);
        frames.push_back(f);
    }
    return frames;
}

}  // namespace

class Nrf24MoreEmu : public emurun::EmuTest {};

TEST_F(Nrf24MoreEmu, KeysMoveTheChannelsInTheTrace) {
    struct Run {
        const char *name;
        const char *protocol;
        const char *order[4];  // inputs on Ch1..Ch4
    };
    const Run runs[] = {
        {"HonTai", "HonTai", {"AIL", "ELE", "THR", "RUD"}},
        {"KN WLToys", "KN", {"THR", "AIL", "ELE", "RUD"}},
    };
    for (const Run &r : runs) {
        SCOPED_TRACE(r.name);
        const Case &c = case_named(r.name);
        const std::filesystem::path data = dir / r.name;
        std::filesystem::create_directories(data / "models");
        std::ofstream(data / "hardware.ini") << "[modules]\nenable-NRF24L01=A15\n";
        std::filesystem::copy_file(emurun::shipped_data / "tx.ini", data / "tx.ini");  // stick mode 2
        std::ostringstream model;
        model << "name=Nrf\n[radio]\nprotocol=" << r.protocol << "\nnum_channels=11\nfixed_id=4660\n";
        // Each channel gets a simple mixer from one input, in the order the module expects:
        // throttle first for KN, aileron first for HonTai.
        for (int ch = 0; ch < 4; ch++)
            model << "[channel" << ch + 1 << "]\ntemplate=simple\n[mixer]\nsrc=" << r.order[ch] << "\ndest=Ch"
                  << ch + 1 << "\n";
        std::ofstream(data / "models" / "model1.ini") << model.str();
        // KN binds only on request; "Re-bind" is its first option.
        const std::string script =
            "wait 60000\nprint channels\nkey q\nkey q\nkey q\nkey r\nkey d\nkey d\nkey w\n"
            "wait 6000\nprint channels\n";
        emurun::EmuResult res = emurun::run_script(dir, script, data.string(),
                                                   "--mute --trace-radio '" + (dir / "trace").string() + "'");
        ASSERT_EQ(res.status, 0) << res.out << res.err;
        EXPECT_NE(res.out.find("BK2421 detected"), std::string::npos) << res.out;

        std::vector<EmuSpiFrame> frames = read_trace(dir / "trace");
        std::vector<Packet> p = nrftrace::packets(frames.data(), (unsigned)frames.size(), c.framing);
        ASSERT_FALSE(p.empty());
        Values v;
        // Takes the newest data packet, built after the keys were pressed, and stops at the first
        // one that can be read.
        for (auto k = p.rbegin(); k != p.rend() && v.empty(); ++k)
            if (!starts_with_bytes(k->addr, c.bind_addr)) v = c.read(k->data);
        ASSERT_FALSE(v.empty());
        // What the mixer made of the keys, as the emulator prints it.
        std::vector<std::vector<s32>> prints;
        std::istringstream out(res.out);
        for (std::string line; std::getline(out, line);) {
            // The prefix is nine characters long, which is where substr(9) below picks up the
            // numbers.
            if (line.rfind("channels:", 0) != 0) continue;
            std::istringstream l(line.substr(9));
            std::vector<s32> ch;
            for (s32 x; l >> x;) ch.push_back(x);
            prints.push_back(ch);
        }
        ASSERT_EQ(prints.size(), 2u);
        ASSERT_GE(prints[1].size(), 4u);
        for (int i = 0; i < 4; i++) {
            // Without this check a packet with fixed values could match by luck. All four channels
            // must differ between the two prints.
            EXPECT_NE(prints[0][i], prints[1][i]) << "the keys move channel " << i + 1;
            EXPECT_NEAR(v[i], prints[1][i], 100) << "channel " << i + 1;
        }
        // Both runs write to the same trace path, so the file is removed before the next one.
        std::filesystem::remove(dir / "trace");
    }
}

// HiSky and H377 bind for 8889 frames (the 8 s the dialog shows); after
// that "HK310 3Ch" puts its failsafe packet in the bind slot of every
// tenth frame, with each channel's failsafe value or the centre.
TEST_F(Nrf24MoreTest, InterleavedBindingEndsAndHk310SendsFailsafe) {
    for (const char *name : {"HiSky", "H377", "HiSky HK310 3Ch"}) {
        SCOPED_TRACE(name);
        const Case &c = case_named(name);
        restart_trace();
        // SetUp() clears the list just once per test, and each of the three modules must show its
        // own pair of tunes.
        tunes.clear();
        Model.limits[0].flags = CH_FAILSAFE_EN;
        Model.limits[0].failsafe = -40;  // percent
        Model.limits[2].flags = 0;
        Model.limits[4].flags = CH_FAILSAFE_EN;
        Model.limits[4].failsafe = 100;
        start(c, 11);
        // The first data packet is at 1000 us and the bind packet follows its data packet by 400
        // us. Frame 8889 starts 8888 * 900 us later, so 300 us into it is 100 us before the last
        // bind packet, and the 200 us below pass it.
        EMU_ClockAdvance(1000 + 900u * 8888 + 300);  // just before the last bind packet
        EXPECT_EQ(PROTOCOL_Binding(), 1u) << "the dialog time is over, binding goes on";
        EMU_ClockAdvance(200);
        EXPECT_EQ(PROTOCOL_Binding(), 0u);
        EXPECT_EQ(tunes, (std::vector<u16>{MUSIC_TELEMALARM1, MUSIC_DONE_BINDING}));
        restart_trace();
        EMU_ClockAdvance(900 * 30);
        std::vector<Packet> p = nrftrace::packets(buf.data(), count(), c.framing);
        int failsafe = 0;
        for (const Packet &k : p) {
            EXPECT_TRUE(k.addr.empty() || k.addr != c.bind_addr);
            if (k.data.size() == 10 && k.data[0] == 0x01 && c.other_ok) {
                failsafe++;
                EXPECT_EQ(k.data[9], sum(k.data, 9));
                // Failsafe percent becomes 5 us per percent around 1500: -40 gives 1300 us and 100
                // gives 2000 us.
                EXPECT_EQ(k.data[1] | k.data[2] << 8, 1500 - 40 * 5);
                EXPECT_EQ(k.data[3] | k.data[4] << 8, 1500) << "no failsafe: centre";
                EXPECT_EQ(k.data[5] | k.data[6] << 8, 2000);
            }
        }
        // 30 frames with one failsafe packet in ten. The other two modules must send none.
        EXPECT_EQ(failsafe, c.other_ok ? 3 : 0);
        PROTOCOL_DeInit();
    }
}

// "FY326": one bind packet on channel 23, a 300 us listen window in receive
// mode, then data.
TEST_F(Nrf24MoreTest, Fy326ListensOnceThenSends) {
    const Case &c = case_named("FY326");
    start(c, 8);
    EMU_ClockAdvance(50000 + 1500 * 3);
    std::vector<Packet> p = sent(c);
    ASSERT_GE(p.size(), 3u);
    EXPECT_EQ(p[0].addr, B_FY326);
    EXPECT_EQ(p[0].channel, 23);
    EXPECT_EQ(p[1].ms - p[0].ms, 1500u);
    // Offsets from the bind packet, with -1 for "not seen". The loop looks at CONFIG writes after
    // the bind packet, up to and including the first data packet, and keeps the last of each kind.
    int rx = -1, tx = -1;
    for (unsigned i = 0; i < count(); i++) {
        if (frame(i).ms <= p[0].ms || frame(i).ms > p[1].ms || frame(i).len != 2 || frame(i).tx[0] != 0x20)
            continue;
        if (frame(i).tx[1] == 0x0F) rx = (int)(frame(i).ms - p[0].ms);
        if (frame(i).tx[1] == 0x0E) tx = (int)(frame(i).ms - p[0].ms);
    }
    EXPECT_EQ(rx, 1200);
    EXPECT_EQ(tx, 1500) << "the window lasts 300 us";
    EXPECT_EQ(PROTOCOL_Binding(), 0u);
}

// The console lines of SLT, KN, H377 and YD717, with the values they show.
TEST_F(Nrf24MoreTest, ConsoleLinesShowIdChannelsAndSticks) {
    char line[160];
    auto hex_id = [](const u8 *id, const char *sep) {
        char t[40];
        snprintf(t, sizeof(t), "%02X%s%02X%s%02X%s%02X", id[0], sep, id[1], sep, id[2], sep, id[3]);
        return std::string(t);
    };
    u8 id[4];
    {
        const Case &c = case_named("SLT");
        con.fresh();
        start(c, 0x51);
        id_bytes(c, id);
        std::string want = "Using id:" + hex_id(id, "") + " fh: ";
        const u8 st[8] = {5, 7, 11, 13, 17, 19, 23, 25};
        // The same arithmetic as h_slt(), but as text in hop order, since the console line lists
        // the channels in sequence.
        for (int i = 0; i < 15; i++) want += std::to_string(3 + (id[0] + i * st[id[1] & 7]) % 72) + " ";
        EXPECT_NE(con.fresh().find(want + "\n"), std::string::npos) << want;
        PROTOCOL_DeInit();
    }
    {
        const Case &c = case_named("KN Feilun 1Mbps");
        start(c, 0x52);
        id_bytes(c, id);
        // The four bases 2, 21, 40 and 59 are the start of the bands in h_kn(): 2 plus 19 for each
        // band.
        snprintf(line, sizeof(line), "KN protocol: Feilun\nFQ ch %02u %02u %02u %02u\nTX ID %s\n",
                 2 + id[0] % 18, 21 + id[1] % 18, 40 + id[2] % 18, 59 + id[3] % 18, hex_id(id, " ").c_str());
        EXPECT_NE(con.fresh().find(line), std::string::npos) << line;
        PROTOCOL_DeInit();
    }
    {
        const Case &c = case_named("H377");
        start(c, 0x53);
        id_bytes(c, id);
        std::string first = con.fresh();
        EXPECT_NE(first.find("=>H377 : id " + hex_id(id, " ") + " 3C\n"), std::string::npos) << first;
        // One frame more than the test of the binding end waits for, so the closing line has been
        // printed.
        EMU_ClockAdvance(1000 + 900u * 8889);
        EXPECT_NE(con.fresh().find("=>H377 : bound\n"), std::string::npos);
        PROTOCOL_DeInit();
    }
    {
        const Case &c = case_named("YD717 no ack");
        Channels[2] = -10000;
        Channels[5] = 10000;  // light
        start(c, 0x54);
        con.fresh();
        // Five bind packets at 1000 us, then 256 data packets. The text from the start was dropped
        // just before, so the line must come from this stretch.
        EMU_ClockAdvance(50000 + 1000 * 5 + 1000 * 256);
        // Throttle at the bottom, the other sticks centred, trims 64, light on.
        std::string out = con.fresh();
        // Centred sticks show 127, the byte just below the middle of 0 to 255. Channel index 5 is
        // bit 1 of the flags, because bit 0 belongs to index 4, which gives 0x02.
        EXPECT_NE(out.find("ail 127+ 64, ele 127+ 64, thr   0, rud 127+ 64, flags 0x02\n"), std::string::npos)
            << out;
        PROTOCOL_DeInit();
    }
}
