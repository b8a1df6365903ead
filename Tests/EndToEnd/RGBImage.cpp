/*
 * Decodes PNG files through libpng's simplified API into packed RGB bytes, repeats that decode
 * while a file is still being written, and scans the result for pixels a predicate accepts.
 */
#include "Tests/EndToEnd/RGBImage.h"

#include <algorithm>
#include <chrono>
#include <png.h>
#include <thread>

bool ReadPNG(const std::string& path, RGBImage& image)
{
    png_image header{};
    header.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&header, path.c_str()))
        return false;
    // Set before PNG_IMAGE_SIZE, which takes three bytes a pixel from it: 320 x 240 needs 230400.
    header.format = PNG_FORMAT_RGB;
    image.width = int(header.width);
    image.height = int(header.height);
    image.rgb.resize(PNG_IMAGE_SIZE(header));
    // Stride 0 means rows without padding, as At assumes; a failure here leaves image already
    // resized.
    if (!png_image_finish_read(&header, nullptr, image.rgb.data(), 0, nullptr))
    {
        png_image_free(&header);
        return false;
    }
    return true;
}

bool ReadPNGOnceWritten(const std::string& path, RGBImage& image)
{
    for (int i = 0; i < 100; ++i)
    {
        if (ReadPNG(path, image))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

PixelBox BoxOfPixels(const RGBImage& image, int x0, int y0, int x1, int y1,
                     const std::function<bool(const uint8_t* rgb)>& picks)
{
    PixelBox box;
    // Clamping keeps At inside the buffer: x0 = -5 starts at 0, and an empty range leaves the box
    // not Found.
    for (int y = std::max(0, y0); y < std::min(y1, image.height); ++y)
        for (int x = std::max(0, x0); x < std::min(x1, image.width); ++x)
            if (picks(image.At(x, y)))
            {
                box.minX = std::min(box.minX, x);
                box.maxX = std::max(box.maxX, x);
                box.minY = std::min(box.minY, y);
                box.maxY = std::max(box.maxY, y);
            }
    return box;
}
