#pragma once
// What a control shows: a text, a tooltip and an image (a texture's instance ID, 0 for none).
// The texts are borrowed (from a managed string for the duration of one internal call, or from
// the caller's own string): nothing here owns or frees them.
#include <string_view>

struct GUIContent
{
    std::u16string_view text;
    std::u16string_view tooltip;
    int image = 0;

    bool HasText() const { return !text.empty(); }
};
