// Reads NRF24L01 packets back out of recorded bus frames: follows the
// channel, address width, transmit address and bit rate registers as they
// are written, and undoes the XN297 framing (address in front, bytes
// bit-reversed and whitened, two CRC bytes behind) where a test says so.
#pragma once

#include <vector>

#include "common.h"
#include "target.h"

namespace nrftrace {

enum Framing { PLAIN, XN297, XN297_UNSCRAMBLED };

// The XN297 whitening sequence (a property of the chip).
constexpr u8 whitening[35] = {0xE3, 0xB1, 0x4B, 0xEA, 0x85, 0xBC, 0xE5, 0x66, 0x0D, 0xAE, 0x8C, 0x88,
                              0x12, 0x69, 0xEE, 0x1F, 0xC7, 0x62, 0x97, 0xD5, 0x0B, 0x79, 0xCA, 0xCC,
                              0x1B, 0x5D, 0x19, 0x10, 0x24, 0xD3, 0xDC, 0x3F, 0x8E, 0xC5, 0x2F};

inline u8 reverse_bits(u8 b) {
    u8 r = 0;
    for (int i = 0; i < 8; i++) r = (u8)((r << 1) | ((b >> i) & 1));
    return r;
}

struct Packet {
    u32 ms;
    u8 channel;
    u8 rf_setup;           // RF_SETUP as last written
    std::vector<u8> addr;  // the address the packet went to
    std::vector<u8> data;  // the payload as the receiver sees it
    unsigned raw_len;      // bytes written to the chip
};

// Every payload write (command A0) in the frames, in order. For XN297
// framing the address width is that of the last SETUP_AW write and the
// frames carry the XN297 CRC.
inline std::vector<Packet> packets(const EmuSpiFrame *f, unsigned n, Framing framing) {
    std::vector<Packet> out;
    u8 channel = 0, rf_setup = 0, width = 5;
    std::vector<u8> tx_addr;
    for (unsigned i = 0; i < n; i++) {
        const EmuSpiFrame &fr = f[i];
        if (fr.module != NRF24L01 || fr.len == 0) continue;
        u8 head = fr.tx[0];
        if (head == 0x25 && fr.len == 2) channel = fr.tx[1];
        if (head == 0x26 && fr.len == 2) rf_setup = fr.tx[1];
        if (head == 0x23 && fr.len == 2) width = (u8)(fr.tx[1] + 2);
        if (head == 0x30) tx_addr.assign(fr.tx + 1, fr.tx + fr.len);
        if (head != 0xA0) continue;
        Packet p{fr.ms, channel, rf_setup, {}, {}, (unsigned)(fr.len - 1)};
        const u8 *b = fr.tx + 1;
        if (framing == PLAIN) {
            p.addr.assign(tx_addr.begin(),
                          tx_addr.begin() + (tx_addr.size() < width ? tx_addr.size() : width));
            p.data.assign(b, b + p.raw_len);
        } else {
            bool white = framing == XN297;
            if (p.raw_len < (unsigned)width + 2u) continue;
            for (int k = width - 1; k >= 0; k--) p.addr.push_back((u8)(b[k] ^ (white ? whitening[k] : 0)));
            for (unsigned k = width; k < p.raw_len - 2; k++)
                p.data.push_back(reverse_bits((u8)(b[k] ^ (white ? whitening[k] : 0))));
        }
        out.push_back(p);
    }
    return out;
}

}  // namespace nrftrace
