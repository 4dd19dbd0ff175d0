// FlySky family on the A7105: the chip start-up shared by the FlySky and
// AFHDS-2A modules, and the decoders the receive paths use.
#pragma once

#include "common.h"
#include "protocol/protocol.h"

// The A7105 id every FlySky-family radio uses before it tunes to its own.
constexpr u32 FLYSKY_RADIO_ID = 0x4731D03Cu;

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
