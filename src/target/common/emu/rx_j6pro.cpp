// The bench's J6Pro receiver (CYRF6936).
//
// Read from the J6Pro layout. Binding: the transmitter sends 9 bytes on
// channel 82 with the bind SOP code and CRC seed 0: 0x01, 0x01, 0x56, its
// six-byte id m0..m5. The receiver learns the id and answers on channel 83
// with 15 bytes: 0x03, 0x01, 0x56, the id echoed in bytes 3-8, 0 after;
// the transmitter then confirms on channel 84 (0x05 ...) and starts sending.
//
// Data: SOP code row ((m0 + m1 + m2 + m3 - m5) AND 0xFF) mod 19, CRC seed
// ((m2 + m3 - m4 + m5) AND 0xFF) << 8 | ((m1 - m4 + m5) AND 0xFF). Each
// 16-byte packet (byte 0 0xAA; bytes 1-12 the low 8 bits of 12 slots, bits
// 8-9 of slot i in bits 2i, 2i + 1 of the 24-bit value in bytes 13-15,
// least significant first; value Channels x 512 / 10000 + 512; a slot of
// 0xFF with no high bits is not sent) goes out four times: on channels 1, 2,
// 3 and 1 of three quiet ones, 3550 us apart, then a pause of 13900 us. The
// receiver learns the three channels from the first frame after the bind
// and takes a packet after the pause as the frame's first.
#include "target/common/emu/rx_model.h"

namespace {
constexpr u8 bind_sop[8] = {0x62, 0xDF, 0xC1, 0x49, 0xDF, 0xB1, 0xC0, 0x49};
constexpr u8 sop_codes[19][8] = {
    {0x3C, 0x37, 0xCC, 0x91, 0xE2, 0xF8, 0xCC, 0x91}, {0x9B, 0xC5, 0xA1, 0x0F, 0xAD, 0x39, 0xA2, 0x0F},
    {0xEF, 0x64, 0xB0, 0x2A, 0xD2, 0x8F, 0xB1, 0x2A}, {0x66, 0xCD, 0x7C, 0x50, 0xDD, 0x26, 0x7C, 0x50},
    {0x5C, 0xE1, 0xF6, 0x44, 0xAD, 0x16, 0xF6, 0x44}, {0x5A, 0xCC, 0xAE, 0x46, 0xB6, 0x31, 0xAE, 0x46},
    {0xA1, 0x78, 0xDC, 0x3C, 0x9E, 0x82, 0xDC, 0x3C}, {0xB9, 0x8E, 0x19, 0x74, 0x6F, 0x65, 0x18, 0x74},
    {0xDF, 0xB1, 0xC0, 0x49, 0x62, 0xDF, 0xC1, 0x49}, {0x97, 0xE5, 0x14, 0x72, 0x7F, 0x1A, 0x14, 0x72},
    {0x82, 0xC7, 0x90, 0x36, 0x21, 0x03, 0xFF, 0x17}, {0xE2, 0xF8, 0xCC, 0x91, 0x3C, 0x37, 0xCC, 0x91},
    {0xAD, 0x39, 0xA2, 0x0F, 0x9B, 0xC5, 0xA1, 0x0F}, {0xD2, 0x8F, 0xB1, 0x2A, 0xEF, 0x64, 0xB0, 0x2A},
    {0xDD, 0x26, 0x7C, 0x50, 0x66, 0xCD, 0x7C, 0x50}, {0xAD, 0x16, 0xF6, 0x44, 0x5C, 0xE1, 0xF6, 0x44},
    {0xB6, 0x31, 0xAE, 0x46, 0x5A, 0xCC, 0xAE, 0x46}, {0x9E, 0x82, 0xDC, 0x3C, 0xA1, 0x78, 0xDC, 0x3C},
    {0x6F, 0x65, 0x18, 0x74, 0xB9, 0x8E, 0x19, 0x74},
};
constexpr unsigned PKT = 16;
constexpr u64 FRAME_GAP_US = 8000;  // longer than 3550, shorter than 13900

struct J6 {
    bool bound;
    u8 m[6];
    u8 sop_row;
    u16 seed;
    u8 hop[3];
    u8 learnt;  // hop channels known (0..3)
    int pos;    // position in the frame of the last packet, -1 unknown
    u64 last_us;
    s32 servo[RX_SERVOS];
};
J6 j;

void start(int) {
    j = J6();
    j.pos = -1;
}

bool sop_is(const AirFrame *f, const u8 *sop) {
    if (f->id_len != 8) return false;
    for (int i = 0; i < 8; i++)
        if (f->id[i] != sop[i]) return false;
    return true;
}

void bind_from(const u8 *p) {
    for (int i = 0; i < 6; i++) j.m[i] = p[3 + i];
    const u8 *m = j.m;
    j.sop_row = (u8)((u8)(m[0] + m[1] + m[2] + m[3] - m[5]) % 19);
    j.seed = (u16)((u8)(m[2] + m[3] - m[4] + m[5]) << 8 | (u8)(m[1] - m[4] + m[5]));
    j.learnt = 0;
    j.pos = -1;
    j.bound = true;
    RX_SetBound(1);
    u8 r[15] = {0x03, 0x01, 0x56};
    for (int i = 0; i < 6; i++) r[3 + i] = m[i];
    AIR_Reply(CYRF6936, r, sizeof(r), AIR_PLAIN);
}

void decode(const u8 *p) {
    u32 high = (u32)p[13] | (u32)p[14] << 8 | (u32)p[15] << 16;
    u16 carried = 0;
    for (int i = 0; i < 12; i++) {
        u32 hi = high >> (2 * i) & 3;
        if (p[1 + i] == 0xFF && hi == 0) continue;
        s32 v = (s32)(hi << 8 | p[1 + i]);
        j.servo[i] = (v - 512) * 10000 / 512;
        carried = (u16)(carried | 1u << i);
    }
    RX_SetServos(j.servo, carried);
}

void heard(const AirFrame *f) {
    if (f->module != CYRF6936) return;
    if (sop_is(f, bind_sop) && f->param == 0) {
        if (f->len == 9 && f->data[0] == 0x01 && f->data[1] == 0x01 && f->data[2] == 0x56) bind_from(f->data);
        return;
    }
    if (!j.bound || !sop_is(f, sop_codes[j.sop_row]) || f->param != j.seed) return;
    bool new_frame = j.pos < 0 || f->end_us - j.last_us > FRAME_GAP_US;
    j.last_us = f->end_us;
    j.pos = new_frame ? 0 : j.pos + 1;
    if (j.pos > 3) j.pos = 3;
    int slot = j.pos == 3 ? 0 : j.pos;
    if (j.learnt == slot && j.learnt < 3) j.hop[j.learnt++] = f->channel;
    if (slot >= j.learnt) return;  // a channel not learnt yet: still scanning
    if (f->channel != j.hop[slot]) {
        RX_CountMissed();
        return;
    }
    if (f->len != PKT || f->data[0] != 0xAA) {
        RX_CountBad();
        return;
    }
    RX_CountReceived();
    decode(f->data);
}
}  // namespace

extern const RxFamily rx_j6pro = {"J6Pro", start, heard, nullptr};
