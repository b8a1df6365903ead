/*
 * Copies glyph coverage from the atlas image to a device texture, by a full upload, a partial one
 * or none. The image carries the pending work, the target the size last uploaded. An update that
 * gets past the empty check clears the pending work, so a second target fed from the same image
 * would miss partial changes.
 */
#include "Runtime/Text/FontAtlasTexture.h"
#include <vector>
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Text/Font.h"

TextureID UpdateFontAtlasTexture(GfxDevice& device, FontAtlasImage& image, FontAtlasTexture& target)
{
    if (image.width <= 0 || image.height <= 0 || image.pixels.empty())
        return target.texture;
    if (target.texture == 0)
        target.texture = device.CreateTextureID();
    // A new target is 0 by 0, so it gets a full upload first, whatever the dirty rectangle says.
    if (image.resized || target.width != image.width || target.height != image.height)
    {
        device.UploadTexture2D(target.texture, kTexDim2D, image.pixels.data(), static_cast<int>(image.pixels.size()),
                               image.width, image.height, kTexFormatAlpha8, 1, 0, 0, 0);
        device.SetTextureParams(target.texture, kTexDim2D, 0, 0, 1, false, 0);
        target.width = image.width;
        target.height = image.height;
    }
    else if (image.dirtyMinX < image.dirtyMaxX && image.dirtyMinY < image.dirtyMaxY)
    {
        const int width = image.dirtyMaxX - image.dirtyMinX, height = image.dirtyMaxY - image.dirtyMinY;
        // Atlas rows lie image.width bytes apart, but the upload takes packed rows: dirty from (8,
        // 4) to (20, 10) gives 12 * 6 = 72 bytes.
        std::vector<uint8_t> rows(static_cast<size_t>(width) * height);
        for (int row = 0; row < height; ++row)
        {
            const uint8_t* source =
                &image.pixels[static_cast<size_t>(image.dirtyMinY + row) * image.width + image.dirtyMinX];
            std::copy(source, source + width, rows.begin() + static_cast<std::ptrdiff_t>(row) * width);
        }
        device.UploadTextureSubData2D(target.texture, rows.data(), static_cast<int>(rows.size()), 0, image.dirtyMinX,
                                      image.dirtyMinY, width, height, kTexFormatAlpha8, 0);
    }
    image.resized = false;
    image.dirtyMinX = image.dirtyMinY = image.dirtyMaxX = image.dirtyMaxY = 0;
    return target.texture;
}

void DeleteFontAtlasTexture(GfxDevice& device, FontAtlasTexture& target)
{
    if (target.texture != 0)
        device.DeleteTexture(target.texture);
    // Zero ID and size make the next update start afresh.
    target = FontAtlasTexture();
}
