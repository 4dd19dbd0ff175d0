// FlySky family on the A7105: the chip start-up shared by the FlySky and
// AFHDS-2A modules, and the decoders the receive paths use.
#pragma once

#include "common.h"
#include "protocol/protocol.h"
#include "protocol/spi/a7105.h"

// The A7105 id every FlySky-family radio uses before it tunes to its own.
constexpr u32 FLYSKY_RADIO_ID = 0x4731D03Cu;

// The FlySky link's A7105 registers 0x00 to 0x32 (0xFF: leave alone), shared
// with the RF test, which sends its test packet with the same settings.
inline constexpr u8 FLYSKY_A7105_REGS[0x33] = {
    0xFF, 0x42, 0x00, 0x14, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x01, 0x21, 0x05, 0x00, 0x50, 0x9E,
    0x4B, 0x00, 0x02, 0x16, 0x2B, 0x12, 0x00, 0x62, 0x80, 0x80, 0x00, 0x0A, 0x32, 0xC3, 0x0F, 0x13, 0xC3,
    0x00, 0xFF, 0x00, 0x00, 0x3B, 0x00, 0x17, 0x47, 0x80, 0x03, 0x01, 0x45, 0x18, 0x00, 0x01, 0x0F, 0xFF,
};
static_assert(sizeof(FLYSKY_A7105_REGS) == A7105_32_FILTER_TEST + 1);

// A channel value (±10000 at full travel) as the family's servo pulse in
// microseconds (about 1000 to 2000), before a module's own limits.
inline s32 FLYSKY_ChannelPulse(s32 value) {
    return (s32)((s64)value * 497 / 10000) + 1497;
}

// How a module's register table differs in the shared calibration.
struct FlyskyChipSetup {
    const u8 *regs;  // values for registers 0, 1, ... (0xFF: leave alone)
    u8 count;        // number of entries in regs
    u8 vco_sbcal;    // final VCO_SBCAL_I value
    u8 tx_en_twice;  // AFHDS-2A selects TX_EN again after each standby strobe
};

// Reset and calibrate the chip until it succeeds, a bounded number of times.
// Returns 1 on success; on giving up prints one console line and returns 0.
int FLYSKY_StartChip(const struct FlyskyChipSetup *setup);

// AFHDS-2A: handles one packet read from the chip while binding or flying
// (any length; only the first `len` bytes are looked at): learns the
// receiver id from a bind answer, takes a settings request or decodes the
// sensor entries into the Telemetry record.
void AFHDS2A_ReceivePacket(const u8 *pkt, unsigned len);
