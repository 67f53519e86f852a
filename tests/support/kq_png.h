// PNG files through libpng for tests of presented frames: a frame the frame sink wrote read back,
// a picture written.
#pragma once

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

struct KqPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgb; // rows of 8-bit R, G, B

    const uint8_t* at(uint32_t x, uint32_t y) const { return &rgb[(size_t{y} * width + x) * 3]; }
};

// The picture as 8-bit RGB; empty (width 0) when the file cannot be read.
inline KqPicture kq_readpng(const std::string& path)
{
    KqPicture picture;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return picture;
    }
    picture.width = image.width;
    picture.height = image.height;
    picture.rgb = std::move(rgb);
    return picture;
}

inline bool kq_writepng(const std::string& path, const KqPicture& picture)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = picture.width;
    image.height = picture.height;
    image.format = PNG_FORMAT_RGB;
    bool written = png_image_write_to_file(&image, path.c_str(), 0, picture.rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return written;
}

// Pictures of one size side by side, in rows of `columns` (a contact sheet).
inline KqPicture kq_picturesheet(const std::vector<KqPicture>& views, uint32_t columns)
{
    const uint32_t w = views.at(0).width, h = views[0].height;
    const uint32_t rows = static_cast<uint32_t>((views.size() + columns - 1) / columns);
    KqPicture out{w * columns, h * rows, std::vector<uint8_t>(size_t{w} * columns * h * rows * 3)};
    for (size_t i = 0; i < views.size(); ++i)
        for (uint32_t y = 0; y < h; ++y) {
            const size_t row = (i / columns) * h + y, column = (i % columns) * w;
            std::copy_n(views[i].at(0, y), size_t{w} * 3, &out.rgb[(row * out.width + column) * 3]);
        }
    return out;
}
