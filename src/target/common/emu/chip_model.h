// The stand-in chips of the radio bench. Each model sees every byte of a
// chip-select frame exactly as the chip's pins would and answers like the
// chip with nothing else on the air: a register file, transmissions that
// complete after their air time, and packets received from the bus's queue.
// The models run in tick context (protocol callbacks) and on the main thread
// (protocol start-up), never both at once: no heap, no stdio, no locks.
#pragma once

#include "target.h"

struct ChipModel {
    void (*power_on)();       // every register at its reset value
    void (*select)(u64 now);  // chip select asserted at `now` (microseconds)
    u8 (*xfer)(u8 mosi);      // one byte clocked out; returns the byte clocked in
    u8 (*read3wire)();        // one byte read over the shared data line
    void (*release)();        // chip select released
};

extern const ChipModel chip_cyrf6936;
extern const ChipModel chip_a7105;
extern const ChipModel chip_cc2500;
extern const ChipModel chip_nrf24l01;

// What the bus gives the models.
struct AirPacket {
    u8 len;
    u8 framing;  // AIR_PLAIN, AIR_XN297, AIR_XN297_SCRAMBLED
    u8 data[AIR_PACKET_MAX];
};
// Takes the oldest packet waiting for `module`; 0 when none waits.
int AIR_Take(int module, struct AirPacket *p);
int AIR_Pending(int module);
// A packet reached the chip's receiver: one trace line "<time> <MODULE> receive <hex>".
void AIR_Delivered(int module, const u8 *data, unsigned len);
// 1 when a receiver acknowledges (auto-acknowledge of the NRF24L01).
int AIR_Acknowledged();

// Air time of a packet of `len` bytes: a bench figure (1 Mbit/s plus a fixed
// preamble, address and checksum overhead), close enough for every driver's
// waits.
constexpr u64 chip_air_time_us(unsigned len) {
    return 100 + 8 * (u64)len;
}
