#pragma once
// Fonts for the text tests: a static font with round metrics (every printable ASCII character
// 10 wide and 10 high, "i" 5 wide, "W" 30 wide; lines 12 high at size 10), so that layout
// results can be worked out by hand, and the installed DejaVu Sans file for dynamic fonts.
#include <memory>
#include <string>
#include <vector>
#include "Runtime/Text/Font.h"

namespace TextTestFonts
{
std::unique_ptr<Font> MakeGridFont();
// The path of the installed regular face of the family (empty when it is not installed).
std::string InstalledFontPath(const std::string& family, int style = 0);
std::vector<uint8_t> ReadFileBytes(const std::string& path);
// A dynamic font over the installed DejaVu Sans file, at the pixel size.
std::unique_ptr<Font> MakeDejaVuFont(int size);
std::u16string ToUTF16(const std::string& ascii);
}
