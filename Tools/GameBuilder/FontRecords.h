#pragma once
// The records of font assets: plain data the description's reader fills and the writers read
// (FontAssets.h: the JSON form, the reading and the stored layout). They are part of the game
// description (GameDescription.h), which includes them; the header includes no reader or writer, so
// the description never reaches one.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct FontAssetDescription
{
    std::string file;
    std::string path;
    int32_t size = 16;
    uint32_t style = 0;       // bit 0 bold, bit 1 italic
    float lineSpacing = 0.0f; // 0: the face's own at the size
    std::vector<std::string> fallbackNames;
    // Filled from the file when it is read.
    std::vector<uint8_t> bytes;
    std::string family;
    float ascent = 0.0f;
    // The face's kerning between printable ASCII characters, in pixels at `size`, ordered by
    // (left, right): ((left, right), offset of the right character's pen).
    std::vector<std::pair<std::pair<uint16_t, uint16_t>, float>> kerning;
};
