// The A7105 of the radio bench.
//
// Frame: a byte with bit 7 set is a strobe (0x80 sleep, 0x90 idle, 0xA0
// standby, 0xB0 PLL, 0xC0 receive, 0xD0 transmit, 0xE0 reset the FIFO write
// pointer, 0xF0 reset the read pointer), after which the next byte is a
// command again; any other byte is an address (bits 5-0), bit 6 set for a
// read, followed by the data written or a three-wire read. ID_DATA 0x06 takes
// or gives 4 bytes, FIFO_DATA 0x05 a run of bytes at the FIFO pointers.
//
// What behaves like the chip:
// - Registers 0x00-0x32 are plain storage, reset by power-on and by any write
//   to MODE; PLL_II reads 0x9E after reset (the drivers' identity check).
// - MODE reads the chip's state: CER (bit 4) and XER (bit 3) while awake,
//   PLLER (bit 2) in PLL mode, TRSR (bit 1) set when the last transfer was a
//   transmission, TRER (bit 0) while a transmission is on the air or the
//   receiver still waits; the FEC and CRC error bits (6, 5) stay clear. So a
//   transmission reads 0x1B until its air time is over, then 0x1A; a waiting
//   receiver 0x19, one that took a packet 0x18.
// - CALC: a calibration completes at once, CALC reads 0 and the fail flags
//   (IF_CALIB_I bit 4, VCO_SBCAL_I bit 3) read clear.
// - Transmit and receive FIFOs of 64 bytes each: the receive strobe takes a
//   packet waiting on the air at once; a packet queued while the receiver
//   waits is taken at the next access.
#include "target/common/emu/chip_model.h"
#include "target/common/emu/rx_model.h"

namespace {
enum : u8 {
    REG_MODE = 0x00,
    REG_CALC = 0x02,
    REG_FIFO_DATA = 0x05,
    REG_ID_DATA = 0x06,
    REG_PLL_II = 0x10,
    REG_IF_CALIB_I = 0x22,
    REG_VCO_SBCAL_I = 0x25,
};
enum : u8 { FBCF = 0x10, VBCF = 0x08 };
enum : u8 {
    ST_SLEEP = 0x80,
    ST_IDLE = 0x90,
    ST_STANDBY = 0xA0,
    ST_PLL = 0xB0,
    ST_RX = 0xC0,
    ST_TX = 0xD0,
    ST_RST_WRPTR = 0xE0,
    ST_RST_RDPTR = 0xF0
};
constexpr int REG_COUNT = 0x33;
constexpr unsigned FIFO_MAX = 64;

struct A7105Chip {
    u8 reg[REG_COUNT];
    u8 id[4];
    u8 tx_fifo[FIFO_MAX], rx_fifo[FIFO_MAX];
    unsigned wr_ptr, rd_ptr, rx_len;
    u8 state;  // ST_SLEEP .. ST_RX
    bool last_tx, busy;
    u64 tx_done;
    u64 now;
    // frame state
    bool have_addr, read;
    u8 addr;
    unsigned run;
};
A7105Chip a;

void reset_registers() {
    for (u8 &r : a.reg) r = 0;
    a.reg[REG_PLL_II] = 0x9E;
    a.wr_ptr = a.rd_ptr = a.rx_len = 0;
    a.state = ST_STANDBY;
    a.last_tx = a.busy = false;
}

void power_on() {
    a = A7105Chip();
    reset_registers();
}

void receive_if_listening() {
    if (a.state != ST_RX || !a.busy) return;
    AirPacket p;
    if (!AIR_Take(A7105, &p)) return;
    unsigned n = p.len < FIFO_MAX ? p.len : FIFO_MAX;
    for (unsigned i = 0; i < n; i++) a.rx_fifo[i] = p.data[i];
    for (unsigned i = n; i < FIFO_MAX; i++) a.rx_fifo[i] = 0;
    a.rx_len = n;
    a.busy = false;
    AIR_Delivered(A7105, p.data, n);
}

void settle() {
    if (a.busy && a.state == ST_TX && a.now >= a.tx_done) {
        a.busy = false;
        a.state = ST_STANDBY;  // back to where the transmission started from
    }
    receive_if_listening();
}

// The transmission just started, for the bench receiver.
void announce() {
    AirFrame f = {A7105, a.reg[0x0F], (u8)a.wr_ptr, 4, a.tx_fifo, {}, 0, a.tx_done};  // 0x0F: PLL channel
    for (int i = 0; i < 4; i++) f.id[i] = a.id[i];
    AIR_Transmitted(&f);
}

void select(u64 now) {
    a.now = now;
    a.have_addr = false;
    settle();
}

void strobe(u8 cmd) {
    switch (cmd & 0xF0) {
        case ST_RST_WRPTR:
            a.wr_ptr = 0;
            break;
        case ST_RST_RDPTR:
            a.rd_ptr = 0;
            break;
        case ST_TX:
            a.state = ST_TX;
            a.last_tx = true;
            a.busy = true;
            a.tx_done = a.now + chip_air_time_us(a.wr_ptr);
            announce();
            break;
        case ST_RX:
            a.state = ST_RX;
            a.last_tx = false;
            a.busy = true;
            receive_if_listening();
            break;
        default:  // sleep, idle, standby, PLL: any transfer stops
            a.state = (u8)(cmd & 0xF0);
            a.busy = false;
            break;
    }
}

u8 mode_bits() {
    u8 v = 0;
    if (a.state != ST_SLEEP) v |= 0x10;
    if (a.state != ST_SLEEP && a.state != ST_IDLE) v |= 0x08;
    if (a.state == ST_PLL) v |= 0x04;
    if (a.last_tx) v |= 0x02;
    if (a.busy) v |= 0x01;
    return v;
}

void write_data(u8 v) {
    unsigned i = a.run++;
    switch (a.addr) {
        case REG_MODE:
            reset_registers();
            break;
        case REG_FIFO_DATA:
            if (a.wr_ptr < FIFO_MAX) a.tx_fifo[a.wr_ptr++] = v;
            break;
        case REG_ID_DATA:
            if (i < sizeof(a.id)) a.id[i] = v;
            break;
        case REG_CALC:
            a.reg[REG_CALC] = 0;  // done at once
            break;
        default:
            if (i == 0 && a.addr < REG_COUNT) a.reg[a.addr] = v;
            break;
    }
}

u8 read_data() {
    unsigned i = a.run++;
    switch (a.addr) {
        case REG_MODE:
            return mode_bits();
        case REG_FIFO_DATA:
            return a.rd_ptr < FIFO_MAX ? a.rx_fifo[a.rd_ptr++] : 0;
        case REG_ID_DATA:
            return i < sizeof(a.id) ? a.id[i] : 0;
        case REG_IF_CALIB_I:
            return (u8)(a.reg[REG_IF_CALIB_I] & ~FBCF);
        case REG_VCO_SBCAL_I:
            return (u8)(a.reg[REG_VCO_SBCAL_I] & ~VBCF);
        default:
            return a.addr < REG_COUNT ? a.reg[a.addr] : 0;
    }
}

u8 xfer(u8 mosi) {
    if (!a.have_addr) {
        if (mosi & 0x80) {
            strobe(mosi);
            return 0;
        }
        a.have_addr = true;
        a.read = mosi & 0x40;
        a.addr = mosi & 0x3F;
        a.run = 0;
        return 0;
    }
    if (a.read) return read_data();
    write_data(mosi);
    return 0;
}

u8 read3wire() {
    return a.have_addr && a.read ? read_data() : 0;
}

void release() {}
}  // namespace

const ChipModel chip_a7105 = {power_on, select, xfer, read3wire, release};
