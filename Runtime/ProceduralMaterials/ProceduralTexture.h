#pragma once
// ProceduralTexture (class 186): the 2D texture that receives one output of a procedural
// material. Its pixels come from one of three uploads: a 1 x 1 placeholder while nothing else
// exists, the baked data stored with it, or an output the generator made (handed over by the
// procedural-texture system's update on the main thread). It also carries what linking needs
// to find its output (the authored UID in the high 32 bits of m_SubstanceTextureUID, the linked
// one in the low bits) and to lay out the output's channels, and keeps a level-0 copy of
// generated RAW pixels for GetPixels32 when its material is readable.
//
// m_UploadState: 0 nothing uploaded, 1 placeholder, 3 baked data, 4 generated output; every
// deletion of the device texture sets it back to 0.
#include <cstdint>
#include <vector>
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/Textures/Texture.h"

struct ColorRGBA32;
namespace Kavri
{
class ProceduralMaterial;
}
using Kavri::ProceduralMaterial;
namespace ProceduralKit
{
struct OutputResult;
}

// The stored baked image: its size, mip count and texture format; width 0 means none.
struct ProceduralTextureParameters
{
    int width = 0;
    int height = 0;
    int mipLevels = 0;
    int textureFormat = 0;

    static const char* GetTypeString() { return "TextureParameters"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

enum ProceduralTextureUploadState : int
{
    kProceduralNothingUploaded = 0,
    kProceduralPlaceholderUploaded = 1,
    kProceduralBakedUploaded = 3,
    kProceduralGeneratedUploaded = 4,
};

// Format of an output: compressed or RAW, with or without alpha.
enum ProceduralOutputFormat : int
{
    kProceduralCompressedAlpha = 0,
    kProceduralRawAlpha = 1,
    kProceduralCompressed = 2,
    kProceduralRaw = 3,
};

// 0 -> DXT5, 1 and 3 -> RGBA32, 2 -> DXT1.
int SubstanceFormatToTextureFormat(int format);

class ProceduralTexture : public Texture
{
    REGISTER_CLASS(ProceduralTexture, Texture)
    DECLARE_OBJECT_SERIALIZE(ProceduralTexture)

public:
    ProceduralTexture(MemLabelId label, ObjectCreationMode mode);

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeFromLoadThreaded() override;
    int GetDimension() const override { return 2; }
    bool ExtractImage(ImageReference& image, int imageIndex = 0) const override;
    int GetDataWidth() const override { return m_UploadedWidth; }
    int GetDataHeight() const override { return m_UploadedHeight; }
    bool HasMipMap() const override { return m_UploadedMipCount != 1; }
    int CountMipmaps() const override { return m_UploadedMipCount; }
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;

    void SetSubstanceMaterial(ProceduralMaterial* material);
    // Called by a material going away: its textures keep no pointer to it.
    void ForgetSubstanceMaterial(ProceduralMaterial* material);
    ProceduralMaterial* GetSubstanceMaterial() const { return m_ProceduralMaterial; }
    int32_t GetSubstanceMaterialReference() const { return m_SubstanceMaterial.GetInstanceID(); }
    void SetSubstanceMaterialReference(int32_t instanceID) { m_SubstanceMaterial.SetInstanceID(instanceID); }
    uint32_t GetAuthoredUID() const { return uint32_t(m_SubstanceTextureUID >> 32); }
    uint32_t GetOutputUID() const { return uint32_t(m_SubstanceTextureUID); }
    void SetOutputUID(uint32_t uid) { m_SubstanceTextureUID = (m_SubstanceTextureUID & ~uint64_t(0xFFFFFFFF)) | uid; }
    void SetSubstanceTextureUID(uint64_t uid) { m_SubstanceTextureUID = uid; }
    uint64_t& AlphaSourceUID() { return m_AlphaSourceUID; }
    uint32_t GetSourceOutputUID() const { return m_SourceOutputUID; }
    void SetSourceOutputUID(uint32_t uid) { m_SourceOutputUID = uid; }
    int GetOutputType() const { return m_Type; }
    void SetOutputType(int type) { m_Type = type; }
    int GetAlphaSource() const { return m_AlphaSource; }
    bool IsAlphaSourceGrayscale() const { return m_AlphaSourceIsGrayscale; }
    bool IsAlphaSourceInverted() const { return m_AlphaSourceIsInverted; }
    int GetMipmapsRequested() const { return m_Mipmaps; }
    int GetFormat() const { return m_Format; }
    void SetFormat(int format) { m_Format = format; }
    int GetTextureFormat() const { return m_TextureFormat; }
    int GetUploadState() const { return m_UploadState; }
    int GetUploadedFormat() const { return m_UploadedFormat; }
    bool HasBakedData() const { return m_BakedParameters.width != 0 && !m_BakedData.empty(); }
    void SetBakedData(std::vector<uint8_t> data, const ProceduralTextureParameters& parameters);

    void UploadGeneratedData(ProceduralKit::OutputResult& result);
    void ResetUploadState();
    ProceduralTexture* CloneForMaterial(ProceduralMaterial* material);
    // Writes the whole readable level-0 copy into `out`, a block of width x height colours that
    // must hold it (the position is not used). Logs why it refuses a texture that is not RAW or whose
    // material is not readable.
    bool GetPixels32(int x, int y, int width, int height, ColorRGBA32* out) const;

private:
    void ComputeTextureFormat();
    void UploadPlaceholder();
    void UploadBakedData();
    void DeleteDeviceTextureIfAny();
    void RebindMaterialTextures();
    int UploadColorSpace() const;

    static constexpr uint32_t kDeviceTextureExists = 0x2;     // a device texture exists for m_TexID
    static constexpr uint32_t kRebindOnGeneratedUpload = 0x4; // rebind the material at the next generated upload

    PPtr<ProceduralMaterial> m_SubstanceMaterial;
    uint64_t m_SubstanceTextureUID = 0;
    int m_Type = 0;
    int m_AlphaSource = 0;
    uint64_t m_AlphaSourceUID = 0;
    bool m_AlphaSourceIsGrayscale = true;
    bool m_AlphaSourceIsInverted = false;
    int m_Mipmaps = 0;
    int m_Format = 0;
    std::vector<uint8_t> m_BakedData;
    ProceduralTextureParameters m_BakedParameters;

    ProceduralMaterial* m_ProceduralMaterial = nullptr;
    uint32_t m_SourceOutputUID = 0;
    uint32_t m_UploadFlags = 0;
    int32_t m_UploadState = kProceduralNothingUploaded;
    int m_TextureFormat = 0;
    int32_t m_UploadedWidth = 0;
    int32_t m_UploadedHeight = 0;
    int32_t m_UploadedMipCount = 0;
    int32_t m_UploadedFormat = 60;
    TextureID m_SourceTextureID;
};
