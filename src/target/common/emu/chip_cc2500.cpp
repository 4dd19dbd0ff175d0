// The CC2500 of the radio bench.
//
// Frame: the header byte has bit 7 for a read, bit 6 for a burst and the
// address in bits 5-0; every header byte (and every byte written) is answered
// with the chip status byte: bit 7 CHIP_RDYn (0, ready), bits 6-4 the state
// (0 idle, 1 receive, 2 transmit, 3 FSTXON, 6 RX FIFO overflow, 7 TX FIFO
// underflow), bits 3-0 the bytes in the RX FIFO (reads) or the free bytes of
// the TX FIFO (writes), at most 15. Addresses 0x30-0x3D without the burst bit
// are strobes; read with the burst bit they are the status registers
// (PARTNUM 0x80, VERSION 0x03, LQI, RSSI, MARCSTATE, PKTSTATUS, TXBYTES,
// RXBYTES). 0x3E is the PA table, 0x3F the FIFOs (write: TX, read: RX).
//
// What behaves like the chip:
// - Configuration registers 0x00-0x2E are plain storage with their reset
//   values after power-on and SRES (FREQ1 reads 0xC4, the drivers' check).
// - STX sends the TX FIFO for its air time (MARCSTATE 0x13, TXBYTES counts
//   down to 0 at the end), then the state MCSM1 bits 1-0 name (idle,
//   FSTXON, TX, RX); STX on an empty FIFO is a TX FIFO underflow (0x16) until
//   SFTX or SIDLE.
// - SRX listens (MARCSTATE 0x0D). A packet waiting on the air is received
//   at once: its bytes, then with PKTCTRL1 bit 2 (APPEND_STATUS, set after
//   reset) the RSSI byte and the LQI byte with CRC_OK (bit 7) set; RXBYTES
//   counts them; then the state MCSM1 bits 3-2 name (idle, FSTXON, TX, or
//   staying in RX for the next packet). More than 64 bytes is an RX FIFO
//   overflow (RXBYTES bit 7, state 6) until SFRX.
#include "target/common/emu/chip_model.h"
#include "target/common/emu/rx_model.h"

namespace {
enum : u8 {
    REG_PKTCTRL1 = 0x07,
    REG_MCSM1 = 0x17,
    REG_PATABLE = 0x3E,
    REG_FIFO = 0x3F,
};
enum : u8 {
    S_SRES = 0x30,
    S_SFSTXON = 0x31,
    S_SCAL = 0x33,
    S_SRX = 0x34,
    S_STX = 0x35,
    S_SIDLE = 0x36,
    S_SPWD = 0x39,
    S_SFRX = 0x3A,
    S_SFTX = 0x3B,
};
enum : u8 {
    ST_PARTNUM = 0x30,
    ST_VERSION = 0x31,
    ST_LQI = 0x33,
    ST_RSSI = 0x34,
    ST_MARCSTATE = 0x35,
    ST_PKTSTATUS = 0x38,
    ST_TXBYTES = 0x3A,
    ST_RXBYTES = 0x3B,
};
enum State : u8 { IDLE = 0, RX = 1, TX = 2, FSTXON = 3, RX_OVERFLOW = 6, TX_UNDERFLOW = 7 };
constexpr u8 marcstate_of[8] = {0x01, 0x0D, 0x13, 0x12, 0x08, 0x0C, 0x11, 0x16};
constexpr unsigned FIFO_MAX = 64;
constexpr int CONFIG_COUNT = 0x2F;
// The bench's received signal: -48 dBm, a link quality of 5 (lower is better).
constexpr u8 BENCH_RSSI = 0x30, BENCH_LQI = 0x05, CRC_OK = 0x80;

// Reset values of 0x00-0x2E (datasheet).
constexpr u8 reset_values[CONFIG_COUNT] = {
    0x29, 0x2E, 0x3F, 0x07, 0xD3, 0x91, 0xFF, 0x04, 0x45, 0x00, 0x00, 0x0F, 0x00, 0x1E, 0xC4, 0xEC,
    0x8C, 0x22, 0x02, 0x22, 0xF8, 0x47, 0x07, 0x30, 0x04, 0x36, 0x6C, 0x03, 0x40, 0x91, 0x87, 0x6B,
    0xF8, 0x56, 0x10, 0xA9, 0x0A, 0x20, 0x0D, 0x41, 0x00, 0x59, 0x7F, 0x3F, 0x88, 0x31, 0x0B,
};

struct Cc2500 {
    u8 reg[CONFIG_COUNT];
    u8 patable[8];
    u8 tx_fifo[FIFO_MAX], rx_fifo[FIFO_MAX];
    unsigned tx_len, rx_len, rx_pos;
    State state;
    bool overflow;
    u64 tx_done;
    u64 now;
    u8 pktstatus;
    // frame state
    bool have_header, read, burst;
    u8 addr;
    unsigned run;
};
Cc2500 c;

void reset_registers() {
    for (int i = 0; i < CONFIG_COUNT; i++) c.reg[i] = reset_values[i];
    c.tx_len = c.rx_len = c.rx_pos = 0;
    c.state = IDLE;
    c.overflow = false;
    c.pktstatus = 0;
}

void power_on() {
    c = Cc2500();
    reset_registers();
}

State off_state(u8 bits) {
    constexpr State states[4] = {IDLE, FSTXON, TX, RX};
    return states[bits & 3];
}

unsigned rx_available() {
    return c.rx_len - c.rx_pos;
}

void receive_if_listening() {
    if (c.state != RX) return;
    AirPacket p;
    if (!AIR_Take(CC2500, &p)) return;
    bool status = c.reg[REG_PKTCTRL1] & 0x04;
    unsigned need = p.len + (status ? 2u : 0u);
    AIR_Delivered(CC2500, p.data, p.len);
    if (rx_available() + need > FIFO_MAX || c.rx_len + need > FIFO_MAX) {
        if (rx_available() + need > FIFO_MAX) {
            c.overflow = true;
            c.state = RX_OVERFLOW;
            return;
        }
        // Move what is left to the front to make room.
        unsigned left = rx_available();
        for (unsigned i = 0; i < left; i++) c.rx_fifo[i] = c.rx_fifo[c.rx_pos + i];
        c.rx_pos = 0;
        c.rx_len = left;
    }
    for (unsigned i = 0; i < p.len; i++) c.rx_fifo[c.rx_len++] = p.data[i];
    if (status) {
        c.rx_fifo[c.rx_len++] = BENCH_RSSI;
        c.rx_fifo[c.rx_len++] = CRC_OK | BENCH_LQI;
    }
    c.pktstatus = CRC_OK;
    c.state = off_state((u8)(c.reg[REG_MCSM1] >> 2));
}

void settle() {
    if (c.state == TX && c.tx_len && c.now >= c.tx_done) {
        c.tx_len = 0;
        c.state = off_state(c.reg[REG_MCSM1]);
    }
    receive_if_listening();
}

// The transmission just started, for the bench receiver.
void announce() {
    AirFrame f = {CC2500,    c.reg[0x0A], (u8)c.tx_len, 3,
                  c.tx_fifo, {},          c.reg[0x0C],  c.tx_done};  // CHANNR, FSCTRL0
    f.id[0] = c.reg[0x04];                                           // SYNC1
    f.id[1] = c.reg[0x05];                                           // SYNC0
    f.id[2] = c.reg[0x09];                                           // ADDR
    AIR_Transmitted(&f);
}

void select(u64 now) {
    c.now = now;
    c.have_header = false;
    settle();
}

void strobe(u8 s) {
    switch (s) {
        case S_SRES:
            reset_registers();
            break;
        case S_STX:
            if (c.tx_len == 0) {
                c.state = TX_UNDERFLOW;
            } else {
                c.state = TX;
                c.tx_done = c.now + chip_air_time_us(c.tx_len);
                announce();
            }
            break;
        case S_SRX:
            c.state = RX;
            receive_if_listening();
            break;
        case S_SIDLE:
        case S_SPWD:
            c.state = IDLE;
            break;
        case S_SFSTXON:
            c.state = FSTXON;
            break;
        case S_SFRX:
            c.rx_len = c.rx_pos = 0;
            c.overflow = false;
            if (c.state == RX_OVERFLOW) c.state = IDLE;
            break;
        case S_SFTX:
            c.tx_len = 0;
            if (c.state == TX_UNDERFLOW || c.state == TX) c.state = IDLE;
            break;
        default:  // SXOFF, SCAL (done at once), SWOR, SWORRST, SNOP
            break;
    }
}

u8 status_byte(bool for_read) {
    unsigned n = for_read ? rx_available() : FIFO_MAX - c.tx_len;
    if (n > 15) n = 15;
    return (u8)((c.state << 4) | n);
}

u8 status_register(u8 addr) {
    switch (addr) {
        case ST_PARTNUM:
            return 0x80;
        case ST_VERSION:
            return 0x03;
        case ST_LQI:
            return CRC_OK | BENCH_LQI;
        case ST_RSSI:
            return BENCH_RSSI;
        case ST_MARCSTATE:
            return marcstate_of[c.state];
        case ST_PKTSTATUS:
            return c.pktstatus;
        case ST_TXBYTES:
            return (u8)c.tx_len;
        case ST_RXBYTES:
            return (u8)((c.overflow ? 0x80 : 0) | rx_available());
        default:
            return 0;
    }
}

u8 read_data() {
    unsigned i = c.run++;
    u8 addr = c.burst ? (u8)(c.addr + i) : c.addr;
    if (c.addr == REG_FIFO) {
        if (!rx_available()) return 0;
        return c.rx_fifo[c.rx_pos++];
    }
    if (c.addr == REG_PATABLE) return c.patable[i & 7];
    if (c.addr >= 0x30) return status_register(c.addr);
    return addr < CONFIG_COUNT ? c.reg[addr] : 0;
}

void write_data(u8 v) {
    unsigned i = c.run++;
    u8 addr = c.burst ? (u8)(c.addr + i) : c.addr;
    if (c.addr == REG_FIFO) {
        if (c.tx_len < FIFO_MAX) c.tx_fifo[c.tx_len++] = v;
        return;
    }
    if (c.addr == REG_PATABLE) {
        c.patable[i & 7] = v;
        return;
    }
    if (addr < CONFIG_COUNT) c.reg[addr] = v;
}

u8 xfer(u8 mosi) {
    if (!c.have_header) {
        c.read = mosi & 0x80;
        c.burst = mosi & 0x40;
        c.addr = mosi & 0x3F;
        c.run = 0;
        u8 status = status_byte(c.read);
        if (c.addr >= 0x30 && c.addr <= 0x3D && !(c.read && c.burst)) {
            strobe(c.addr);  // a strobe is one byte; the next byte is a header again
            return status;
        }
        c.have_header = true;
        return status;
    }
    if (c.read) return read_data();
    u8 status = status_byte(false);
    write_data(mosi);
    return status;
}

u8 read3wire() {
    return 0;
}

void release() {}
}  // namespace

const ChipModel chip_cc2500 = {power_on, select, xfer, read3wire, release};
