// The NRF24L01 of the radio bench.
//
// Frame: the first byte is the command, answered with STATUS: R_REGISTER
// 0x00-0x1F and W_REGISTER 0x20-0x3F (address in bits 4-0; RX_ADDR_P0,
// RX_ADDR_P1 and TX_ADDR take 5 bytes, the others 1), R_RX_PAYLOAD 0x61,
// W_TX_PAYLOAD 0xA0, W_TX_PAYLOAD_NOACK 0xB0, W_ACK_PAYLOAD 0xA8-0xAD,
// FLUSH_TX 0xE1, FLUSH_RX 0xE2, REUSE_TX_PL 0xE3, ACTIVATE 0x50,
// R_RX_PL_WID 0x60, NOP 0xFF.
//
// What behaves like the chip (a genuine nRF24L01, not the BK2421 clone):
// - Registers are plain storage with their reset values; STATUS bits 6-4
//   (RX_DR, TX_DS, MAX_RT) clear where a 1 is written; STATUS bit 7 always
//   reads 0, since ACTIVATE 0x53 switches no register bank on this chip, so
//   the BK2421 detection finds an nRF24L01.
// - The CE line is taken as high (the desktop has no switch board): powered
//   up as transmitter (CONFIG bits 1-0 = 10), each payload of the 3-deep TX
//   FIFO goes on the air for its air time. With auto-acknowledge on pipe 0
//   (EN_AA bit 0) and a payload that wants it, an acknowledging receiver
//   answers: TX_DS, and with FEATURE bit 1 (ack payloads) a packet waiting on
//   the air comes back in the acknowledgement (RX_DR). Without a receiver
//   (--radio-bench noack) the chip sends the payload again SETUP_RETR bits
//   3-0 times, each (bits 7-4 + 1) x 250 us after the end of the one before,
//   then sets MAX_RT, counts OBSERVE_TX and keeps the payload. Without
//   auto-acknowledge TX_DS follows every payload.
// - Powered up as receiver (CONFIG bits 1-0 = 11), after the 130 us of RX
//   settling, a packet waiting on the air fills the 3-deep RX FIFO (pipe 0): RX_DR, STATUS bits 3-1 = 0,
//   FIFO_STATUS, R_RX_PL_WID with dynamic payloads (FEATURE bit 2 and DYNPD
//   bit 0), else RX_PW_P0 bytes (the packet padded with zeros or cut; a
//   width of 0 receives nothing).
// - A packet queued as XN297 payload is put on the air as an XN297 sends
//   it: each byte bit-reversed and, when scrambled, XORed with the XN297
//   scramble sequence from the address length on (SETUP_AW + 2).
#include "target/common/emu/chip_model.h"
#include "target/common/emu/rx_model.h"

namespace {
enum : u8 {
    REG_CONFIG = 0x00,
    REG_EN_AA = 0x01,
    REG_SETUP_AW = 0x03,
    REG_SETUP_RETR = 0x04,
    REG_STATUS = 0x07,
    REG_OBSERVE_TX = 0x08,
    REG_RX_ADDR_P0 = 0x0A,
    REG_RX_ADDR_P1 = 0x0B,
    REG_TX_ADDR = 0x10,
    REG_RX_PW_P0 = 0x11,
    REG_FIFO_STATUS = 0x17,
    REG_DYNPD = 0x1C,
    REG_FEATURE = 0x1D,
};
enum : u8 { RX_DR = 0x40, TX_DS = 0x20, MAX_RT = 0x10 };
enum : u8 {
    CMD_R_RX_PAYLOAD = 0x61,
    CMD_W_TX_PAYLOAD = 0xA0,
    CMD_W_TX_PAYLOAD_NOACK = 0xB0,
    CMD_FLUSH_TX = 0xE1,
    CMD_FLUSH_RX = 0xE2,
    CMD_REUSE_TX_PL = 0xE3,
    CMD_R_RX_PL_WID = 0x60,
};
constexpr int REG_COUNT = 0x20;
constexpr unsigned PAYLOAD_MAX = 32, FIFO_DEPTH = 3;
constexpr u64 SETTLE_US = 130;                // RX settling after power-up as receiver
constexpr u64 ACK_TIME_US = SETTLE_US + 100;  // turn-around and the acknowledgement

constexpr u8 xn297_scramble[] = {0xE3, 0xB1, 0x4B, 0xEA, 0x85, 0xBC, 0xE5, 0x66, 0x0D, 0xAE, 0x8C, 0x88,
                                 0x12, 0x69, 0xEE, 0x1F, 0xC7, 0x62, 0x97, 0xD5, 0x0B, 0x79, 0xCA, 0xCC,
                                 0x1B, 0x5D, 0x19, 0x10, 0x24, 0xD3, 0xDC, 0x3F, 0x8E, 0xC5, 0x2F};

struct Payload {
    u8 len;
    bool no_ack;
    u8 data[PAYLOAD_MAX];
};

struct Nrf {
    u8 reg[REG_COUNT];
    u8 addr[3][5];  // RX_ADDR_P0, RX_ADDR_P1, TX_ADDR
    Payload tx[FIFO_DEPTH];
    unsigned tx_count;
    Payload rx[FIFO_DEPTH];
    unsigned rx_count;
    bool tx_busy;
    u8 retransmits;  // of the payload on the air
    u64 tx_done;
    u64 rx_ready;  // the receiver hears from here on (RX settling)
    u64 now;
    // frame state
    int byte_index;
    u8 cmd;
    Payload incoming;
    unsigned run;
};
Nrf n;

int addr_slot(u8 reg) {
    return reg == REG_RX_ADDR_P0 ? 0 : reg == REG_RX_ADDR_P1 ? 1 : reg == REG_TX_ADDR ? 2 : -1;
}

void power_on() {
    n = Nrf();
    constexpr u8 resets[REG_COUNT] = {0x08, 0x3F, 0x03, 0x03, 0x03, 0x02, 0x0F, 0x0E, 0, 0, 0,
                                      0,    0xC3, 0xC4, 0xC5, 0xC6, 0,    0,    0,    0, 0, 0,
                                      0,    0x11, 0,    0,    0,    0,    0,    0,    0, 0};
    for (int i = 0; i < REG_COUNT; i++) n.reg[i] = resets[i];
    for (int i = 0; i < 5; i++) {
        n.addr[0][i] = n.addr[2][i] = 0xE7;
        n.addr[1][i] = 0xC2;
    }
}

bool powered_tx() {
    return (n.reg[REG_CONFIG] & 0x03) == 0x02;
}
bool powered_rx() {
    return (n.reg[REG_CONFIG] & 0x03) == 0x03;
}
bool dynamic_payload() {
    return (n.reg[REG_FEATURE] & 0x04) && (n.reg[REG_DYNPD] & 0x01);
}

u8 bit_reverse(u8 b) {
    b = (u8)((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = (u8)((b & 0xCC) >> 2 | (b & 0x33) << 2);
    return (u8)((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

// The packet as the radio hears it, at the width the receiver takes; false
// when the receiver takes nothing.
bool on_air(const AirPacket &p, Payload &out) {
    unsigned width = dynamic_payload() ? p.len : n.reg[REG_RX_PW_P0] & 0x3F;
    if (width > PAYLOAD_MAX) width = PAYLOAD_MAX;
    if (width == 0) return false;
    unsigned addr_len = (n.reg[REG_SETUP_AW] & 0x03) + 2u;
    for (unsigned i = 0; i < width; i++) {
        u8 b = i < p.len ? p.data[i] : 0;
        if (p.framing != AIR_PLAIN) {
            b = bit_reverse(b);
            unsigned k = i + addr_len;
            if (p.framing == AIR_XN297_SCRAMBLED && k < sizeof(xn297_scramble)) b ^= xn297_scramble[k];
        }
        out.data[i] = b;
    }
    out.len = (u8)width;
    out.no_ack = false;
    return true;
}

// Moves one packet from the air into the RX FIFO; false when none fits.
bool take_from_air() {
    if (n.rx_count >= FIFO_DEPTH || !AIR_Pending(NRF24L01)) return false;
    if (powered_rx() && n.now < n.rx_ready) return false;
    Payload pl;
    AirPacket p;
    // The width is known before the packet is taken, so nothing is lost.
    if (!dynamic_payload() && (n.reg[REG_RX_PW_P0] & 0x3F) == 0) return false;
    if (!AIR_Take(NRF24L01, &p) || !on_air(p, pl)) return false;
    n.rx[n.rx_count++] = pl;
    n.reg[REG_STATUS] |= RX_DR;
    AIR_Delivered(NRF24L01, pl.data, pl.len);
    return true;
}

// The transmission just started, for the bench receiver.
void announce() {
    const Payload &pl = n.tx[0];
    u8 width = (u8)((n.reg[REG_SETUP_AW] & 0x03) + 2u);
    AirFrame f = {NRF24L01, n.reg[0x05], pl.len,      width,
                  pl.data,  {},          n.reg[0x06], n.tx_done};  // RF_CH, RF_SETUP
    for (int i = 0; i < width; i++) f.id[i] = n.addr[2][i];
    AIR_Transmitted(&f);
}

void start_tx() {
    if (n.tx_busy || !n.tx_count || !powered_tx() || (n.reg[REG_STATUS] & MAX_RT)) return;
    n.tx_busy = true;
    n.retransmits = 0;
    n.tx_done = n.now + chip_air_time_us(n.tx[0].len);
    announce();
}

void pop_tx() {
    for (unsigned i = 1; i < n.tx_count; i++) n.tx[i - 1] = n.tx[i];
    n.tx_count--;
}

// The end of a transmission at `end`; true when the payload goes on the air
// again (an auto-retransmit), with the chip still busy.
bool finish_tx(u64 end) {
    n.tx_busy = false;
    bool wants_ack = (n.reg[REG_EN_AA] & 0x01) && !n.tx[0].no_ack;
    if (!wants_ack) {
        n.reg[REG_STATUS] |= TX_DS;
        pop_tx();
        return false;
    }
    if (AIR_Acknowledged()) {
        n.reg[REG_STATUS] |= TX_DS;
        n.reg[REG_OBSERVE_TX] &= 0xF0;
        pop_tx();
        if (n.reg[REG_FEATURE] & 0x02) take_from_air();  // an ack payload
        return false;
    }
    u8 retries = n.reg[REG_SETUP_RETR] & 0x0F;
    if (n.retransmits < retries) {
        n.retransmits++;
        n.tx_busy = true;
        n.tx_done = end + 250 * (u64)((n.reg[REG_SETUP_RETR] >> 4) + 1) + chip_air_time_us(n.tx[0].len);
        return true;
    }
    u8 lost = (u8)(n.reg[REG_OBSERVE_TX] >> 4);
    if (lost < 15) lost++;
    n.reg[REG_OBSERVE_TX] = (u8)(lost << 4 | retries);
    n.reg[REG_STATUS] |= MAX_RT;
    return false;
}

void settle() {
    // A transmission that ended frees the chip for the next payload; one
    // frame sees all that happened since the last (each payload may go on
    // the air up to 16 times).
    for (int guard = 0; guard < (int)FIFO_DEPTH * 16 + 1; guard++) {
        start_tx();
        if (!n.tx_busy || n.now < n.tx_done) break;
        u64 end = n.tx_done;
        if (finish_tx(end)) continue;
        if (n.tx_count && powered_tx()) {
            n.tx_busy = !(n.reg[REG_STATUS] & MAX_RT);
            n.retransmits = 0;
            n.tx_done = end + ACK_TIME_US + chip_air_time_us(n.tx[0].len);
            if (n.tx_busy) announce();
        }
    }
    if (powered_rx())
        while (take_from_air()) {
        }
}

u8 status() {
    u8 s = (u8)(n.reg[REG_STATUS] & 0x70);
    s |= n.rx_count ? 0 : 0x0E;  // RX_P_NO: pipe 0, or 111 for an empty FIFO
    if (n.tx_count >= FIFO_DEPTH) s |= 0x01;
    return s;
}

u8 fifo_status() {
    u8 s = 0;
    if (n.rx_count == 0) s |= 0x01;
    if (n.rx_count >= FIFO_DEPTH) s |= 0x02;
    if (n.tx_count == 0) s |= 0x10;
    if (n.tx_count >= FIFO_DEPTH) s |= 0x20;
    return s;
}

void select(u64 now) {
    n.now = now;
    n.byte_index = 0;
    settle();
}

u8 read_register(u8 reg, unsigned i) {
    int slot = addr_slot(reg);
    if (slot >= 0) return i < 5 ? n.addr[slot][i] : 0;
    if (reg == REG_STATUS) return status();
    if (reg == REG_FIFO_STATUS) return fifo_status();
    return n.reg[reg];
}

void write_register(u8 reg, unsigned i, u8 v) {
    int slot = addr_slot(reg);
    if (slot >= 0) {
        if (i < 5) n.addr[slot][i] = v;
        return;
    }
    if (i != 0) return;
    if (reg == REG_STATUS) {
        n.reg[REG_STATUS] &= (u8) ~(v & 0x70);
        start_tx();  // clearing MAX_RT lets the kept payload go again
        return;
    }
    if (reg == REG_FIFO_STATUS || reg == REG_OBSERVE_TX) return;
    bool was_rx = powered_rx();
    n.reg[reg] = v;
    if (reg == REG_CONFIG) {
        if (powered_rx() && !was_rx) n.rx_ready = n.now + SETTLE_US;
        start_tx();
    }
}

u8 xfer(u8 mosi) {
    if (n.byte_index++ == 0) {
        n.cmd = mosi;
        n.run = 0;
        n.incoming.len = 0;
        u8 s = status();
        if (mosi == CMD_FLUSH_TX) {
            n.tx_count = 0;
            n.tx_busy = false;
        } else if (mosi == CMD_FLUSH_RX) {
            n.rx_count = 0;
        }
        return s;
    }
    unsigned i = n.run++;
    u8 cmd = n.cmd;
    if (cmd < 0x20) return read_register(cmd & 0x1F, i);
    if (cmd < 0x40) {
        write_register(cmd & 0x1F, i, mosi);
        return 0;
    }
    if (cmd == CMD_R_RX_PAYLOAD) return n.rx_count && i < n.rx[0].len ? n.rx[0].data[i] : 0;
    if (cmd == CMD_R_RX_PL_WID) return n.rx_count ? n.rx[0].len : 0;
    if (cmd == CMD_W_TX_PAYLOAD || cmd == CMD_W_TX_PAYLOAD_NOACK) {
        if (n.incoming.len < PAYLOAD_MAX) n.incoming.data[n.incoming.len++] = mosi;
        return 0;
    }
    return 0;  // ACTIVATE, ack payloads, REUSE_TX_PL: nothing to answer
}

u8 read3wire() {
    return 0;
}

void release() {
    if (n.byte_index == 0) return;
    if (n.cmd == CMD_R_RX_PAYLOAD && n.run > 0 && n.rx_count) {
        for (unsigned i = 1; i < n.rx_count; i++) n.rx[i - 1] = n.rx[i];
        n.rx_count--;
    } else if ((n.cmd == CMD_W_TX_PAYLOAD || n.cmd == CMD_W_TX_PAYLOAD_NOACK) && n.incoming.len) {
        if (n.tx_count < FIFO_DEPTH) {
            n.incoming.no_ack = n.cmd == CMD_W_TX_PAYLOAD_NOACK;
            n.tx[n.tx_count++] = n.incoming;
        }
        start_tx();
    }
}
}  // namespace

const ChipModel chip_nrf24l01 = {power_on, select, xfer, read3wire, release};
