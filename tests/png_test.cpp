// Screenshots: the PNG writer's output decodes to the same pixels, and the
// same image always gives the same bytes.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "target.h"

namespace fs = std::filesystem;

namespace {
// Gives an empty vector when reading fails and leaves the width and height as they were, so a
// caller that starts them at 0 sees the failure there too.
std::vector<u8> decode(const std::string &path, unsigned *w, unsigned *h) {
    png_image img = {};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return {};
    // Set between the two libpng calls: it asks for three bytes per pixel, and PNG_IMAGE_SIZE
    // works out the buffer from it.
    img.format = PNG_FORMAT_RGB;
    std::vector<u8> px(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, px.data(), 0, nullptr)) return {};
    *w = img.width;
    *h = img.height;
    return px;
}
}  // namespace

TEST(Png, RoundTripAndStableBytes) {
    const int W = 7, H = 5;  // odd sizes catch row-length mistakes
    std::vector<u8> rgb(W * H * 3);
    // The 105 bytes all differ, since 37 is odd and 105 is below 256, so a swapped or shifted byte
    // shows up.
    for (size_t i = 0; i < rgb.size(); i++) rgb[i] = (u8)(i * 37 + 11);
    fs::path dir = fs::temp_directory_path();
    // The process number in the names keeps test runs at the same time from sharing files.
    std::string a = (dir / ("tarvix-a-" + std::to_string(getpid()) + ".png")).string();
    std::string b = (dir / ("tarvix-b-" + std::to_string(getpid()) + ".png")).string();
    ASSERT_EQ(EMU_WritePng(a.c_str(), rgb.data(), W, H), 1);
    ASSERT_EQ(EMU_WritePng(b.c_str(), rgb.data(), W, H), 1);
    unsigned w = 0, h = 0;
    std::vector<u8> back = decode(a, &w, &h);
    EXPECT_EQ(w, (unsigned)W);
    EXPECT_EQ(h, (unsigned)H);
    EXPECT_EQ(back, rgb);
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    std::string sa((std::istreambuf_iterator<char>(fa)), {}), sb((std::istreambuf_iterator<char>(fb)), {});
    EXPECT_EQ(sa, sb);
    // No temporary file may be left beside the finished picture.
    EXPECT_FALSE(fs::exists(a + ".tmp"));
    fs::remove(a);
    fs::remove(b);
}

TEST(Png, UnwritablePlaceFailsCleanly) {
    u8 px[3] = {1, 2, 3};
    EXPECT_EQ(EMU_WritePng("/nonexistent-dir/x.png", px, 1, 1), 0);
}
