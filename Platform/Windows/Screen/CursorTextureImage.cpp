/*
 * Turns a texture into the plain pixel description that the cursor code takes. The pixels are read
 * in one call, flipped row by row into the caller's storage, and the result points into that
 * storage.
 */
#include "Platform/Windows/Screen/CursorTextureImage.h"

#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Textures/Texture2D.h"

CursorTexture MakeCursorTexture(const Texture2D& texture, std::vector<uint8_t>& storage)
{
    const int width = texture.GetDataWidth(), height = texture.GetDataHeight();
    // Negative sizes count as 0, so they give an empty buffer and not a huge allocation.
    std::vector<ColorRGBA32> pixels(static_cast<size_t>(width > 0 ? width : 0) * size_t(height > 0 ? height : 0));
    storage.assign(pixels.size() * 4, 0);
    // The texture's rows run bottom to top; the cursor wants them top to bottom.
    if (!pixels.empty() && texture.GetPixels32(0, pixels.data(), static_cast<int>(pixels.size())))
    {
        for (int row = 0; row < height; ++row)
        {
            // With a height of 4, target row 0 reads source row 3 and target row 3 reads source
            // row 0.
            const ColorRGBA32* source = &pixels[static_cast<size_t>(height - 1 - row) * width];
            uint8_t* target = &storage[static_cast<size_t>(row) * width * 4];
            for (int x = 0; x < width; ++x, target += 4)
            {
                target[0] = source[x].r;
                target[1] = source[x].g;
                target[2] = source[x].b;
                target[3] = source[x].a;
            }
        }
    }
    CursorTexture cursor;
    cursor.id = texture.GetTextureID();
    cursor.instanceID = texture.GetInstanceID();
    cursor.width = width;
    cursor.height = height;
    // Borrowed, not owned: resizing or refilling storage makes this pointer stale.
    cursor.rgba = storage.empty() ? nullptr : storage.data();
    return cursor;
}
