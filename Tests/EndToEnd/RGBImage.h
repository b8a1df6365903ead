#pragma once
// A frame read back from a PNG file the player wrote (its "-screenshot" option or a script's
// screen capture), as 8-bit RGB rows from the top down, and the box of the pixels a test picks
// out by colour. A box that found nothing has minX > maxX.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct RGBImage
{
    int width = 0, height = 0;
    std::vector<uint8_t> rgb; // rows top-down

    const uint8_t* At(int x, int y) const { return &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3]; }
};

// False when the file is missing or not a readable PNG.
bool ReadPNG(const std::string& path, RGBImage& image);
// A screen capture a game asked for is written off the frame: tries ReadPNG for up to five
// seconds, until the file is whole.
bool ReadPNGOnceWritten(const std::string& path, RGBImage& image);

struct PixelBox
{
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    bool Found() const { return maxX >= minX; }
    // The middle of the pixels spanned (pixel n spans n to n + 1).
    double MiddleX() const { return 0.5 * (minX + maxX + 1); }
    double MiddleY() const { return 0.5 * (minY + maxY + 1); }
};

// The box around the pixels of [x0, x1) x [y0, y1) whose colour `picks` accepts.
PixelBox BoxOfPixels(const RGBImage& image, int x0, int y0, int x1, int y1,
                     const std::function<bool(const uint8_t* rgb)>& picks);
