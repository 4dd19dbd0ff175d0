// A small PNG writer for screenshots: 8-bit RGB, no filtering, one zlib
// stream at a fixed level, so the same image always gives the same bytes.
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "target.h"

namespace {
void put_be32(std::vector<u8> &v, u32 x) {
    v.push_back((u8)(x >> 24));
    v.push_back((u8)(x >> 16));
    v.push_back((u8)(x >> 8));
    v.push_back((u8)x);
}

void put_chunk(std::vector<u8> &out, const char *type, const std::vector<u8> &data) {
    put_be32(out, (u32)data.size());
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0L, out.data() + start, (uInt)(out.size() - start));
    put_be32(out, (u32)crc);
}
}  // namespace

int EMU_WritePng(const char *path, const u8 *rgb, int width, int height) {
    std::vector<u8> raw;
    raw.reserve((size_t)height * (width * 3 + 1));
    for (int y = 0; y < height; y++) {
        raw.push_back(0);  // filter: none
        raw.insert(raw.end(), rgb + (size_t)y * width * 3, rgb + (size_t)(y + 1) * width * 3);
    }
    uLongf zlen = compressBound((uLong)raw.size());
    std::vector<u8> z(zlen);
    if (compress2(z.data(), &zlen, raw.data(), (uLong)raw.size(), 6) != Z_OK) return 0;
    z.resize(zlen);

    std::vector<u8> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<u8> ihdr;
    put_be32(ihdr, (u32)width);
    put_be32(ihdr, (u32)height);
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter set, no interlace
    put_chunk(out, "IHDR", ihdr);
    put_chunk(out, "IDAT", z);
    put_chunk(out, "IEND", {});

    // Written beside the target and renamed, so a full disk never leaves a
    // damaged picture under the requested name.
    std::string tmp = std::string(path) + ".tmp";
    FILE *fh = fopen(tmp.c_str(), "wb");
    if (!fh) return 0;
    bool ok = fwrite(out.data(), 1, out.size(), fh) == out.size();
    ok = (fclose(fh) == 0) && ok;
    if (!ok || rename(tmp.c_str(), path) != 0) {
        remove(tmp.c_str());
        return 0;
    }
    return 1;
}
