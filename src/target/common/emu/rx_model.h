// The bench receiver (--radio-bench receiver): the other end of the link.
//
// Beside the chip models sits one receiver of the model's protocol. It hears
// every transmission the transmitter's chip completes, binds the way that
// protocol's receiver does (learns the id and hop set from bind packets,
// answers the handshakes that need an answer), then follows its own hop
// prediction: a packet sent on another channel than the one it listens on is
// missed. Every data packet it hears it decodes into servo values, from the
// written packet layout, in its own code (never the module's encoder). When
// the protocol has telemetry slots it answers them with the values the
// script or the Receiver window asked for.
//
// One file per protocol family implements an RxFamily (rx_devo.cpp,
// rx_dsm.cpp ...); rx_bench.cpp holds the registration table, the link
// state, the telemetry requests, and feeds the families.
//
// Contexts: the chip models call AIR_Transmitted in tick context (protocol
// callbacks) and on the main thread during protocol start-up, never both at
// once; so every RxFamily function runs there too and is async-signal-safe:
// static state only, no heap, stdio or locks. The script and the window read
// the link and set telemetry requests from the main thread through the
// EMU_Rx* functions, which are safe against a tick that interrupts them.
#pragma once

#include "target.h"

// ------------------------------------------------------------------ the air
// One transmission as it leaves the transmitter's chip. The chip models fill
// it the moment a transmission starts; `end_us` is when its last bit is on
// the air. Bytes are what the chip sends: a family that rides on an emulated
// framing (XN297 on the NRF24L01, a length byte on the CC2500) undoes it
// itself. An NRF24L01 payload is announced once, as it first goes on the
// air (its auto-retransmits are not).
//
// Hop prediction works on these frames: a family keeps the channel its
// receiver would listen on and compares it with `channel`; timing (when a
// receiver that heard nothing gives up and hops on) comes from `end_us`.
struct AirFrame {
    u8 module;   // CYRF6936, A7105, CC2500, NRF24L01
    u8 channel;  // the chip's channel register as the transmission started:
                 // CYRF6936 CHANNEL, A7105 PLL channel (0x0F), CC2500
                 // CHANNR, NRF24L01 RF_CH
    u8 len;
    u8 id_len;
    const u8 *data;
    // The chip's over-the-air identity a receiver must match to hear it:
    //   CYRF6936: the SOP code (8 bytes)
    //   A7105:    the ID registers (4 bytes)
    //   CC2500:   SYNC1, SYNC0, then ADDR (3 bytes)
    //   NRF24L01: TX_ADDR, lowest byte first, at the SETUP_AW width
    u8 id[8];
    // CYRF6936: CRC seed (CRC_SEED_MSB << 8 | LSB). NRF24L01: RF_SETUP.
    // CC2500: FSCTRL0 (the frequency offset). A7105: 0.
    u16 param;
    u64 end_us;
};

// Called by a chip model for each transmission; nothing happens unless the
// bench receiver is on.
void AIR_Transmitted(const AirFrame *f);

// The receiver's answer on the air: one packet for the transmitter's chip,
// taken the next time that chip listens (before anything the script
// queued with `receive`). One slot per chip: a newer reply replaces one the
// transmitter did not listen for, as a missed slot would lose it on the air.
// Declared here, kept by the bus (spi_bus.cpp).
void AIR_Reply(int module, const u8 *data, unsigned len, int framing);
void AIR_ReplyClear();

// ------------------------------------------------------- the family's side
enum { RX_SERVOS = 12 };

// What `telemetry NAME VALUE` may ask of a family.
enum RxTelemCheck {
    RX_TELEM_OK = 0,       // carried, in range
    RX_TELEM_NOT_CARRIED,  // this protocol has no such sensor
    RX_TELEM_RANGE,        // carried, but the value does not fit the format
};

struct RxFamily {
    const char *name;  // family name for console lines, e.g. "DEVO"
    // The receiver powered on for `protocol` (a PROTOCOL_* id): unbound,
    // listening for bind packets. Also called when the model's protocol
    // changes or the bench is reset.
    void (*start)(int protocol);
    // Every transmission on the air. The family decides whether it could
    // hear it (chip, identity, channel) and counts it with the RX_Count*
    // functions below; it publishes servo values and answers with AIR_Reply.
    void (*heard)(const AirFrame *f);
    // Whether the protocol's telemetry can carry sensor `id` (a firmware
    // telemetry index, TELEM_GPS_* for GPS) with `value` in the firmware's
    // own units (what TELEMETRY_GetValue returns; GPS as struct gps holds
    // it). nullptr: the protocol has no telemetry.
    RxTelemCheck (*telemetry_check)(int protocol, int id, s32 value);
};

// Registration: the family for a protocol, nullptr when the bench has no
// receiver for it (rx_bench.cpp lists them).
const RxFamily *RX_FamilyFor(int protocol);

// Services for the families (tick context).
void RX_SetBound(int bound);
void RX_CountReceived();  // a data packet heard and decoded
void RX_CountMissed();    // a packet for us, sent where we were not listening
void RX_CountBad();       // a packet for us that fails its layout's checks
// The transmission being heard is acknowledged (NRF24L01 auto-acknowledge):
// with the receiver on, only what its family acknowledges is.
void RX_Acknowledge();
// For the bus: whether the last transmission got the receiver's acknowledge
// (always 1 without a receiver family for the protocol).
int RX_Acknowledges();
// For the bus: the transmitter's chip `module` listens.
void RX_Listening(int module);
// The NRF24L01 receivers that speak first (ask to be bound) put their
// packet on the air while the transmitter's chip listens (rx_common.cpp).
void RX_Nrf24Listening(int module);
// Publishes one decoded frame: `value[i]` on the ±10000 scale for the
// channels whose bit is set in `carried` (bit 0 = channel 1); the others
// print as '-'.
void RX_SetServos(const s32 *value, u16 carried);
// A telemetry value asked for with `telemetry`: 1 and the value (firmware
// units) when one is set for `id`, else 0.
int RX_Telemetry(int id, s32 *value);

// --------------------------------------------- the script and window's side
// Turns the receiver on or off (the --radio-bench receiver option); it
// follows the model's protocol from then on.
void EMU_RadioReceiver(int on);
int EMU_RadioReceiverOn();

struct EmuRxLink {
    int bound;
    u32 received, missed, bad;
    s16 servo[RX_SERVOS];
    u16 carried;
    const char *family;  // nullptr when the protocol has no bench receiver
};
// A consistent snapshot of the link (main thread).
void EMU_RxLink(struct EmuRxLink *out);
// Asks the receiver to report `value` (firmware units) for telemetry index
// `id` from its next telemetry slots. Returns the family's verdict;
// RX_TELEM_NOT_CARRIED also when the protocol has no receiver or no
// telemetry. Only an RX_TELEM_OK request is kept.
RxTelemCheck EMU_RxSetTelemetry(int id, s32 value);
// Forgets every request.
void EMU_RxClearTelemetry();
// The request kept for `id`: 1 and the value, or 0.
int EMU_RxGetTelemetry(int id, s32 *value);
// The main sensors of the model's protocol for a receiver panel: the
// telemetry indices its receiver carries, in the telemetry page's order, at
// most `max` of them (GPS time, two words, is left to the script). Returns
// how many went into `ids`; 0 when the protocol has no telemetry.
int EMU_RxSensorFields(int *ids, int max);
// A value for sensor `id` typed in the page's units, as `telemetry NAME
// VALUE` takes it: parsed, then asked of the receiver. `msg` gets the line
// to show ("Volt1 = 4.10", or why it was refused). Returns the
// RxTelemCheck, or -1 for text that is no value of that sensor.
int EMU_RxSetTelemetryText(int id, const char *text, char *msg, unsigned size);
