// What a procedural texture does with its material: the upload of a generated output (with the
// readable copy a readable material keeps), the rebinding of an instance's properties, the
// clone for a material instance, the pixels scripts read, and its release from the system. Kept
// apart from ProceduralTexture.cpp so that the material and the texture do not include each
// other round.
#include <algorithm>
#include "External/ProceduralKit/ProceduralRuntime.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/GfxDevice/ActiveColorSpace.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/ProceduralMaterials/ProceduralMaterial.h"
#include "Runtime/ProceduralMaterials/ProceduralTexture.h"
#include "Runtime/ProceduralMaterials/SubstanceSystem.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"

// Puts one generator output on the device and records its size, mip count and format, which the
// next call compares to choose between updating and recreating. The pixels are read from result
// during the call; nothing here frees them.
void ProceduralTexture::UploadGeneratedData(ProceduralKit::OutputResult& result)
{
    // A count of 0 is replaced by one worked out from the size and written back into result,
    // because the comparison, the data size and the upload below all read it.
    if (result.mipCount == 0)
        result.mipCount = uint8_t(CalculateMipMapCount3D(result.width, result.height, 1));
    // The device texture is updated in place only if size, mip count and format all equal the last
    // upload. A 512 x 512 result after the 1 x 1 placeholder fails the test, so the old texture is
    // deleted first.
    bool update = result.width == m_UploadedWidth && result.height == m_UploadedHeight &&
                  result.mipCount == m_UploadedMipCount && m_TextureFormat == m_UploadedFormat;
    if (!update)
        DeleteDeviceTextureIfAny();
    int colorSpace = UploadColorSpace();
    int dataSize = CalculateMipMapOffset(result.width, result.height, m_TextureFormat, result.mipCount);
    if (IsGfxDevice())
        UploadTexture2DData(m_TexID, static_cast<const uint8_t*>(result.data), dataSize, result.width, result.height,
                            result.mipCount, m_TextureFormat, update ? 0 : 2, m_UsageMode, colorSpace,
                            GetMasterTextureLimit());
    RegisterTextureID(m_TexID);
    m_UploadFlags |= kDeviceTextureExists;
    m_UploadedWidth = result.width;
    m_UploadedHeight = result.height;
    m_UploadedMipCount = result.mipCount;
    m_UploadedFormat = m_TextureFormat;
    // The readable copy replaces any stored baked data and is kept for the 32-bit formats only,
    // the ones GetPixels32 accepts.
    if (m_ProceduralMaterial != nullptr && m_ProceduralMaterial->IsReadable() &&
        (m_TextureFormat == kTexFormatRGBA32 || m_TextureFormat == kTexFormatARGB32))
    {
        // Level 0 alone is copied, at four bytes per pixel: 512 x 512 takes 1,048,576 bytes. The
        // parameters still record the mip count of the whole upload.
        size_t bytes = size_t(result.width) * size_t(result.height) * 4;
        const auto* data = static_cast<const uint8_t*>(result.data);
        m_BakedData.assign(data, data + bytes);
        m_BakedParameters = {result.width, result.height, result.mipCount, m_TextureFormat};
    }
    // CloneForMaterial sets this flag, so the instance's bindings move to the clone only once it
    // has generated pixels to show.
    if ((m_UploadFlags & kRebindOnGeneratedUpload) != 0)
        RebindMaterialTextures();
    if (IsGfxDevice())
        m_TextureSettings.Apply(m_TexID, 2, result.mipCount != 1, colorSpace);
    m_UploadState = kProceduralGeneratedUploaded;
}

void ProceduralTexture::RebindMaterialTextures()
{
    // The flag is cleared even when there is no material, so the rebinding is tried once per clone
    // and not at later uploads.
    m_UploadFlags &= ~kRebindOnGeneratedUpload;
    if (m_ProceduralMaterial != nullptr)
        m_ProceduralMaterial->ReplaceTextureBindings(m_SourceTextureID, this);
}

void ProceduralTexture::MainThreadCleanup()
{
    // The pointer may not have been set yet, so the material is looked up by instance ID before
    // the system is told to release it.
    if (m_ProceduralMaterial == nullptr)
        m_ProceduralMaterial =
            dynamic_pptr_cast<ProceduralMaterial>(Object::IDToPointer(m_SubstanceMaterial.GetInstanceID()));
    // The caller holds the object creation lock. It is dropped for the call into the system and
    // taken again before the device texture and the base class are cleaned up, so other threads
    // may create objects in between.
    UnlockObjectCreation();
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->ReleaseTextureMaterial(this);
    LockObjectCreation();
    DeleteDeviceTextureIfAny();
    Super::MainThreadCleanup();
}

// Makes this output's texture for a material instance. Both halves of the UID and the channel
// layout are copied, but not the baked pixels. A null material leaves the reference at 0.
ProceduralTexture* ProceduralTexture::CloneForMaterial(ProceduralMaterial* material)
{
    auto* clone = static_cast<ProceduralTexture*>(Object::Produce(ClassID(ProceduralTexture), 0, kMemBaseObject));
    clone->Reset();
    // This runs while the clone's fields still hold their defaults, so m_TextureFormat has to be
    // copied along with the settings below.
    clone->AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
    clone->m_SubstanceMaterial.SetInstanceID(material != nullptr ? material->GetInstanceID() : 0);
    clone->m_ProceduralMaterial = material;
    clone->m_SubstanceTextureUID = m_SubstanceTextureUID;
    clone->m_Type = m_Type;
    clone->m_AlphaSource = m_AlphaSource;
    clone->m_AlphaSourceUID = m_AlphaSourceUID;
    clone->m_AlphaSourceIsGrayscale = m_AlphaSourceIsGrayscale;
    clone->m_AlphaSourceIsInverted = m_AlphaSourceIsInverted;
    clone->m_Mipmaps = m_Mipmaps;
    clone->m_Format = m_Format;
    clone->m_TextureFormat = m_TextureFormat;
    // Remembers which texture the instance's properties still point at; RebindMaterialTextures
    // looks for this ID when it swaps in the clone.
    clone->m_SourceTextureID = m_TexID;
    clone->SetName(GetName());
    clone->m_UploadFlags |= kRebindOnGeneratedUpload;
    clone->SetUsageMode(m_UsageMode);
    clone->SetStoredColorSpace(m_ColorSpace);
    return clone;
}

bool ProceduralTexture::GetPixels32(int, int, int width, int height, ColorRGBA32* out) const
{
    const char* materialName = m_ProceduralMaterial != nullptr ? m_ProceduralMaterial->GetName() : GetName();
    if (m_Format != kProceduralRawAlpha)
    {
        WarningString(Format("Substance %s should be set to RAW in order to use GetPixels32 on its texture outputs.",
                             materialName)
                          .c_str());
        return false;
    }
    // A texture with no material pointer skips this test and depends on the data checks below.
    if (m_ProceduralMaterial != nullptr && !m_ProceduralMaterial->IsReadable())
    {
        WarningString(
            Format("The isReadable property of Substance %s should be set to true in order to use GetPixels32 on its "
                   "texture outputs.",
                   materialName)
                .c_str());
        return false;
    }
    const ProceduralTextureParameters& p = m_BakedParameters;
    // Compressed baked data can also be stored here, so the format of the copy is checked as well
    // as its presence. This refusal logs nothing.
    if (m_BakedData.empty() || (p.textureFormat != kTexFormatRGBA32 && p.textureFormat != kTexFormatARGB32))
        return false;
    // The whole image is written: the copy must hold it and the caller's block must take it.
    size_t pixels = size_t(p.width) * size_t(p.height);
    // A 256 x 256 copy needs 262,144 bytes of data and a block of 65,536 colours. Only the area of
    // the block is compared, and a negative width or height counts as 0.
    if (pixels * 4 > m_BakedData.size() || pixels > size_t(std::max(0, width)) * size_t(std::max(0, height)))
        return false;
    ImageReference source(p.width, p.height, RowBytesForFormat(p.width, p.textureFormat), p.textureFormat,
                          const_cast<uint8_t*>(m_BakedData.data()));
    // Rows are packed at the copy's own width, not the width passed in, and the blit reorders ARGB
    // data to RGBA.
    ImageReference destination(p.width, p.height, p.width * 4, kTexFormatRGBA32, out);
    destination.BlitImage(source);
    return true;
}

// Fills the caller's image from the readable copy: directly when it is RGBA32 of the same size,
// otherwise through a temporary that is then blitted to its size and format.
bool ProceduralTexture::ExtractImage(ImageReference& image, int) const
{
    if (image.GetImageData() == nullptr)
        return false;
    if (image.GetFormat() == kTexFormatRGBA32 && image.GetWidth() == m_BakedParameters.width &&
        image.GetHeight() == m_BakedParameters.height)
    {
        if (GetPixels32(0, 0, image.GetWidth(), image.GetHeight(),
                        reinterpret_cast<ColorRGBA32*>(image.GetImageData())))
            return true;
        ErrorStringObject("Texture data not accessible.", GetInstanceID());
        return false;
    }
    // With no copy the stored size can be 0, so the temporary is at least 1 x 1; GetPixels32 then
    // refuses and the error is logged.
    Image temporary(std::max(1, m_BakedParameters.width), std::max(1, m_BakedParameters.height), kTexFormatRGBA32);
    if (!temporary.HasPixels())
        return false;
    if (!GetPixels32(0, 0, temporary.GetWidth(), temporary.GetHeight(),
                     reinterpret_cast<ColorRGBA32*>(temporary.GetImageData())))
    {
        ErrorStringObject("Texture data not accessible.", GetInstanceID());
        return false;
    }
    image.BlitImage(temporary, 2);
    return true;
}
