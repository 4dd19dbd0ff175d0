// Switch board programming: AVR serial programming instructions over the
// protocol bus, four bytes each.
#include "protocol/spi/avr.h"

#include "protocol/protocol.h"
#include "target.h"

namespace {
// One instruction; returns the byte clocked in with the last byte sent.
u8 instr(u8 a, u8 b, u8 c, u8 d, u8 *third = nullptr) {
    PROTO_CS_LO(MULTIMOD);
    PROTOSPI_xfer(a);
    PROTOSPI_xfer(b);
    // The reply to the third byte is kept because AVR_StartProgram looks there for the echo of its
    // second byte.
    u8 r3 = PROTOSPI_xfer(c);
    u8 r4 = PROTOSPI_xfer(d);
    PROTO_CS_HI(MULTIMOD);
    if (third) *third = r3;
    return r4;
}

u8 read_program_byte(u32 i) {
    // Words are 16 bits; odd bytes are the high halves.
    u32 word = i / 2;
    // Byte 5, for example, is the high half of word 2 and is read with 28 00 02 00.
    return instr((i & 1) ? 0x28 : 0x20, (u8)(word >> 8), (u8)word, 0x00);
}

u8 read_low_fuse() {
    return instr(0x50, 0x00, 0x00, 0x00);
}

int verify_from(u32 word_address, const u8 *data, int size) {
    for (int i = 0; i < size; i++) {
        // Flash is addressed in words but data in bytes: word 0x20 starts at byte 0x40.
        u32 byte_address = word_address * 2 + (u32)i;
        u8 v = read_program_byte(byte_address);
        if (v != data[i]) {
            tfp_printf("@%04x.%d: %02x != %02x\n", (unsigned)(byte_address / 2), (int)(byte_address & 1), v,
                       data[i]);
            return 0;
        }
    }
    return 1;
}
}  // namespace

// Returns 0 if no attempt was echoed. Otherwise the low byte is 0x53 and the three signature bytes
// sit above it, so 1E, 93, 0B give 0x0B931E53.
u32 AVR_StartProgram() {
    SPI_AVRProgramInit();
    int tries;
    for (tries = 0; tries < 5; tries++) {
        _usleep(10000);
        _usleep(30000);
        u8 echo = 0;
        instr(0xAC, 0x53, 0x00, 0x00, &echo);
        if (echo == 0x53) break;
    }
    if (tries == 5) return 0;
    u32 result = 0x53;
    for (u8 i = 0; i < 3; i++) result |= (u32)instr(0x30, 0x00, i, 0x00) << (8 * (i + 1));
    return result;
}

int AVR_Erase() {
    instr(0xAC, 0x80, 0x00, 0x00);
    _usleep(20000);
    // Only the first 64 bytes are sampled, not the whole flash.
    for (u32 i = 0; i < 64; i++) {
        if (read_program_byte(i) != 0xFF) return 0;
    }
    return 1;
}

int AVR_Program(u32 address, const u8 *data, int pagesize) {
    // Fills the chip's page buffer, low byte before high byte of each word; the 0x4C instruction
    // then writes the page at the word address.
    for (int i = 0; i < pagesize; i++) instr((i & 1) ? 0x48 : 0x40, 0x00, (u8)(i / 2), data[i]);
    instr(0x4C, (u8)(address >> 8), (u8)address, 0x00);
    _usleep(4500);
    return verify_from(address, data, pagesize);
}

int AVR_Verify(const u8 *data, int size) {
    return verify_from(0, data, size);
}

int AVR_ResetFuses() {
    instr(0xAC, 0xA0, 0x00, 0x62);
    _usleep(4500);
    return read_low_fuse() == 0x62;
}

int AVR_SetFuses() {
    u8 fuse = read_low_fuse();
    if (fuse == 0xE2) return 1;
    // Only the known starting value 0x62 is rewritten; any other fuse value is left alone and
    // reported as failure.
    if (fuse != 0x62) return 0;
    instr(0xAC, 0xA0, 0x00, 0xE2);
    _usleep(4500);
    return read_low_fuse() == 0xE2;
}

int AVR_VerifyFuses() {
    return read_low_fuse() == 0xE2;
}
