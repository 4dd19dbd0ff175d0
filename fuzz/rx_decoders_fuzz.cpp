// The bench receivers of the CC2500 and NRF24L01 protocols on arbitrary
// transmissions: any bytes on any channel, address, rate and length, bound
// or not. Nothing may read or write outside the packets and the receiver
// state; an answer must fit the chip it goes to.
//
// Input: byte 0 picks the protocol (FrSky two-way .. Q303) and byte 1 its
// option 0 (the format), then frames until the input runs out: chip bit and
// channel, rate, address width, five address bytes, length n, n bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common.h"
#include "target/common/emu/chip_model.h"
#include "target/common/emu/rx_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2) return 0;
    int protocol = PROTOCOL_FRSKY2WAY + data[0] % (PROTOCOL_Q303 - PROTOCOL_FRSKY2WAY + 1);
    const RxDecoder *d = RXD_Find(protocol);
    if (!d) abort();
    Model.protocol = (u8)protocol;
    Model.proto_opts[0] = data[1] % 8;
    Model.num_channels = 12;
    d->reset();
    size_t at = 2;
    u8 buf[64];
    while (size - at >= 9) {
        RxFrame f = {};
        f.chip = data[at] & 0x80 ? NRF24L01 : CC2500;
        f.channel = data[at] & 0x7F;
        f.rate = data[at + 1] % 3;
        f.addr_len = (u8)(f.chip == CC2500 ? 2 : 3 + data[at + 2] % 3);
        for (int i = 0; i < 5; i++) f.addr[i] = data[at + 3 + i];
        unsigned n = data[at + 8] % (sizeof buf + 1);
        at += 9;
        if (n > size - at) n = (unsigned)(size - at);
        for (unsigned i = 0; i < n; i++) buf[i] = data[at + i];
        at += n;
        f.len = (u8)n;
        f.data = buf;
        f.us = at * 1000;
        int r = d->air(&f);
        if (r < RX_IGNORED || r > RX_BAD) abort();
        if (d->bound() != 0 && d->bound() != 1) abort();
        s32 servo[RX_SERVOS];
        d->servos(servo);
        if (d->listening) d->listening(NRF24L01);
        AirPacket p;
        while (AIR_Take(f.chip, &p))
            if (p.len > EMU_AirPacketMax(f.chip)) abort();
    }
    return 0;
}
