// Video textures: the padded picture buffer and its device texture, the upload of each new
// picture as a sub-image, and the process-wide list the frame drives.
#include "Runtime/Textures/Video/BaseVideoTexture.h"

#include <algorithm>
#include <climits>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/TextureFormat.h"

namespace
{
// Sizes a padded picture buffer in main memory, creates a device texture that can hold it, and
// sends the buffer up again when it holds a new picture. InitVideoMemory comes first: it sets the
// sizes and the buffer pointer that CreateGfxTexture, UploadTextureData and ExtractImage work
// from. Constructor and destructor keep a shared list of plain, non-owning pointers, which the
// VideoTextures functions copy before walking it.
std::vector<BaseVideoTexture*>& LiveVideoTextures()
{
    // Built on first use, so the list exists even for a texture constructed during static
    // initialisation.
    static std::vector<BaseVideoTexture*> textures;
    return textures;
}

// Doubles from 1 until the value is covered: 300 gives 512, 256 stays 256, and 0 or a negative
// value gives 1. The stop at 1 << 30 keeps the shift inside a signed int.
int VideoTextureSide(int value)
{
    int result = 1;
    while (result < value && result < (1 << 30))
        result <<= 1;
    return result;
}

// Does nothing when the texture is not in the list, so MainThreadCleanup and the destructor can
// both call it.
void LeaveVideoTextureList(BaseVideoTexture* texture)
{
    std::vector<BaseVideoTexture*>& textures = LiveVideoTextures();
    textures.erase(std::remove(textures.begin(), textures.end(), texture), textures.end());
}
} // namespace

BaseVideoTexture::BaseVideoTexture(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    LiveVideoTextures().push_back(this);
}

BaseVideoTexture::~BaseVideoTexture()
{
    LeaveVideoTextureList(this);
    // A virtual call from a destructor runs this class's version, as the derived part is already
    // gone. Only main memory is released here; the device texture goes in MainThreadCleanup.
    ReleaseVideoMemory();
}

// Adds no fields of its own, so sizes, play state and pixels are not serialized here.
template<class TransferFunction> void BaseVideoTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

// Deletes the device texture while the ID is still held, and leaves the list so that the frame
// stops updating this texture.
void BaseVideoTexture::MainThreadCleanup()
{
    DeleteGfxTexture();
    LeaveVideoTextureList(this);
    Super::MainThreadCleanup();
}

// Example for 320 x 240: without non-power-of-two support the texture is 512 x 256 and the padded
// buffer 321 x 241; with support both are 320 x 240 and there is no padding. A refused size leaves
// the buffer null, which UploadTextureData and ExtractImage check for.
void BaseVideoTexture::InitVideoMemory(int width, int height)
{
    ReleaseVideoMemory();
    m_VideoWidth = width;
    m_VideoHeight = height;
    // Without non-power-of-two textures the picture sits in the corner of a larger texture and
    // the UV scale shows only the picture.
    const bool npot = GetGraphicsCaps().npot != 0 && IsNPOTTextureAllowed(false);
    m_TextureWidth = npot ? width : VideoTextureSide(width);
    m_TextureHeight = npot ? height : VideoTextureSide(height);
    // Must precede the padding step, where width + 1 or height + 1 would overflow.
    if (width == INT_MAX || height == INT_MAX)
    {
        ErrorString("integer overflow in addition");
        return;
    }
    m_PaddedWidth = std::min(width + 1, m_TextureWidth);
    m_PaddedHeight = std::min(height + 1, m_TextureHeight);
    // A texture that is not readable gets no buffer; CreateGfxTexture then sets only its sampling
    // and UV scale.
    if (!m_IsReadable)
    {
        CreateGfxTexture(false);
        return;
    }
    // The buffer starts one padded row early: an odd number of rows converts one row before the
    // picture's first. Sizes past what a 32-bit size can count are refused.
    const int64_t pixels = int64_t(m_PaddedHeight + 1) * int64_t(m_PaddedWidth);
    if (m_PaddedWidth <= 0 || m_PaddedHeight <= 0 || pixels > INT32_MAX / 4)
    {
        ErrorString("integer overflow in multiplication");
        return;
    }
    m_ImageStorage.assign(size_t(pixels), 0xFFu); // alpha 255 (byte 0), black
    // Points into the vector, so the storage must not be resized while this pointer is in use. For
    // 321 x 241 the vector holds 321 * 242 = 77682 pixels and the picture starts at pixel 321.
    m_ImageBuffer = m_ImageStorage.data() + m_PaddedWidth;
    CreateGfxTexture(false);
}

void BaseVideoTexture::ReleaseVideoMemory()
{
    // Swapping with an empty vector gives the memory back, whereas clear() would keep the
    // capacity.
    std::vector<uint32_t>().swap(m_ImageStorage);
    m_ImageBuffer = nullptr;
}

void BaseVideoTexture::DeleteGfxTexture()
{
    // The ID itself is kept, and CreateGfxTexture uploads under the same one.
    if (IsGfxDevice() && GetTextureID() != 0)
        GetGfxDevice().DeleteTexture(GetTextureID());
}

void BaseVideoTexture::CreateGfxTexture(bool upload)
{
    const int colorSpace = GetActiveTextureColorSpace();
    if (m_IsReadable && IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        DeleteGfxTexture();
        const int bytes = m_TextureWidth * m_TextureHeight * 4;
        // The buffer can serve as the first content only when its rows are as long as the
        // texture's. A 321 x 241 buffer in a 512 x 256 texture has to go in as a sub-image over
        // black instead.
        if (m_ImageBuffer != nullptr && m_TextureWidth == m_PaddedWidth && m_TextureHeight == m_PaddedHeight)
        {
            device.UploadTexture2D(GetTextureID(), kTexDim2D, reinterpret_cast<const uint8_t*>(m_ImageBuffer), bytes,
                                   m_TextureWidth, m_TextureHeight, GetBufferTextureFormat(), 1, 3, 0, colorSpace);
        }
        else
        {
            std::vector<uint32_t> black(size_t(m_TextureWidth) * size_t(m_TextureHeight), 0xFFu);
            device.UploadTexture2D(GetTextureID(), kTexDim2D, reinterpret_cast<const uint8_t*>(black.data()), bytes,
                                   m_TextureWidth, m_TextureHeight, GetBufferTextureFormat(), 1, 3, 0, colorSpace);
            if (upload)
                UploadTextureData();
        }
        RegisterTextureID(GetTextureID());
    }
    if (m_IsReadable)
        m_DidUpdateThisFrame = true;
    if (IsGfxDevice())
        GetGfxDevice().SetTextureParams(GetTextureID(), kTexDim2D, TextureSettings::kFilterBilinear,
                                        TextureSettings::kWrapClamp, 1, false, colorSpace);
    // The share of the texture that the picture covers: 320 / 512 = 0.625 and 240 / 256 = 0.9375
    // in the example above, or 1 when the sizes match.
    SetUVScale(float(m_VideoWidth) / float(m_TextureWidth), float(m_VideoHeight) / float(m_TextureHeight));
    NotifyUVScaleChanged();
}

void BaseVideoTexture::UploadTextureData()
{
    if (m_ImageBuffer == nullptr)
    {
        // With no buffer there is nothing to send; a texture that is not readable still reports an
        // update, a readable one does not.
        m_DidUpdateThisFrame = !m_IsReadable;
        return;
    }
    // The padding repeats the picture's last row and column.
    if (m_VideoHeight < m_PaddedHeight && m_PaddedHeight > 1)
        std::copy_n(m_ImageBuffer + size_t(m_VideoHeight - 1) * m_PaddedWidth, m_PaddedWidth,
                    m_ImageBuffer + size_t(m_VideoHeight) * m_PaddedWidth);
    // Runs over the padding row too, which fills the corner: for 320 x 240, pixel (320, 240) takes
    // the value of (319, 239).
    if (m_VideoWidth < m_PaddedWidth && m_PaddedWidth > 1)
        for (int row = 0; row < m_PaddedHeight; ++row)
        {
            uint32_t* line = m_ImageBuffer + size_t(row) * m_PaddedWidth;
            line[m_VideoWidth] = line[m_VideoWidth - 1];
        }
    // Sends only the padded area; texels beyond it keep what CreateGfxTexture put there.
    if (IsGfxDevice())
        GetGfxDevice().UploadTextureSubData2D(GetTextureID(), reinterpret_cast<const uint8_t*>(m_ImageBuffer),
                                              m_PaddedWidth * m_PaddedHeight * 4, 0, 0, 0, m_PaddedWidth,
                                              m_PaddedHeight, GetBufferTextureFormat(), GetActiveTextureColorSpace());
    m_DidUpdateThisFrame = true;
}

bool BaseVideoTexture::ExtractImage(ImageReference& image, int) const
{
    if (m_ImageBuffer == nullptr)
        return false;
    // Wraps the buffer without copying. The row pitch is the padded width, so the padding column
    // is skipped, and the image index is ignored.
    ImageReference picture(m_VideoWidth, m_VideoHeight, m_PaddedWidth * 4, GetBufferTextureFormat(),
                           const_cast<uint32_t*>(m_ImageBuffer));
    image.BlitImage(picture);
    return true;
}

void BaseVideoTexture::UnloadFromGfxDevice(bool) { DeleteGfxTexture(); }

void BaseVideoTexture::UploadToGfxDevice()
{
    // The texture has to exist before the sub-image upload can fill it.
    CreateGfxTexture(false);
    UploadTextureData();
}

IMPLEMENT_REGISTER_CLASS(BaseVideoTexture)
IMPLEMENT_OBJECT_SERIALIZE(BaseVideoTexture)

namespace VideoTextures
{
void UpdateAll()
{
    // A copy: an update may destroy or create video textures.
    const std::vector<BaseVideoTexture*> textures = LiveVideoTextures();
    for (BaseVideoTexture* texture : textures)
    {
        // Cleared before the update, so that an upload made during it can set the flag again for
        // this frame.
        texture->ClearDidUpdateThisFrame();
        if (texture->IsPlaying())
            texture->UpdateVideoTexture();
    }
}

void PauseAll()
{
    const std::vector<BaseVideoTexture*> textures = LiveVideoTextures();
    for (BaseVideoTexture* texture : textures)
        texture->Pause();
}

void StopAll()
{
    const std::vector<BaseVideoTexture*> textures = LiveVideoTextures();
    for (BaseVideoTexture* texture : textures)
    {
        texture->Stop();
        // The device texture is deleted and then built again from the buffer, so a readable
        // texture still shows its last picture after stopping.
        texture->UnloadFromGfxDevice(false);
        texture->UploadToGfxDevice();
    }
}

int Count() { return int(LiveVideoTextures().size()); }
} // namespace VideoTextures
