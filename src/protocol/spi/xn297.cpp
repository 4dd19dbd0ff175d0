// XN297 frames on an NRF24L01: the XN297 preamble serves as the NRF24L01
// address, and the XN297 address, payload (bit-reversed, whitened) and CRC
// travel inside the NRF24L01 payload.
#include "protocol/spi/xn297.h"

#include <cstring>

#include "protocol/spi/nrf24l01.h"

namespace {
// Whitening runs on from the address into the payload: address byte i takes entry i, payload byte
// i takes entry address length + i. XN297_WritePayload reaches index 31 at most.
constexpr u8 xn297_scramble[] = {0xE3, 0xB1, 0x4B, 0xEA, 0x85, 0xBC, 0xE5, 0x66, 0x0D, 0xAE, 0x8C, 0x88,
                                 0x12, 0x69, 0xEE, 0x1F, 0xC7, 0x62, 0x97, 0xD5, 0x0B, 0x79, 0xCA, 0xCC,
                                 0x1B, 0x5D, 0x19, 0x10, 0x24, 0xD3, 0xDC, 0x3F, 0x8E, 0xC5, 0x2F};
static_assert(sizeof(xn297_scramble) == 35);

// XOR applied to the CRC, by address length - 3 + payload length.
constexpr u16 xn297_crc_xorout_scrambled[] = {0x0000, 0x3448, 0x9BA7, 0x8BBB, 0x85E1, 0x3E8C, 0x451E,
                                              0x18E6, 0x6B24, 0xE7AB, 0x3828, 0x814B, 0xD461, 0xF494,
                                              0x2503, 0x691D, 0xFE8B, 0x9BA7, 0x8B17, 0x2920, 0x8B5F,
                                              0x61B1, 0xD391, 0x7401, 0x2138, 0x129F, 0xB3A0, 0x2988};
constexpr u16 xn297_crc_xorout[] = {0x0000, 0x3D5F, 0xA6F1, 0x3A23, 0xAA16, 0x1CAF, 0x62B2,
                                    0xE0EB, 0x0821, 0xBE07, 0x5F1A, 0xAF15, 0x4F0A, 0xAD24,
                                    0x5E48, 0xED34, 0x068C, 0xF2C9, 0x1852, 0xDF36, 0x129D,
                                    0xB17C, 0xD5F5, 0x70D7, 0xB798, 0x5133, 0x67DB, 0xD94E};
static_assert(ARRAY_COUNT(xn297_crc_xorout) == 28 && ARRAY_COUNT(xn297_crc_xorout_scrambled) == 28);

constexpr u16 polynomial = 0x1021;
constexpr u16 initial = 0xB5D2;
enum { XN297_FRAME = 32 };

u8 xn297_scramble_enabled;
// Address length, 3 to 5, shared by both directions: XN297_SetTXAddr changes it and
// XN297_SetRXAddr relies on it, so the TX address has to be set first.
int xn297_addr_len;
// Kept here because the chip's TX address register holds the preamble; XN297_WritePayload puts
// these bytes into the packet.
u8 xn297_tx_addr[5];
u8 xn297_rx_addr[5];
// A switch, not a checksum: 1 when packets get the two CRC bytes.
u8 xn297_crc;

// Every byte's bit reversal and the CRC's step for every top byte, worked
// out at compile time: the packet paths then take one look-up a byte
// instead of eight shifts.
struct Tables {
    u8 reversed[256] = {};
    u16 crc_step[256] = {};
    constexpr Tables() {
        for (int v = 0; v < 256; v++) {
            u8 out = 0;
            for (int i = 0; i < 8; i++) out = (u8)((out << 1) | ((v >> i) & 1));
            reversed[v] = out;
            u16 crc = (u16)(v << 8);
            for (int b = 0; b < 8; b++)
                crc = (crc & 0x8000) ? (u16)((crc << 1) ^ polynomial) : (u16)(crc << 1);
            crc_step[v] = crc;
        }
    }
};
constexpr Tables tables;
static_assert(tables.reversed[0x01] == 0x80 && tables.reversed[0xE3] == 0xC7);
static_assert(tables.crc_step[1] == polynomial);

u8 bit_reverse(u8 b) {
    return tables.reversed[b];
}

int clamp_len(int len) {
    return len < 3 ? 3 : len > 5 ? 5 : len;
}
}  // namespace

void XN297_Reset() {
    xn297_scramble_enabled = XN297_SCRAMBLED;
    xn297_addr_len = 5;
    xn297_crc = 0;
    memset(xn297_tx_addr, 0, sizeof(xn297_tx_addr));
    memset(xn297_rx_addr, 0, sizeof(xn297_rx_addr));
}

u16 XN297_Crc16(const u8 *data, int len, u16 crc) {
    for (int i = 0; i < len; i++) crc = (u16)((crc << 8) ^ tables.crc_step[(crc >> 8) ^ data[i]]);
    return crc;
}

void XN297_SetTXAddr(const u8 *addr, int len) {
    len = clamp_len(len);
    // The XN297 preamble, as the NRF24L01 address it sends to.
    u8 buf[] = {0x55, 0x0F, 0x71, 0x0C, 0x00};
    xn297_addr_len = len;
    memcpy(xn297_tx_addr, addr, (size_t)len);
    NRF24L01_WriteReg(NRF24L01_03_SETUP_AW, (u8)(len - 2));
    // The register holds only three bytes of the preamble here, so 0x55 drops out and
    // XN297_WritePayload sends it as the first payload byte; the sequence on the air stays the
    // same.
    if (len == 3) {
        const u8 shifted[] = {0x0F, 0x71, 0x0C, 0x00, 0x00};
        NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, shifted, 5);
    } else {
        NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, buf, 5);
    }
}

void XN297_SetRXAddr(const u8 *addr, int len) {
    len = clamp_len(len);
    u8 buf[5] = {0, 0, 0, 0, 0};
    memcpy(xn297_rx_addr, addr, (size_t)len);
    // The chip sends the highest address byte first, so the scramble index runs backwards: with 5
    // bytes, buf[4] takes entry 0. The scrambling mode is fixed into the register here, so it has
    // to be chosen before this call.
    for (int i = 0; i < xn297_addr_len; i++) {
        buf[i] = xn297_rx_addr[i];
        if (xn297_scramble_enabled) buf[i] ^= xn297_scramble[xn297_addr_len - i - 1];
    }
    NRF24L01_WriteReg(NRF24L01_03_SETUP_AW, (u8)(len - 2));
    NRF24L01_WriteRegisterMulti(NRF24L01_0A_RX_ADDR_P0, buf, 5);
}

void XN297_Configure(u8 flags) {
    xn297_crc = (flags & (1 << NRF24L01_00_EN_CRC)) != 0;
    // The NRF24L01's own CRC stays off: the layer computes the XN297 one.
    NRF24L01_WriteReg(NRF24L01_00_CONFIG, flags & 0xF3);
}

void XN297_SetScrambledMode(int mode) {
    xn297_scramble_enabled = (u8)mode;
}

u8 XN297_WritePayload(const u8 *msg, int len) {
    u8 packet[XN297_FRAME];
    int last = 0;
    if (xn297_addr_len < 4) packet[last++] = 0x55;  // the preamble byte the short address lacks
    for (int i = 0; i < xn297_addr_len; i++) {
        packet[last] = xn297_tx_addr[xn297_addr_len - i - 1];
        if (xn297_scramble_enabled) packet[last] ^= xn297_scramble[i];
        last++;
    }
    // Keep address, payload and CRC within the 32-byte NRF24L01 payload.
    int room = XN297_FRAME - last - (xn297_crc ? 2 : 0);
    // A 5-byte address with CRC leaves 32 - 5 - 2 = 25 bytes; the rest of a longer message is
    // dropped.
    if (len > room) len = room;
    if (len < 0) len = 0;
    for (int i = 0; i < len; i++) {
        packet[last] = bit_reverse(msg[i]);
        if (xn297_scramble_enabled) packet[last] ^= xn297_scramble[xn297_addr_len + i];
        last++;
    }
    if (xn297_crc) {
        // The CRC covers the address and payload as already scrambled, without the extra 0x55.
        int offset = xn297_addr_len < 4 ? 1 : 0;
        u16 crc = XN297_Crc16(packet + offset, last - offset, initial);
        // A 5-byte address with 10 payload bytes gives entry 12; with 25 bytes it gives 27, the
        // last one.
        int idx = xn297_addr_len - 3 + len;
        if (idx > 27) idx = 27;
        crc ^= xn297_scramble_enabled ? xn297_crc_xorout_scrambled[idx] : xn297_crc_xorout[idx];
        packet[last++] = (u8)(crc >> 8);
        packet[last++] = (u8)(crc & 0xFF);
    }
    return NRF24L01_WritePayload(packet, (u8)last);
}

u8 XN297_ReadPayload(u8 *msg, int len) {
    if (len > XN297_FRAME) len = XN297_FRAME;
    if (len < 0) len = 0;
    u8 res = NRF24L01_ReadPayload(msg, (u8)len);
    for (int i = 0; i < len; i++) {
        msg[i] = bit_reverse(msg[i]);
        int k = i + xn297_addr_len;
        // XN297_WritePayload whitened after reversing, so here the whitening byte is reversed as
        // well. Bytes past the table, from i = 30 with a 5-byte address, are only reversed.
        if (xn297_scramble_enabled && k < (int)sizeof(xn297_scramble))
            msg[i] ^= bit_reverse(xn297_scramble[k]);
    }
    return res;
}
