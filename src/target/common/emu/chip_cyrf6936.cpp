// The CYRF6936 of the radio bench.
//
// Frame: the first byte is the address (bits 5-0), bit 7 set for a write and
// bit 6 for auto-increment; the following bytes are written to or read from
// that address (and the next ones with auto-increment). The buffer registers
// TX_BUFFER 0x20, RX_BUFFER 0x21, SOP_CODE 0x22 (8 bytes), DATA_CODE 0x23
// (16), PREAMBLE 0x24 (3) and MFG_ID 0x25 (6) take or give a run of bytes
// at one address.
//
// What behaves like the chip:
// - Every other register is plain storage with its reset value after power-on
//   or a write of MODE_OVERRIDE bit 0 (RST).
// - TX_CTRL bit 6 (TX CLR) empties the transmit buffer; bit 7 (TX GO) starts
//   the transmission, which takes its air time; then TX_IRQ_STATUS has TXC
//   (bit 1) and TX GO reads clear. Reading TX_IRQ_STATUS clears TXC.
// - RX_CTRL bit 7 (RX GO) listens. A packet waiting on the air is received
//   at once: RX_IRQ_STATUS reads RXC (bit 1) without the error bits (2, 0)
//   and with the buffer fill bits as they stand at delivery, RXB1 (bit 3,
//   a byte or more), RXB8 (bit 4, 8 or more), RXB16 (bit 5, 16 or more);
//   RX_STATUS reads 0, RX_COUNT and RX_LENGTH the length, RX_BUFFER gives
//   the bytes (0 after the last), and RX GO reads clear. With nothing on the
//   air RX GO stays set and RX_IRQ_STATUS reads 0; a packet queued meanwhile
//   is taken at the next read of RX_CTRL or of a receive status register
//   while RX GO is set.
// - RSSI (bits 4-0) is the bench's noise floor of 4 on every channel except
//   a few busy ones (see busy_channels), so a spectrum scan shows something.
// - MFG_ID reads the bench chip's fixed manufacturing id after a write of
//   0xFF to it (the fuses powered), zeros otherwise.
#include "target/common/emu/chip_model.h"
#include "target/common/emu/rx_model.h"

namespace {
enum : u8 {
    REG_CHANNEL = 0x00,
    REG_TX_LENGTH = 0x01,
    REG_TX_CTRL = 0x02,
    REG_TX_IRQ_STATUS = 0x04,
    REG_RX_CTRL = 0x05,
    REG_RX_IRQ_STATUS = 0x07,
    REG_RX_STATUS = 0x08,
    REG_RX_COUNT = 0x09,
    REG_RX_LENGTH = 0x0A,
    REG_RSSI = 0x13,
    REG_MODE_OVERRIDE = 0x1D,
    REG_TX_BUFFER = 0x20,
    REG_RX_BUFFER = 0x21,
    REG_SOP_CODE = 0x22,
    REG_DATA_CODE = 0x23,
    REG_PREAMBLE = 0x24,
    REG_MFG_ID = 0x25,
};
enum : u8 {
    TX_GO = 0x80,
    TX_CLR = 0x40,
    RX_GO = 0x80,
    TXC = 0x02,
    RXC = 0x02,
    RXB1 = 0x08,
    RXB8 = 0x10,
    RXB16 = 0x20
};
constexpr int REG_COUNT = 0x40;
constexpr int BUF_MAX = 64;

struct Reset {
    u8 reg, value;
};
// Reset values that are not 0 (datasheet).
constexpr Reset reset_values[] = {
    {REG_CHANNEL, 0x48}, {REG_TX_CTRL, 0x03}, {0x03, 0x05}, {0x05, 0x07}, {0x06, 0x92}, {0x0C, 0x04},
    {0x0D, 0x00},        {0x0F, 0x80},        {0x10, 0xA5}, {0x11, 0x04}, {0x12, 0x0A}, {REG_RSSI, 0x20},
    {0x14, 0xA4},        {0x1B, 0x00},        {0x1C, 0x00}, {0x26, 0x10},
};
constexpr u8 mfg_id[6] = {0x4E, 0x1B, 0x72, 0xC3, 0x09, 0x5D};

struct BusyChannel {
    u8 channel, level;
};
// A few busy channels: a wide neighbour around 20-24 and two narrow ones.
constexpr BusyChannel busy_channels[] = {
    {20, 9}, {21, 14}, {22, 18}, {23, 14}, {24, 9}, {47, 12}, {63, 7}, {64, 21}, {65, 7},
};
constexpr u8 NOISE_FLOOR = 4;

struct Cyrf {
    u8 reg[REG_COUNT];
    u8 tx_buf[BUF_MAX];
    unsigned tx_len;
    u8 rx_buf[BUF_MAX];
    unsigned rx_len, rx_pos;
    u8 sop[8], data_code[16], preamble[3];
    bool mfg_powered;
    bool tx_busy;
    u64 tx_done;
    u64 now;
    // frame state
    int byte_index;
    u8 addr;
    bool write, inc;
    unsigned run;  // position within a buffer register's run
};
Cyrf c;

u8 rssi_of(u8 channel) {
    for (const BusyChannel &b : busy_channels)
        if (b.channel == channel) return b.level;
    return NOISE_FLOOR;
}

void reset_registers() {
    for (u8 &r : c.reg) r = 0;
    for (const Reset &r : reset_values) c.reg[r.reg] = r.value;
    c.tx_len = c.rx_len = c.rx_pos = 0;
    c.tx_busy = false;
    c.mfg_powered = false;
}

void power_on() {
    c = Cyrf();
    reset_registers();
}

// Takes a packet from the air while listening.
void receive_if_listening() {
    if (!(c.reg[REG_RX_CTRL] & RX_GO)) return;
    AirPacket p;
    if (!AIR_Take(CYRF6936, &p)) return;
    unsigned n = p.len < BUF_MAX ? p.len : BUF_MAX;
    for (unsigned i = 0; i < n; i++) c.rx_buf[i] = p.data[i];
    c.rx_len = n;
    c.rx_pos = 0;
    c.reg[REG_RX_IRQ_STATUS] = (u8)(RXC | (n >= 1 ? RXB1 : 0) | (n >= 8 ? RXB8 : 0) | (n >= 16 ? RXB16 : 0));
    c.reg[REG_RX_STATUS] = 0;
    c.reg[REG_RX_COUNT] = (u8)n;
    c.reg[REG_RX_LENGTH] = (u8)n;
    c.reg[REG_RX_CTRL] &= (u8)~RX_GO;
    AIR_Delivered(CYRF6936, p.data, n);
}

// The transmission just started, for the bench receiver.
void announce() {
    AirFrame f = {CYRF6936, (u8)(c.reg[REG_CHANNEL] & 0x7F), (u8)c.tx_len, 8, c.tx_buf, {}, 0, c.tx_done};
    for (int i = 0; i < 8; i++) f.id[i] = c.sop[i];
    f.param = (u16)(c.reg[0x16] << 8 | c.reg[0x15]);  // CRC_SEED_MSB, CRC_SEED_LSB
    AIR_Transmitted(&f);
}

void settle() {
    if (c.tx_busy && c.now >= c.tx_done) {
        c.tx_busy = false;
        c.reg[REG_TX_CTRL] &= (u8)~TX_GO;
        c.reg[REG_TX_IRQ_STATUS] |= TXC;
    }
}

void select(u64 now) {
    c.now = now;
    c.byte_index = 0;
    settle();
}

void write_reg(u8 addr, u8 v) {
    switch (addr) {
        case REG_MODE_OVERRIDE:
            if (v & 0x01) {
                reset_registers();
                return;
            }
            break;
        case REG_TX_CTRL:
            if (v & TX_CLR) c.tx_len = 0;
            if (v & TX_GO) {
                c.tx_busy = true;
                c.tx_done = c.now + chip_air_time_us(c.tx_len);
                c.reg[REG_TX_IRQ_STATUS] &= (u8)~TXC;
                announce();
            }
            c.reg[addr] = (u8)(v & ~TX_CLR);
            return;
        case REG_RX_CTRL:
            c.reg[addr] = v;
            if (v & RX_GO) {
                c.reg[REG_RX_IRQ_STATUS] = 0;
                receive_if_listening();
            }
            return;
        case REG_RX_IRQ_STATUS:
        case REG_TX_IRQ_STATUS:
        case REG_RX_COUNT:
        case REG_RSSI:
            return;  // status registers: writes do not change them
        default:
            break;
    }
    c.reg[addr] = v;
}

u8 write_run(u8 v) {
    unsigned i = c.run++;
    switch (c.addr) {
        case REG_TX_BUFFER:
            if (c.tx_len < BUF_MAX) c.tx_buf[c.tx_len++] = v;
            break;
        case REG_SOP_CODE:
            if (i < sizeof(c.sop)) c.sop[i] = v;
            break;
        case REG_DATA_CODE:
            if (i < sizeof(c.data_code)) c.data_code[i] = v;
            break;
        case REG_PREAMBLE:
            if (i < sizeof(c.preamble)) c.preamble[i] = v;
            break;
        case REG_MFG_ID:
            c.mfg_powered = v == 0xFF;
            break;
        default:
            break;
    }
    return 0;
}

u8 read_run() {
    unsigned i = c.run++;
    switch (c.addr) {
        case REG_RX_BUFFER:
            return c.rx_pos < c.rx_len ? c.rx_buf[c.rx_pos++] : 0;
        case REG_SOP_CODE:
            return i < sizeof(c.sop) ? c.sop[i] : 0;
        case REG_DATA_CODE:
            return i < sizeof(c.data_code) ? c.data_code[i] : 0;
        case REG_PREAMBLE:
            return i < sizeof(c.preamble) ? c.preamble[i] : 0;
        case REG_MFG_ID:
            return c.mfg_powered && i < sizeof(mfg_id) ? mfg_id[i] : 0;
        default:
            return 0;
    }
}

bool is_run_register(u8 addr) {
    return addr >= REG_TX_BUFFER && addr <= REG_MFG_ID;
}

u8 read_reg(u8 addr) {
    // A packet that came while the receiver listened shows in the receive
    // registers; any other access leaves it on the air.
    if (addr == REG_RX_CTRL || (addr >= REG_RX_IRQ_STATUS && addr <= REG_RX_LENGTH)) receive_if_listening();
    u8 v = c.reg[addr];
    if (addr == REG_TX_IRQ_STATUS) c.reg[addr] &= (u8)~TXC;
    if (addr == REG_RSSI) v = rssi_of(c.reg[REG_CHANNEL] & 0x7F);
    return v;
}

u8 xfer(u8 mosi) {
    if (c.byte_index++ == 0) {
        c.addr = mosi & 0x3F;
        c.write = mosi & 0x80;
        c.inc = mosi & 0x40;
        c.run = 0;
        return 0;
    }
    u8 addr = c.addr;
    if (c.inc && !is_run_register(addr)) c.addr = (u8)((c.addr + 1) & 0x3F);
    if (is_run_register(addr)) return c.write ? write_run(mosi) : read_run();
    if (c.write) {
        write_reg(addr, mosi);
        return 0;
    }
    return read_reg(addr);
}

u8 read3wire() {
    return 0;
}

void release() {}
}  // namespace

const ChipModel chip_cyrf6936 = {power_on, select, xfer, read3wire, release};
