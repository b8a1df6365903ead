#pragma once
// Cubemap (class 89): a Texture2D whose data holds six square power-of-two faces (+X, -X, +Y, -Y,
// +Z, -Z), each with its own mip chain, uploaded in one device call and always clamped at the
// edges. SmoothEdges blends the texels along the seams between faces so that filtering across
// an edge shows no step.
#include <vector>
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/Textures/Texture2D.h"

class Cubemap : public Texture2D
{
    REGISTER_CLASS(Cubemap, Texture2D)
    DECLARE_OBJECT_SERIALIZE(Cubemap)

public:
    Cubemap(MemLabelId label, ObjectCreationMode mode);

    int GetDimension() const override { return kTexDimCube; }
    void UploadTexture(bool reupload) override;
    // The imageCount argument is replaced by 6.
    bool InitTexture(int width, int height, int format, int flags = kTextureInitMipMap, int imageCount = 6,
                     intptr_t nativeTexture = 0) override;
    void RebuildMipMap() override;

    // Blends the seams over smoothRegionWidthInPixels texels inwards; the caller uploads (Apply).
    void SmoothEdges(int smoothRegionWidthInPixels);

    const std::vector<PPtr<Texture2D>>& GetSourceTextures() const { return m_SourceTextures; }

private:
    std::vector<PPtr<Texture2D>> m_SourceTextures;
};

// The seam fix-up of six float faces of size x size texels with `channels` floats each (texel
// (x, y) at (y * size + x) * channels): the cube's corners become the average of their three
// texels, the texels of each shared edge the average of their pair, and with width W the texels up
// to min(size / 2, W) - 1 steps inwards move by the same difference, fading smoothly.
void FixupCubemapEdges(float* const faces[6], int size, int channels, int width);
