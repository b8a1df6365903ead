#pragma once
// The records of text mesh components: plain data the description's reader fills and the writers
// read (TextWriters.h: the JSON form, the reading and the stored layout). They are part of the game
// description (GameDescription.h), which includes them; the header includes no reader or writer, so
// the description never reaches one.
#include <cstdint>
#include <string>

struct TextMeshDescription
{
    std::string text;
    std::string font; // resource path; empty for the default font
    int fontIndex = -1;
    float offsetZ = 0, characterSize = 1, lineSpacing = 1, tabSize = 4;
    int16_t anchor = 0, alignment = 0;
    int32_t fontSize = 0, fontStyle = 0;
    bool richText = true;
    float color[4] = {1, 1, 1, 1};
};
