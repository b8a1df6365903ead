/*
 * Loads and stores a procedural texture and puts its baked pixels, or a one-pixel placeholder, on
 * the graphics device. After loading, AwakeFromLoad picks between the two from the baked data and
 * the upload state. Both upload paths first delete the device texture already there, then set the
 * flag and state that later calls test. Baked bytes are kept only until they are uploaded. The
 * link back to the owning material is a plain pointer, which the material clears during its own
 * cleanup.
 */
#include "Runtime/ProceduralMaterials/ProceduralTexture.h"
#include "Runtime/SerializationTransfer/Transfer/TransferInstantiation.h"

#include <algorithm>
#include <cstring>
#include "External/ProceduralKit/ProceduralRuntime.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/GfxDevice/ActiveColorSpace.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"

namespace
{
// Stands in m_UploadedFormat after ResetUploadState, when no uploaded format is recorded.
constexpr int kNoTextureFormat = 60;

// The 64-bit fields are one 8-byte integer in the stored data.
template<class TransferFunction> void TransferUID(TransferFunction& transfer, uint64_t& uid, const char* name)
{
    transfer.Transfer(uid, name);
}
} // namespace

template<class TransferFunction> void ProceduralTextureParameters::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(width, "width");
    transfer.Transfer(height, "height");
    transfer.Transfer(mipLevels, "mipLevels");
    transfer.Transfer(textureFormat, "textureFormat");
}
INSTANTIATE_TEMPLATE_TRANSFER(ProceduralTextureParameters)

int SubstanceFormatToTextureFormat(int format)
{
    switch (format)
    {
        case kProceduralCompressedAlpha: return kTexFormatDXT5;
        case kProceduralCompressed: return kTexFormatDXT1;
        default: return kTexFormatRGBA32;
    }
}

ProceduralTexture::ProceduralTexture(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_SourceTextureID(0)
{
}

// The strings and the order of the calls define the stored layout; several strings differ from
// their members, such as "m_LightmapFormat" for m_UsageMode, and changing one breaks the reading
// of existing data.
template<class TransferFunction> void ProceduralTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_SubstanceMaterial, "m_SubstanceMaterial");
    TransferUID(transfer, m_SubstanceTextureUID, "m_SubstanceTextureUID");
    transfer.Transfer(m_Type, "Type");
    transfer.Transfer(m_AlphaSource, "AlphaSource");
    TransferUID(transfer, m_AlphaSourceUID, "m_AlphaSourceUID");
    transfer.Transfer(m_AlphaSourceIsGrayscale, "AlphaSourceIsGrayscale");
    // Pads the stream to its alignment boundary; without it the fields that follow would be read
    // from shifted positions.
    transfer.Align();
    transfer.Transfer(m_AlphaSourceIsInverted, "m_AlphaSourceIsInverted");
    transfer.Align();
    transfer.Transfer(m_Mipmaps, "m_Mipmaps");
    transfer.Transfer(m_Format, "Format");
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_BakedData, "m_BakedData");
    transfer.Transfer(m_BakedParameters, "m_BakedParameters");
    transfer.Transfer(m_UsageMode, "m_LightmapFormat");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
    // An unknown format (stored, or set by a script) is compressed with alpha.
    if (m_Format < kProceduralCompressedAlpha || m_Format > kProceduralRaw)
        m_Format = kProceduralCompressedAlpha;
}

void ProceduralTexture::ComputeTextureFormat()
{
    m_TextureFormat = SubstanceFormatToTextureFormat(m_Format);
    // DXT5 carries a full alpha channel, which DXT1 lacks. A kProceduralCompressed texture with
    // usage mode 3 thus ends as DXT5, while with usage mode 0 it stays DXT1.
    if (m_TextureFormat == kTexFormatDXT1 && (m_UsageMode == 3 || m_UsageMode == 4))
        m_TextureFormat = kTexFormatDXT5;
}

void ProceduralTexture::AwakeFromLoadThreaded()
{
    Super::AwakeFromLoadThreaded();
    ComputeTextureFormat();
}

void ProceduralTexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The result is unused: the dereference is made for its effect of resolving the reference, and
    // is left out after a threaded load.
    if ((mode & kDidLoadThreaded) == 0)
        m_SubstanceMaterial.operator->();
    // Baked data wins over the placeholder. A state of 2 or more is left alone, so waking again
    // does not replace what was uploaded.
    if (m_BakedParameters.width != 0 && !m_BakedData.empty())
    {
        if (m_UploadState < 2)
            UploadBakedData();
    }
    else if (m_UploadState == kProceduralNothingUploaded)
        UploadPlaceholder();
    // Computed here too, because the threaded step need not have run on this path.
    ComputeTextureFormat();
}

void ProceduralTexture::SetSubstanceMaterial(ProceduralMaterial* material)
{
    // The first material to claim the texture keeps it; later claims are ignored until
    // ForgetSubstanceMaterial clears the pointer.
    if (m_ProceduralMaterial == nullptr)
        m_ProceduralMaterial = material;
}

void ProceduralTexture::ForgetSubstanceMaterial(ProceduralMaterial* material)
{
    // Only the recorded owner clears the link, so the cleanup of another material that lists this
    // texture leaves it intact.
    if (m_ProceduralMaterial == material)
        m_ProceduralMaterial = nullptr;
}

// Stores only; the device sees the data at the next AwakeFromLoad or UploadToGfxDevice that
// accepts it.
void ProceduralTexture::SetBakedData(std::vector<uint8_t> data, const ProceduralTextureParameters& parameters)
{
    m_BakedData = std::move(data);
    m_BakedParameters = parameters;
}

int ProceduralTexture::UploadColorSpace() const { return GetActiveColorSpace() == 1 ? m_ColorSpace : 0; }

void ProceduralTexture::DeleteDeviceTextureIfAny()
{
    // The flag makes a repeated call do nothing, so the upload and unload paths can call this
    // without checking first.
    if ((m_UploadFlags & kDeviceTextureExists) == 0)
        return;
    DeleteDeviceTexture(m_TexID);
    m_UploadFlags &= ~kDeviceTextureExists;
    m_UploadState = kProceduralNothingUploaded;
}

// Without a device nothing reaches it, but the states move as they would: the frame and the
// scripts see the same texture either way.
void ProceduralTexture::UploadPlaceholder()
{
    DeleteDeviceTextureIfAny();
    static const uint8_t kRed[4] = {0xFF, 0x00, 0x00, 0xFF};
    if (IsGfxDevice())
        UploadTexture2DData(m_TexID, kRed, 4, 1, 1, 1, kTexFormatARGB32, 1, m_UsageMode, 0, 0);
    RegisterTextureID(m_TexID);
    m_UploadFlags |= kDeviceTextureExists;
    m_UploadState = kProceduralPlaceholderUploaded;
    if (IsGfxDevice())
        m_TextureSettings.Apply(m_TexID, 2, false, 0);
}

void ProceduralTexture::UploadBakedData()
{
    DeleteDeviceTextureIfAny();
    int colorSpace = UploadColorSpace();
    const ProceduralTextureParameters& p = m_BakedParameters;
    // The stored sizes are trusted only as far as they describe the stored bytes.
    int64_t needed = p.width > 0 && p.height > 0 && p.mipLevels > 0 && IsValidTextureFormat(p.textureFormat)
                         ? CalculateMipMapOffset(p.width, p.height, p.textureFormat, p.mipLevels)
                         : -1;
    // Sizes and format are tested first, so the offset is computed from valid values only. For 4x4
    // RGBA32 with 3 levels it is 64 + 16 + 4 = 84 bytes: 80 stored bytes are refused, 100 are
    // accepted.
    if (needed <= 0 || needed > int64_t(m_BakedData.size()))
    {
        ErrorStringObject("Procedural texture's baked data is smaller than its stored size; it is not uploaded",
                          GetInstanceID());
        // Dropping the refused bytes keeps later calls from trying and reporting them again.
        m_BakedData.clear();
        UploadPlaceholder();
        return;
    }
    if (IsGfxDevice())
        UploadTexture2DData(m_TexID, m_BakedData.data(), int(m_BakedData.size()), p.width, p.height, p.mipLevels,
                            p.textureFormat, 2, m_UsageMode, colorSpace, GetMasterTextureLimit());
    RegisterTextureID(m_TexID);
    m_UploadFlags |= kDeviceTextureExists;
    m_UploadState = kProceduralBakedUploaded;
    if (IsGfxDevice())
        m_TextureSettings.Apply(m_TexID, 2, p.mipLevels != 1, colorSpace);
    m_UploadedWidth = p.width;
    m_UploadedHeight = p.height;
    m_UploadedMipCount = p.mipLevels;
    m_UploadedFormat = p.textureFormat;
    // The upload was given a pointer into this buffer, so it must have finished with the bytes by
    // now. Emptying the vector also tells later calls that nothing is waiting.
    m_BakedData.clear();
    m_BakedData.shrink_to_fit();
}

// Clears only the recorded size and format; m_UploadState changes when the device texture is
// deleted, which is why a reload calls UnloadFromGfxDevice as well.
void ProceduralTexture::ResetUploadState()
{
    m_UploadedWidth = m_UploadedHeight = m_UploadedMipCount = 0;
    m_UploadedFormat = kNoTextureFormat;
}

void ProceduralTexture::UploadToGfxDevice()
{
    // Needs both a stored width and waiting bytes; otherwise the current device texture stays as
    // it is.
    if (m_BakedParameters.width == 0)
        return;
    if (!m_BakedData.empty())
        UploadBakedData();
}

// The argument is ignored, and the recorded size and format stay until ResetUploadState.
void ProceduralTexture::UnloadFromGfxDevice(bool) { DeleteDeviceTextureIfAny(); }

IMPLEMENT_REGISTER_CLASS(ProceduralTexture)
IMPLEMENT_OBJECT_SERIALIZE(ProceduralTexture)
