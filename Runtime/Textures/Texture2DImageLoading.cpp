// PNG and JPEG files into 2D textures: the codecs decode into the texture's own storage through
// its decode target, then the texture is uploaded.
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Textures/Codecs/ImageCodecs.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"

namespace
{
// The texture's image 0 as the storage a decoder fills.
class Texture2DDecodeTarget : public ImageDecodeTarget
{
public:
    explicit Texture2DDecodeTarget(Texture2D& texture) : m_Texture(texture) {}

    int GetDataFormat() const override { return m_Texture.GetTextureFormat(); }
    int GetDataWidth() const override { return m_Texture.GetDataWidth(); }
    int GetDataHeight() const override { return m_Texture.GetDataHeight(); }
    bool HasMipMaps() const override { return m_Texture.HasMipMap(); }
    bool InitStorage(int width, int height, int format, int flags) override
    {
        return m_Texture.InitTexture(width, height, format, flags, 1, 0);
    }
    bool GetWriteImage(ImageReference& image) override { return m_Texture.GetWriteImageReference(&image, 0, 0); }
    uint8_t* GetWriteData() override { return m_Texture.GetWriteTextureData(); }

private:
    // Held by reference, so the target must not outlive the texture; the one built in
    // LoadImageIntoTexture is a local.
    Texture2D& m_Texture;
};
} // namespace

// Returns false when decoding fails, before the readable flags change or an upload starts.
bool LoadImageIntoTexture(Texture2D& texture, const uint8_t* data, size_t length, int compressMode,
                          bool makeNoLongerReadable)
{
    // A device without DXT support could not take compressed blocks, so the caller's compressMode
    // is overridden.
    if (!GetGraphicsCaps().hasDXTCompression)
        compressMode = kImageCompressNone;
    // The decoder may write straight into the current bytes, so they must be this texture's own
    // before the target hands them out.
    texture.UnshareTextureData();
    Texture2DDecodeTarget target(texture);
    if (!LoadImageIntoTarget(target, data, length, compressMode))
        return false;
    if (makeNoLongerReadable)
    {
        texture.SetIsReadable(false);
        texture.SetIsUnreloadable(true);
    }
    // Read only after the decode, because InitStorage may have given the texture another format.
    const int format = texture.GetTextureFormat();
    // Relies on the DXT values being adjacent. Compressed levels are uploaded as the decoder left
    // them.
    if (format >= kTexFormatDXT1 && format <= kTexFormatDXT5)
        texture.UpdateImageDataDontTouchMipmap();
    else
        texture.UpdateImageData();
    return true;
}
