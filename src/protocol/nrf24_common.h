// What every NRF24L01 module shares: chip set-up ending in the BK2421 check,
// the transmitter id, bind counting with its tunes, power re-application,
// the common answers of the command entry, sticks and switch channels.
//
// How a module uses it (one file per module, state file-local):
//
//   u16 callback() {                            // timer callback: state machine
//       if (NRF24_BindActive()) { send bind packet; NRF24_BindSent(); return ...; }
//       NRF24_PowerUpdate();                     // Model.tx_power changed?
//       build from NRF24_Stick(NRF24_THR) ..., NRF24_SwitchOn(6) ...;
//       NRF24_SendOn(channel, packet, len); return period;
//   }
//   Modules that wait for the previous packet use NRF24_PacketAck or
//   NRF24_SentFlag (tests stand in for the chip with NRF24_SetAckStatusSource);
//   telemetry comes in through NRF24_Receive or NRF24_ReceiveDynamic.
//   void start(int bind) {                      // PROTOCMD_INIT (0) / PROTOCMD_BIND (1)
//       u32 id = NRF24_MakeId(nullptr);          // the timer is already stopped
//       NRF24_StartTx({.framing = NRF24_XN297, .payload_width = 15, .tx_addr = addr});
//       NRF24_BindBegin(packets, ms);            // SetBindState + binding tune
//       NRF24_StartTimer(first_delay, callback);
//   }
//   constexpr Nrf24Module module = {.start = start, .num_channels = 11, .opts = opts, .autobind = 1};
//   uintptr_t Xyz_Cmds(enum ProtoCmds cmd) { return NRF24_Cmds(module, cmd); }
//
// Everything here runs from the timer callback or the command entry: no
// heap, no locks. The start function runs on the main thread (command
// entry); NRF24_Cmds repairs the stored options, stops the timer and clears
// the binding before it.
#pragma once

#include "common.h"
#include "protocol/protocol.h"
#include "protocol/spi/nrf24l01.h"
#include "protocol/spi/xn297.h"

// ---------------------------------------------------------------- chip set-up
enum Nrf24Framing : u8 {
    NRF24_PLAIN = 0,              // the chip's own packets
    NRF24_XN297 = 1,              // XN297 frames, whitened
    NRF24_XN297_UNSCRAMBLED = 2,  // XN297 frames without whitening
};

// Every field has a default: CRC on (2 bytes), powered up, transmitter; no
// auto-acknowledge, pipe 0 only, 5-byte addresses, no retransmit, channel 0,
// 1 Mbps. A module names only what differs, in field order:
//   NRF24_StartTx({.bitrate = NRF24L01_BR_250K, .rf_ch = base, .tx_addr = addr});
struct Nrf24Setup {
    u8 framing = NRF24_PLAIN;     // Nrf24Framing
    u8 config = 0x0E;             // CONFIG (for XN297 framing: bit 3 turns the XN297 CRC on)
    u8 en_aa = 0x00;              // EN_AA
    u8 en_rxaddr = 0x01;          // EN_RXADDR
    u8 addr_width = 5;            // address bytes, 3 to 5
    u8 setup_retr = 0x00;         // SETUP_RETR
    u8 rf_ch = 0;                 // RF_CH
    u8 bitrate = NRF24L01_BR_1M;  // NRF24L01_BR_1M, _2M or _250K
    u8 payload_width = 0;         // RX_PW_P0 (0: left alone)
    u8 dynpd = 0;                 // DYNPD; with FEATURE non-zero the feature registers are enabled first
    u8 feature = 0;               // FEATURE
    s8 bk2421_set = -1;           // BK2421_1MBPS, BK2421_2MBPS, or -1: chosen from the bit rate
    const u8 *tx_addr = nullptr;  // TX_ADDR, addr_width bytes (nullptr: not written)
    const u8 *rx_addr = nullptr;  // RX_ADDR_P0, addr_width bytes (nullptr: not written)
};

constexpr Nrf24Setup NRF24_SETUP_DEFAULTS = {};

// In order: NRF24L01_Initialize; CONFIG (through XN297_Configure for XN297
// framing); EN_AA; EN_RXADDR; SETUP_AW; SETUP_RETR; RF_CH; bit rate;
// NRF24L01_SetPower(Model.tx_power); STATUS = 0x70; RX_PW_P0; feature
// registers (ACTIVATE 0x73, DYNPD, FEATURE) when asked; addresses (through
// the XN297 layer for XN297 framing); flush both FIFOs; BK2421 detection.
// Returns 1 when a BK2421 answered.
int NRF24_ChipSetup(const Nrf24Setup &s);
// The start of a module that transmits first: NRF24_ChipSetup(s), then
// NRF24_SetMode(TX_EN) and NRF24_PowerInit().
void NRF24_StartTx(const Nrf24Setup &s);
// BK2421 detection with the bank-1 set that suits `bitrate`
// (NRF24L01_BR_2M: the 2 Mbps set; others: the 1 Mbps set).
int NRF24_DetectBK2421ForRate(u8 bitrate);
// The framing chosen by the last NRF24_ChipSetup (or NRF24_SetFraming).
u8 NRF24_Framing();
void NRF24_SetFraming(u8 framing);

// NRF24L01_SetTxRxMode; with XN297 framing CONFIG is then written again
// through the XN297 layer so that the chip's own CRC stays off.
void NRF24_SetMode(enum TXRX_State mode);

// Flush TX, clear the interrupt flags and write the payload, through the
// XN297 layer when the framing says so. Returns the status byte.
u8 NRF24_Send(const u8 *payload, u8 len);
// RF_CH, then NRF24_Send.
u8 NRF24_SendOn(u8 channel, const u8 *payload, u8 len);
// NRF24_SendOn(hops[*idx], ...), then *idx moves on to the next of the n
// hops (inline: a packet callback's constant n folds).
inline u8 NRF24_SendHopping(const u8 *hops, u8 n, u8 *idx, const u8 *payload, u8 len) {
    u8 status = NRF24_SendOn(hops[*idx], payload, len);
    *idx = (u8)((*idx + 1) % n);
    return status;
}
// TX_ADDR (`width` bytes), through the XN297 layer when the framing says so.
void NRF24_SetTxAddr(const u8 *addr, u8 width);

// Acknowledge check after a send: STATUS bits 0x30.
enum Nrf24Ack : u8 { PKT_PENDING = 0, PKT_ACKED = 1, PKT_TIMEOUT = 2 };
u8 NRF24_PacketAck();
// Tests without an acknowledging chip: after STATUS has been read on the
// bus, `source` (when set) supplies the value the acknowledge check uses.
// nullptr (the default) keeps what the chip answered.
void NRF24_SetAckStatusSource(u8 (*source)());
// STATUS (through the same source) has TX_DS: the last payload left.
bool NRF24_SentFlag();

// A received payload of exactly `len` bytes (at most 32) into buf when
// STATUS reports RX_DR; returns the length read or 0. Through the XN297
// layer for XN297 framing. Clears RX_DR and flushes RX.
u8 NRF24_Receive(u8 *buf, u8 len);
// The link of a module whose receiver answers in acknowledge payloads:
// auto-acknowledge and dynamic payloads on pipe 0, three retransmits 500 us
// apart, the same address to send to and to hear the answer on.
constexpr Nrf24Setup NRF24_AckPayloadSetup(u8 rf_ch, u8 bitrate, const u8 *addr) {
    return {.en_aa = 0x01,
            .setup_retr = 0x13,
            .rf_ch = rf_ch,
            .bitrate = bitrate,
            .dynpd = 0x01,
            .feature = 0x06,
            .tx_addr = addr,
            .rx_addr = addr};
}
// Dynamic-payload receive (acknowledge payloads): reads the payload width
// first; a width of 0 or above `max` (and above 32) is dropped (flushed).
u8 NRF24_ReceiveDynamic(u8 *buf, u8 max);

// ---------------------------------------------------------------- transmitter id
// The shift-register generator from PROTO_ID_SEED: the four bytes of
// Model.fixed_id (least significant first) when it is not 0, then four
// draws with input 0. `draws` (may be nullptr) gets the four values; the
// result is the last one.
u32 NRF24_MakeId(u32 draws[4]);
// Id from the checksums of the model and transmitter records.
u32 NRF24_IdFromRecords();
// The four bytes of `id`, least significant first, into addr[0..3].
void NRF24_PutId(u8 *addr, u32 id);

// ---------------------------------------------------------------- binding
// The binding of the one module that runs, counted here; the command entry
// clears it before each start.
// Bind packets that fill `ms` milliseconds of protocol time at one packet
// every `period_us`, rounded up so that binding never ends before the time
// it gave the binding dialog.
constexpr u32 NRF24_BindPacketsFor(u32 ms, u32 period_us) {
    return (ms * 1000 + period_us - 1) / period_us;
}
// Starts a binding of `packets` bind packets: PROTOCOL_SetBindState(ms)
// (0xFFFFFFFF and packets 0 for an endless one) and MUSIC_TELEMALARM1
// when `tune` is set.
void NRF24_BindBegin(u16 packets, u32 ms, int tune = 1);
// True while bind packets are due.
bool NRF24_BindActive();
// One bind packet was sent; after the last, NRF24_BindEnd. True when
// binding ended with this packet.
bool NRF24_BindSent(int tune = 1);
// Ends binding: PROTOCOL_SetBindState(0), MUSIC_DONE_BINDING when `tune`.
void NRF24_BindEnd(int tune = 1);

// ---------------------------------------------------------------- power
// The power the chip was set to, kept here for the one module that runs:
// notes Model.tx_power as applied (the chip set-up wrote it).
void NRF24_PowerInit();
// The power the chip was last set to.
extern u8 NRF24_AppliedPower;
// Sets the chip to Model.tx_power and notes it as applied; true.
bool NRF24_PowerApply();
// Re-applies Model.tx_power when it differs from the applied power; true
// when it did. Inline: the callbacks ask every packet.
inline bool NRF24_PowerUpdate() {
    return Model.tx_power != NRF24_AppliedPower && NRF24_PowerApply();
}

// ---------------------------------------------------------------- sticks and switches
// Positions of the sticks in Channels (order AETRG).
enum { NRF24_AIL = 0, NRF24_ELE = 1, NRF24_THR = 2, NRF24_RUD = 3 };
// Channels[idx] clamped to -10000..10000 (0 for an index outside 0..11).
s32 NRF24_Stick(int idx);
// Channels[idx] mapped linearly onto lo..hi (lo at -10000, hi at +10000).
s32 NRF24_Scale(int idx, s32 lo, s32 hi);
// Channel number n (1-based) is above 0.
bool NRF24_ChannelOn(int n);
// As NRF24_ChannelOn, and the model has at least n channels.
bool NRF24_SwitchOn(int n);
// Channels 1 to n (n at most 8) as 10-bit values, 0..1023 (512 for a
// channel the model lacks): bits 7-0 of channel i in p[i], bits 9-8 in bits
// 2(i mod 4)+1..2(i mod 4) of p[n + i / 4] (inline, as NRF24_SendHopping).
inline void NRF24_Pack10(u8 *p, int n) {
    u8 high[2] = {0, 0};
    for (int i = 0; i < n; i++) {
        u16 v = i < Model.num_channels ? (u16)NRF24_Scale(i, 0, 1023) : 512;
        p[i] = (u8)v;
        high[i / 4] |= (u8)((v >> 8) << (2 * (i % 4)));
    }
    for (int k = 0; k < (n + 3) / 4; k++) p[n + k] = high[k];
}
// hop[i] = first + (start + i x step) mod span for the n hops; with a step
// prime to span all differ.
void NRF24_StepHops(u8 *hop, int n, u8 first, u8 span, u8 start, u8 step);
// Bind packet *k (0 to 3) of the modules that hand their receiver the hop
// table five channels at a time: kind + k, the four id bytes, hops 5k to
// 5k + 4 (10 bytes); *k moves on to the next.
void NRF24_HopTableBind(u8 *p, u8 kind, const u8 *id, const u8 *hops, u8 *k);
// Bit i (i < n, n at most 8) set while channel 5 + i is on and the model
// has it.
u8 NRF24_SwitchBits(int n);
// Switch function table: flag set while channel `channel` (1-based, 5 and
// up) is on and the model has that many channels.
struct Nrf24SwitchFlag {
    u8 channel;
    u32 flag;
};
u32 NRF24_SwitchFlags(const Nrf24SwitchFlag *table, int n);

// ---------------------------------------------------------------- options
// Puts stored values back inside the option table: a list index outside
// its values becomes 0, a number outside its range is clamped.
void NRF24_RepairOptions(const char *const *opts);
// Number of values of option `idx` (list options), or 0 for numeric or absent.
int NRF24_OptionCount(const char *const *opts, int idx);

// ---------------------------------------------------------------- timer
// CLOCK_StartTimer, remembering the callback so that benchmarks and tests
// can run one callback on its own.
void NRF24_StartTimer(unsigned first_us, u16 (*cb)());
typedef u16 (*Nrf24Callback)();
Nrf24Callback NRF24_TimerCallback();

// ---------------------------------------------------------------- command entry
// Every field has a default, so a record names only what its module has.
struct Nrf24Module {
    void (*start)(int bind) = nullptr;  // PROTOCMD_INIT (0) and PROTOCMD_BIND (1), the timer stopped
    u8 num_channels = 0;                // PROTOCMD_NUMCHAN
    u8 default_channels = 0;            // PROTOCMD_DEFAULT_NUMCHAN; 0: num_channels
    const char *const *opts = nullptr;  // PROTOCMD_GETOPTIONS (repaired first)
    s8 telem_opt = -1;                  // option holding telemetry on/off; -1: unsupported
    s8 telem_on = 0;                    // value of that option meaning on
    u8 telem_type = 0;                  // PROTOCMD_TELEMETRYTYPE
    u8 autobind = 0;                    // PROTOCMD_CHECK_AUTOBIND
    u32 (*current_id)() = nullptr;      // PROTOCMD_CURRENT_ID; nullptr: Model.fixed_id
    u8 (*channels)() = nullptr;         // PROTOCMD_NUMCHAN when it varies; nullptr: num_channels
};
// INIT/BIND repair the options, stop the timer and start; DEINIT/RESET stop the timer and
// reset the chip (1, or -1 on failure); the others answer from the record.
uintptr_t NRF24_Cmds(const Nrf24Module &m, enum ProtoCmds cmd);
