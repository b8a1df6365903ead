#pragma once
// Text sizes from scripts and from a game's data (font sizes, rich-text size tags, their scale)
// as whole pixels. The value is rounded half up and kept within plus or minus the largest glyph
// an atlas holds (kFontTextureSizeLimit): a larger one could never be drawn, and converting it
// unchecked is undefined. NaN gives 0 (the font's own size); a negative size stays negative and
// draws nothing, as before.
#include <cmath>

// The largest glyph size, in pixels, a font atlas holds.
const int kFontTextureSizeLimit = 4096;

inline int TextPixelSize(double size)
{
    if (std::isnan(size))
        return 0;
    const double rounded = std::floor(size + 0.5);
    const double limit = double(kFontTextureSizeLimit);
    return static_cast<int>(rounded > limit ? limit : (rounded < -limit ? -limit : rounded));
}
