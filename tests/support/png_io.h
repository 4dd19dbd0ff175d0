// Reading and writing the 480 x 272 screen image (and small RGB pictures) as
// PNG, for golden-image tests, the specimen picture and benchmarks.
#pragma once

#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

namespace pngio {

// Converts between PNG files and packed 8-bit RGB, top row first with no padding between rows.
// Both directions return false when the file cannot be opened or libpng reports an error. A failed
// read may already have changed the image's size, so its contents count only after true.
struct Image {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;  // w * h * 3
};

inline bool write(const std::string &path, const unsigned char *rgb, int w, int h) {
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, so this must come before the calls that do the
    // writing.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, (png_uint_32)w, (png_uint_32)h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; y++) png_write_row(png, const_cast<unsigned char *>(rgb + (size_t)y * w * 3));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only at the close, so a failure there counts as a failed
    // write.
    return fclose(f) == 0;
}

inline bool read(const std::string &path, Image *img) {
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    img->w = (int)png_get_image_width(png, info);
    img->h = (int)png_get_image_height(png, info);
    // These conversions bring 16-bit, alpha, palette and gray files to three bytes a pixel, the
    // row size allocated below. They must be set before png_read_update_info, which puts them into
    // effect.
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_palette_to_rgb(png);
    png_set_gray_to_rgb(png);
    png_read_update_info(png, info);
    img->rgb.assign((size_t)img->w * img->h * 3, 0);
    for (int y = 0; y < img->h; y++) png_read_row(png, img->rgb.data() + (size_t)y * img->w * 3, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(f);
    return true;
}

}  // namespace pngio
