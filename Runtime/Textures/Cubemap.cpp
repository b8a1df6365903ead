/*
 * Stores a cubemap as six square images, uploads them to the graphics device and hides the seams
 * between faces. SmoothEdges copies each mip level into linear float buffers, lets
 * FixupCubemapEdges join the borders, and writes the result back. The tables of corners and edges
 * describe how the faces meet, and FixupCubemapEdges takes its pairs of texels from them.
 * RebuildMipMap and SmoothEdges change only the pixels in memory, so UploadTexture has to run
 * afterwards for the device to see them, and it drops those pixels when the texture is not
 * readable.
 */
#include "Runtime/Textures/Cubemap.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxSharedData.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/ImageOperations.h"
#include "Runtime/Textures/ImagePixels.h"
#include "Runtime/Textures/TextureFormat.h"

namespace
{
const int kCubeFaceCount = 6;

// The cube corner of the corner texels (0, 0), (s - 1, 0), (0, s - 1), (s - 1, s - 1) of each face.
const int kCubeCornerOfFaceCorner[kCubeFaceCount][4] = {
    {7, 6, 5, 4}, {2, 3, 0, 1}, {2, 6, 3, 7}, {1, 5, 0, 4}, {3, 7, 1, 5}, {6, 2, 4, 0},
};

// Edge numbers are those of kEdgeNeighbour: 0 and 1 are walked along y, 2 and 3 along x.
struct FaceEdge
{
    int face;
    int edge;
};

// The neighbour of each face's edges 0 (x = 0), 1 (x = s - 1), 2 (y = 0), 3 (y = s - 1).
const FaceEdge kEdgeNeighbour[kCubeFaceCount][4] = {
    {{4, 1}, {5, 0}, {2, 1}, {3, 1}}, {{5, 1}, {4, 0}, {2, 0}, {3, 0}}, {{1, 2}, {0, 2}, {5, 2}, {4, 2}},
    {{1, 3}, {0, 3}, {4, 3}, {5, 3}}, {{1, 1}, {0, 0}, {2, 3}, {3, 2}}, {{0, 1}, {1, 0}, {2, 2}, {3, 3}},
};

// The twelve shared edges, each named once.
const FaceEdge kSharedEdges[12] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1},
                                   {1, 2}, {1, 3}, {4, 2}, {4, 3}, {5, 2}, {5, 3}};

// The texel `along` steps along an edge (in its walking direction) and `inwards` steps in.
float* EdgeTexel(float* const faces[6], int size, int channels, FaceEdge edge, int along, int inwards)
{
    // With size 4, edge 1, along 2 and inwards 1, x is 4 - 1 - 1 = 2 and y is 2: texel 10, which
    // is float 40 with 4 channels. Rows must be packed at `size` texels.
    int x = 0;
    int y = 0;
    switch (edge.edge)
    {
        case 0: x = inwards, y = along; break;
        case 1: x = size - 1 - inwards, y = along; break;
        case 2: x = along, y = inwards; break;
        default: x = along, y = size - 1 - inwards; break;
    }
    return faces[edge.face] + (size_t(y) * size_t(size) + size_t(x)) * size_t(channels);
}

// The approximate curves of colour space 2 (red, green and blue; alpha unchanged).
float ApproximateGammaToLinear(float x)
{
    // Straight pieces that meet at 0.25, 0.375, 0.75 and 1, giving 0.0625, 0.125, 0.5 and 1; 0.5
    // becomes 0.5 - 0.375 + 0.125 = 0.25. Change this only together with ApproximateLinearToGamma,
    // or smoothing would shift colours that it should leave alone.
    if (x < 0.0f)
        return 0.0f;
    if (x < 0.25f)
        return x * 0.25f;
    if (x < 0.375f)
        return (x - 0.25f) * 0.5f + 0.0625f;
    if (x < 0.75f)
        return x - 0.375f + 0.125f;
    if (x < 1.0f)
        return (x - 0.75f) * 2.0f + 0.5f;
    return std::pow(x, 2.2f);
}

float ApproximateLinearToGamma(float x)
{
    // The inverse, piece by piece: 0.25 returns to 0.5. Negative values became 0 on the way in and
    // do not come back.
    if (x < 0.0f)
        return 0.0f;
    if (x < 0.0625f)
        return x * 4.0f;
    if (x < 0.125f)
        return (x - 0.0625f) * 2.0f + 0.25f;
    if (x < 0.5f)
        return x - 0.125f + 0.375f;
    if (x < 1.0f)
        return (x - 0.5f) * 0.5f + 0.75f;
    return std::pow(x, 0.45454547f);
}

// Spaces other than 1 and 2 pass unchanged, here and in FromLinear, so both must handle the same
// set.
ColorRGBAf ToLinear(const ColorRGBAf& c, int colorSpace)
{
    if (colorSpace == 1)
        return GammaToLinearSpaceColor(c);
    if (colorSpace == 2)
        return ColorRGBAf(ApproximateGammaToLinear(c.r), ApproximateGammaToLinear(c.g), ApproximateGammaToLinear(c.b),
                          c.a);
    return c;
}

ColorRGBAf FromLinear(const ColorRGBAf& c, int colorSpace)
{
    if (colorSpace == 1)
        return ColorRGBAf(LinearToGammaSpace(c.r), LinearToGammaSpace(c.g), LinearToGammaSpace(c.b), c.a);
    if (colorSpace == 2)
        return ColorRGBAf(ApproximateLinearToGamma(c.r), ApproximateLinearToGamma(c.g), ApproximateLinearToGamma(c.b),
                          c.a);
    return c;
}
} // namespace

void FixupCubemapEdges(float* const faces[6], int size, int channels, int width)
{
    // The single texel is all four corners and edges of its face at once, so the six faces simply
    // take one common average.
    if (size == 1)
    {
        for (int c = 0; c < channels; ++c)
        {
            float sum = 0.0f;
            for (int f = 0; f < kCubeFaceCount; ++f)
                sum += faces[f][c];
            for (int f = 0; f < kCubeFaceCount; ++f)
                faces[f][c] = sum / 6.0f;
        }
        return;
    }

    // The eight cube corners, three texels each.
    float* cornerTexels[8][3] = {};
    // Each corner number occurs three times in kCubeCornerOfFaceCorner, once for each face meeting
    // there, so each count ends at 3 and the averages below find three valid pointers.
    int cornerCounts[8] = {};
    const int cornerX[4] = {0, size - 1, 0, size - 1};
    const int cornerY[4] = {0, 0, size - 1, size - 1};
    for (int f = 0; f < kCubeFaceCount; ++f)
    {
        for (int k = 0; k < 4; ++k)
        {
            const int corner = kCubeCornerOfFaceCorner[f][k];
            cornerTexels[corner][cornerCounts[corner]++] =
                faces[f] + (size_t(cornerY[k]) * size_t(size) + size_t(cornerX[k])) * size_t(channels);
        }
    }
    for (auto& texels : cornerTexels)
    {
        for (int c = 0; c < channels; ++c)
        {
            const float average = (texels[0][c] + texels[1][c] + texels[2][c]) * 0.33333334f;
            texels[0][c] = texels[1][c] = texels[2][c] = average;
        }
    }

    // At most half the face, so the fades from opposite edges do not overlap: size 8 gives 4, and
    // the edges change columns 1 to 3 and 4 to 6. A width below 2 joins the borders only.
    const int fade = std::min(size / 2, width);
    for (const FaceEdge& first : kSharedEdges)
    {
        const FaceEdge second = kEdgeNeighbour[first.face][first.edge];
        // Tells whether the two faces walk their common edge in opposite directions. Face 0 edge 2
        // meets face 2 edge 1, and 2 + 1 = 3, so with size 8 step 1 pairs with step 6.
        const bool reversed = first.edge == second.edge || first.edge + second.edge == 3;
        // The corners are left out: they belong to three faces and already hold their average.
        for (int t = 1; t <= size - 2; ++t)
        {
            const int u = reversed ? size - 1 - t : t;
            float* a = EdgeTexel(faces, size, channels, first, t, 0);
            float* b = EdgeTexel(faces, size, channels, second, u, 0);
            for (int c = 0; c < channels; ++c)
            {
                const float middle = (a[c] + b[c]) * 0.5f;
                // Both differences are taken before the borders are overwritten; the fade below
                // needs them.
                const float differenceA = a[c] - middle;
                const float differenceB = b[c] - middle;
                a[c] = middle;
                b[c] = middle;
                for (int k = 1; fade >= 2 && k <= fade - 1; ++k)
                {
                    // A smooth step from the border inwards: with fade 4, w is 0.84375, 0.5 and
                    // 0.15625 for k = 1, 2, 3. For borders of 1 and 0 the middle is 0.5, and at k
                    // = 2 the first face loses 0.25 and the second gains 0.25.
                    const float p = float(fade - k) / float(fade);
                    const float w = p * p * (3.0f - 2.0f * p);
                    EdgeTexel(faces, size, channels, first, t, k)[c] -= w * differenceA;
                    EdgeTexel(faces, size, channels, second, u, k)[c] -= w * differenceB;
                }
            }
        }
    }
}

Cubemap::Cubemap(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_SourceTextures(kCubeFaceCount) {}

// The image count passed in is ignored and six is used.
bool Cubemap::InitTexture(int width, int height, int format, int flags, int /*imageCount*/, intptr_t nativeTexture)
{
    // A power of two shares no bit with the number below it: 64 & 63 is 0, while 96 & 95 is 64.
    // Zero and negative sizes are refused too.
    const auto isPowerOfTwo = [](int v) { return v > 0 && (v & (v - 1)) == 0; };
    if (!isPowerOfTwo(width) || !isPowerOfTwo(height))
    {
        ErrorStringObject("Texture has non-power of two size", GetInstanceID());
        return false;
    }
    if (width != height)
    {
        ErrorStringObject("Cubemap faces must be square", GetInstanceID());
        return false;
    }
    return Super::InitTexture(width, width, format, flags, kCubeFaceCount, nativeTexture);
}

void Cubemap::RebuildMipMap()
{
    if (!HasMipMap())
        return;
    if (IsCompressedTextureFormat(GetTextureFormat()))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    if (GetImageCount() != kCubeFaceCount)
    {
        ErrorStringObject("Cubemap must have 6 faces", GetInstanceID());
        return;
    }
    // Comes before the face pointers are taken, because CreateMipMap overwrites the smaller levels
    // in place.
    UnshareTextureData();
    for (int face = 0; face < kCubeFaceCount; ++face)
        CreateMipMap(m_TexData->GetImageData(face), m_TexData->GetWidth(), m_TexData->GetWidth(), 1,
                     m_TexData->GetFormat());
}

void Cubemap::UploadTexture(bool reupload)
{
    // A cubemap without pixels uploads nothing, as a 2D texture does.
    if (m_TexData == nullptr || !IsGfxDevice())
        return;
    if (GetGLWidth() != GetGLHeight() || GetImageCount() != kCubeFaceCount)
        ErrorStringObject("GetGLWidth() != GetGLHeight() || GetImageCount() != 6", GetInstanceID());
    SharedTextureData* data = AcquireSharedTextureData();
    const int faceSize = data->GetImageSize();
    // The first upload counts as a re-upload even when the caller did not ask for one.
    const uint32_t flags = (reupload || !m_TextureUploaded) ? 3u : 1u;
    GfxDevice& device = GetGfxDevice();
    device.UploadTextureCube(m_TexID, data->GetData(), faceSize * kCubeFaceCount, faceSize, GetGLWidth(),
                             data->GetFormat(), CountMipmaps(), flags, GetActiveTextureColorSpace());
    device.ReleaseSharedTextureData(data);
    RegisterTextureID(m_TexID);
    // Set before ApplySettings so it takes effect: repeating would filter a face's border with its
    // opposite side.
    m_TextureSettings.m_WrapMode = TextureSettings::kWrapClamp;
    ApplySettings();
    m_TextureUploaded = true;
    device.SetTextureName(m_TexID, GetName());
    // The device has the pixels now. The member is cleared as well, so later uploads return at the
    // null check above.
    if (!m_IsReadable)
    {
        SharedTextureData* own = m_TexData;
        m_TexData = nullptr;
        device.ReleaseSharedTextureData(own);
    }
}

void Cubemap::SmoothEdges(int smoothRegionWidthInPixels)
{
    UnshareTextureData();
    if (!HasMipMap() || smoothRegionWidthInPixels == 0 || m_TexData == nullptr)
        return;
    const int size = m_TexData->GetWidth();
    // Sized for level 0 and reused by the smaller levels, which fill only the start of each
    // buffer.
    const size_t floatsPerFace = size_t(size) * size_t(size) * 4;
    float* faces[kCubeFaceCount];
    for (float*& face : faces)
    {
        face = static_cast<float*>(KAVRI_MALLOC_ALIGNED(kMemDefault, floatsPerFace * sizeof(float), 16));
        std::fill(face, face + floatsPerFace, 0.0f);
    }
    const int colorSpace = m_ColorSpace;
    const int wrap = TextureSettings::kWrapClamp;
    int levelSize = size;
    for (int level = 0; level < CountMipmaps(); ++level)
    {
        if (level > 0)
            levelSize = std::max(levelSize / 2, 1);
        ImageReference views[kCubeFaceCount];
        bool haveView[kCubeFaceCount] = {};
        for (int f = 0; f < kCubeFaceCount; ++f)
        {
            if (!GetWriteImageReference(&views[f], f, level))
            {
                ErrorStringObject("Can't draw into cubemap", GetInstanceID());
                break;
            }
            haveView[f] = true;
            // Texels are packed at levelSize, not at the full size, as FixupCubemapEdges expects.
            float* out = faces[f];
            for (int y = 0; y < levelSize; ++y)
            {
                for (int x = 0; x < levelSize; ++x, out += 4)
                {
                    // Averages are taken in linear light: in colour space 2, borders of 0 and 1
                    // meet at linear 0.5, stored as 0.75.
                    const ColorRGBAf c = ToLinear(
                        GetImagePixel(views[f].GetImageData(), levelSize, levelSize, views[f].GetFormat(), wrap, x, y),
                        colorSpace);
                    out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a;
                }
            }
        }
        // The width is in texels of the current level, so it covers more of a small level: 8 is an
        // eighth of a 64 texel face but half of a 16 texel one.
        FixupCubemapEdges(faces, levelSize, 4, smoothRegionWidthInPixels);
        for (int f = 0; f < kCubeFaceCount; ++f)
        {
            // Only faces that were read at this level are written back.
            if (!haveView[f])
                continue;
            const float* in = faces[f];
            for (int y = 0; y < levelSize; ++y)
            {
                for (int x = 0; x < levelSize; ++x, in += 4)
                    SetImagePixel(views[f], x, y, wrap, FromLinear(ColorRGBAf(in), colorSpace));
            }
        }
    }
    for (float* face : faces)
        KAVRI_FREE(kMemDefault, face);
}

template<class TransferFunction> void Cubemap::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Follows the base class's fields; this order is part of the serialized layout.
    transfer.Transfer(m_SourceTextures, "m_SourceTextures");
    transfer.Align();
}

IMPLEMENT_REGISTER_CLASS(Cubemap)
IMPLEMENT_OBJECT_SERIALIZE(Cubemap)
