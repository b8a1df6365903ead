#pragma once
// The records of GUI text and GUI texture components: plain data the description's reader fills and
// the writers read (GUIElementWriters.h: the JSON form, the reading and the stored layout). They
// are part of the game description (GameDescription.h), which includes them; the header includes no
// reader or writer, so the description never reaches one.
#include <cstdint>
#include <string>

struct GUITextDescription
{
    bool enabled = true;
    std::string text;
    std::string font; // resource path; empty for the default font
    int fontIndex = -1;
    int16_t anchor = 0, alignment = 0;
    float pixelOffset[2] = {0, 0};
    float lineSpacing = 1, tabSize = 4;
    int32_t fontSize = 0, fontStyle = 0;
    bool richText = true, pixelCorrect = true;
    float color[4] = {1, 1, 1, 1};
};

struct GUITextureDescription
{
    bool enabled = true;
    std::string texture;
    int textureIndex = -1;
    float color[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    float pixelInset[4] = {0, 0, 0, 0};
    int32_t border[4] = {0, 0, 0, 0}; // left, right, top, bottom
};
