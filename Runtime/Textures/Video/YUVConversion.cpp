// The table-driven 4:2:0 YUV to ARGB conversion of video textures: five 256-entry tables and a
// clamp table, built once; each 2 x 2 block of pixels shares one chroma pair.
#include <algorithm>
#include <cstdint>
#include "Runtime/Textures/Video/BaseVideoTexture.h"

namespace
{
struct YUVTables
{
    int y[256], rv[256], gv[256], gu[256], bu[256];
    uint8_t clampStorage[1024];
    const uint8_t* clamp = clampStorage + 384; // indices -384..639

    YUVTables()
    {
        for (int i = 0; i < 256; ++i)
        {
            y[i] = (298 * i - 4768) >> 8;
            rv[i] = (409 * i - 52224) >> 8;
            gv[i] = (208 * i - 26496) >> 8;
            gu[i] = (100 * i - 12672) >> 8;
            bu[i] = (516 * i - 65920) >> 8;
        }
        for (int i = -384; i < 640; ++i)
            clampStorage[i + 384] = uint8_t(i < 0 ? 0 : i > 255 ? 255 : i);
    }
};

const YUVTables& Tables()
{
    static const YUVTables tables;
    return tables;
}

inline void WritePixel(const YUVTables& t, uint8_t* pixel, int luma, int red, int green, int blue)
{
    const int l = t.y[luma];
    pixel[1] = t.clamp[l + red];
    pixel[2] = t.clamp[l - green];
    pixel[3] = t.clamp[l + blue];
}
} // namespace

void BaseVideoTexture::ConvertYUVToBuffer(const YUVPicture& p)
{
    if (p.u == nullptr || p.height < 1 || m_ImageBuffer == nullptr)
        return;
    const YUVTables& t = Tables();
    // A picture never writes past the buffer: larger pictures are cut, and the extra column of
    // an odd width is written only where the buffer has a padding column (a texture of any size
    // has none).
    const int width = std::min(p.width, m_PaddedWidth);
    const int height = std::min(p.height, m_PaddedHeight);
    const intptr_t pitch = intptr_t(m_PaddedWidth) * 4;
    uint8_t* base = reinterpret_cast<uint8_t*>(m_ImageBuffer);
    for (int i = 0; i < height; i += 2)
    {
        // Picture row r goes to buffer row height - 1 - r: the buffer is stored bottom-up. An odd
        // height writes row -1, the spare row before the buffer.
        uint8_t* out0 = base + pitch * (height - 1 - i);
        uint8_t* out1 = base + pitch * (height - 2 - i);
        const uint8_t* y0 = p.y + p.offsetX + intptr_t(p.yStride) * p.offsetY + intptr_t(p.yStride) * i;
        const uint8_t* y1 = y0 + p.yStride;
        const intptr_t chroma = intptr_t(p.offsetY / 2) * p.uvStride + p.offsetX / 2 + (intptr_t(i) * p.uvStride) / 2;
        const uint8_t* u = p.u + chroma;
        const uint8_t* v = p.v + chroma;
        for (int j = 0; j < width; j += 2, u += p.chromaStep, v += p.chromaStep)
        {
            const int red = t.rv[*v];
            const int green = t.gu[*u] + t.gv[*v];
            const int blue = t.bu[*u];
            WritePixel(t, out0 + j * 4, y0[j], red, green, blue);
            WritePixel(t, out1 + j * 4, y1[j], red, green, blue);
            if (j + 1 < m_PaddedWidth)
            {
                WritePixel(t, out0 + j * 4 + 4, y0[j + 1], red, green, blue);
                WritePixel(t, out1 + j * 4 + 4, y1[j + 1], red, green, blue);
            }
        }
    }
}
