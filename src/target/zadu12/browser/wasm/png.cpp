// PNG writer of the browser build, which has no zlib: 8-bit RGB, no
// filtering, the image data in stored (uncompressed) deflate blocks. The
// page makes its own downloads from the canvas; this serves the automation
// script's screenshot command.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "target.h"

namespace {
u32 crc_table[256];

// Entry n is the CRC of the single byte n, low bit first. Entry 1 is nonzero once built, which
// EMU_WritePng uses as the sign that the table is ready.
void crc_init() {
    for (u32 n = 0; n < 256; n++) {
        u32 c = n;
        for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        crc_table[n] = c;
    }
}

// Leaves out the inversions at start and end, so chunk can carry one CRC over two calls.
u32 crc_update(u32 crc, const u8 *p, size_t n) {
    for (size_t i = 0; i < n; i++) crc = crc_table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

void be32(u8 *p, u32 v) {
    p[0] = (u8)(v >> 24);
    p[1] = (u8)(v >> 16);
    p[2] = (u8)(v >> 8);
    p[3] = (u8)v;
}

constexpr int W = LCD_WIDTH, H = LCD_HEIGHT;
constexpr size_t RAW = (size_t)H * (W * 3 + 1);
constexpr size_t BLOCK = 65535;
// Rounded up: at 480 x 272, RAW is 391952 bytes, which takes 6 blocks, the last holding 64277.
constexpr size_t BLOCKS = (RAW + BLOCK - 1) / BLOCK;
constexpr size_t ZLEN = 2 + RAW + 5 * BLOCKS + 4;
u8 raw[RAW];
u8 idat[4 + ZLEN];  // chunk type, then the zlib stream

// The length counts the data alone, while the CRC covers type and data but not the length.
bool chunk(FILE *fh, const char *type, const u8 *data, size_t len) {
    u8 head[8];
    be32(head, (u32)len);
    memcpy(head + 4, type, 4);
    u32 crc = crc_update(0xFFFFFFFFu, head + 4, 4);
    if (len) crc = crc_update(crc, data, len);
    u8 tail[4];
    be32(tail, crc ^ 0xFFFFFFFFu);
    return fwrite(head, 1, 8, fh) == 8 && (!len || fwrite(data, 1, len, fh) == len) &&
           fwrite(tail, 1, 4, fh) == 4;
}
}  // namespace

int EMU_WritePng(const char *path, const u8 *rgb, int width, int height) {
    // The static buffers fit this one size only.
    if (width != W || height != H) return 0;
    if (!crc_table[1]) crc_init();
    for (int y = 0; y < H; y++) {
        // Each row starts with its filter type, 0 for none.
        raw[(size_t)y * (W * 3 + 1)] = 0;
        memcpy(raw + (size_t)y * (W * 3 + 1) + 1, rgb + (size_t)y * W * 3, (size_t)W * 3);
    }
    u8 *z = idat + 4;
    size_t o = 0;
    z[o++] = 0x78;
    z[o++] = 0x01;
    u32 a = 1, b = 0;
    for (size_t at = 0; at < RAW; at += BLOCK) {
        size_t n = RAW - at < BLOCK ? RAW - at : BLOCK;
        // Only the last block carries the final flag; the length and its complement follow, low
        // byte first.
        z[o++] = at + n == RAW ? 1 : 0;
        z[o++] = (u8)n;
        z[o++] = (u8)(n >> 8);
        z[o++] = (u8)~n;
        z[o++] = (u8)(~n >> 8);
        memcpy(z + o, raw + at, n);
        o += n;
        for (size_t i = 0; i < n; i++) {
            // Adler-32 runs over the raw bytes, not the block headers; reducing at each step keeps
            // both sums within 16 bits.
            a = (a + raw[at + i]) % 65521;
            b = (b + a) % 65521;
        }
    }
    be32(z + o, (b << 16) | a);
    o += 4;
    u8 ihdr[13];
    be32(ihdr, W);
    be32(ihdr + 4, H);
    const u8 rest[5] = {8, 2, 0, 0, 0};
    memcpy(ihdr + 8, rest, 5);
    FILE *fh = fopen(path, "wb");
    if (!fh) return 0;
    static const u8 sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    bool ok = fwrite(sig, 1, 8, fh) == 8 && chunk(fh, "IHDR", ihdr, 13) && chunk(fh, "IDAT", z, o) &&
              chunk(fh, "IEND", nullptr, 0);
    // fclose comes first so that the file is closed even after a failed write, and an error while
    // flushing counts too.
    ok = fclose(fh) == 0 && ok;
    if (!ok) remove(path);
    return ok ? 1 : 0;
}
