#pragma once
// Texture2D (class 28): the texture with its pixels in memory, in a reference-counted,
// copy-on-write SharedTextureData (one or more images, each a whole mip chain). It uploads them to
// the device (scaled and padded when the device cannot take the size, skipping the top levels of
// the master texture limit and those above the device's maximum size) and drops its memory copy
// after the upload unless it is readable. The base of Cubemap.
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/ObjectModel/ForwardPPtrTypeNames.h"
#include "Runtime/Textures/Texture.h"

class Image;

// Initialisation flags of Texture2D::InitTexture.
enum
{
    kTextureInitMipMap = 1 << 0,
    kTextureInitDeviceUploadFlag = 1 << 3, // passed on to the device as upload flag 4
    kTextureInitNoFill = 1 << 4,           // new data is not filled with 0xCD
    kTextureInitKeepDeviceTextures = 1 << 5
};

// Views and extraction on a texture's pixel data.
// The view of level mipLevel of image imageIndex; false without bytes or for a compressed format.
bool GetSharedTextureImageReference(const SharedTextureData& data, ImageReference& image, int imageIndex, int mipLevel);
// Fills destination from the level whose size suits it best (bilinear to its size with scale,
// else copied into its top-left corner with the border padded).
bool ExtractSharedTextureImage(const SharedTextureData& data, ImageReference& destination, bool scale, int imageIndex);
// Copies the blocks of the best-suited level into a destination of width x height texels.
void ExtractSharedTextureCompressedImage(const SharedTextureData& data, uint8_t* destination, int width, int height,
                                         int imageIndex);
// Fills level mipLevel of image imageIndex of destination from data.
void ExtractSharedTextureMipLevel(const SharedTextureData& data, SharedTextureData& destination, int imageIndex,
                                  int mipLevel, bool blockCopy, bool scale);
// The level of a source whose size suits a destination best, clamped to the source's last level.
int CalculateClosestMipLevel(int sourceWidth, int sourceHeight, int destinationWidth, int destinationHeight,
                             int sourceMipCount);

class Texture2D : public Texture
{
    REGISTER_CLASS(Texture2D, Texture)
    DECLARE_OBJECT_SERIALIZE(Texture2D)

public:
    Texture2D(MemLabelId label, ObjectCreationMode mode);
    ~Texture2D() override;

    // --- Texture ---
    int GetDimension() const override { return m_TextureDimension; }
    bool ExtractImage(ImageReference& image, int imageIndex = 0) const override;
    TextureID GetUnscaledTextureID() const override;
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool IsNPOTAllowed() const override;
    int GetGLWidth() const override { return m_GLWidth; }
    int GetGLHeight() const override { return m_GLHeight; }
    int CountMipmaps() const override;
    void ApplySettings() override;
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;

    void MainThreadCleanup() override;
    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // --- Virtual operations added after Texture's, in this order ---
    virtual void UploadTexture(bool reupload);
    virtual bool InitTexture(int width, int height, int format, int flags = kTextureInitMipMap, int imageCount = 1,
                             intptr_t nativeTexture = 0);
    virtual void UpdateImageData();
    virtual void UpdateImageDataDontTouchMipmap();
    virtual void RebuildMipMap();

    int GetImageCount() const;
    int GetTextureFormat() const;
    int CountDataMipmaps() const;
    bool IsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    bool IsUnreloadable() const { return m_IsUnreloadable; }
    void SetIsUnreloadable(bool unreloadable) { m_IsUnreloadable = unreloadable; }
    bool GetReadAllowed() const { return m_ReadAllowed; }
    bool IsUploaded() const { return m_TextureUploaded; }
    bool IsPowerOfTwo() const { return m_IsPowerOfTwo; }

    // One more reference on the pixel data (null without data); the caller releases it.
    SharedTextureData* AcquireSharedTextureData();
    const SharedTextureData* GetSharedTextureData() const { return m_TexData; }
    // Makes this texture the sole owner of its data before a write.
    void UnshareTextureData();
    bool GetWriteImageReference(ImageReference* image, int imageIndex, int mipLevel);
    // Every level of every image, writable (unshared first); null without data.
    uint8_t* GetWriteTextureData();
    bool GetImageReferenceInternal(ImageReference* image, int imageIndex, int mipLevel) const;
    bool ExtractImageInternal(ImageReference& image, bool scale, int imageIndex) const;
    bool ExtractCompressedImageInternal(uint8_t* destination, int width, int height, int imageIndex) const;

    void Apply(bool updateMipmaps, bool makeNoLongerReadable);

    // --- Pixel access (no upload: follow with Apply) ---
    bool CheckHasPixelData() const;
    ColorRGBAf GetPixel(int image, int x, int y) const;
    ColorRGBAf GetPixelBilinear(int image, float u, float v) const;
    void SetPixel(int image, int x, int y, const ColorRGBAf& colour);
    bool GetPixels(int x, int y, int width, int height, int mip, ColorRGBAf* colours, int image = 0) const;
    bool GetPixels(int x, int y, int width, int height, int mip, ColorRGBA32* colours, int image = 0) const;
    void SetPixels(int x, int y, int width, int height, int arraySize, const ColorRGBAf* colours, int mip = 0,
                   int image = 0);
    bool GetPixels32(int mip, ColorRGBA32* colours, int arraySize) const;
    void SetPixels32(int mip, const ColorRGBA32* colours, int arraySize);
    void SetPixels32(int x, int y, int width, int height, const ColorRGBA32* colours, int mip);
    bool ResizeWithFormat(int width, int height, int format, int flags);
    // Copies a rectangle of the current render target (the active render texture, else the back
    // buffer, measured from the window's origin) into image `image` at (destX, destY), flipped
    // vertically when asked; rebuilds the mip chain when asked and present. No upload.
    void ReadPixels(int image, int left, int bottom, int width, int height, int destX, int destY, bool flipped,
                    bool computeMipmaps);
    // Compresses the pixels to DXT5 (formats with alpha) or DXT1 and uploads them.
    void Compress(bool highQuality);
    // The top level of image 0 as a PNG or JPEG file appended to bytes.
    bool EncodeToPNG(dynamic_array<uint8_t>& bytes);
    bool EncodeToJPG(dynamic_array<uint8_t>& bytes, int quality);

protected:
    // Releases the data and deletes both device textures.
    void DestroyTexture();
    void UpdatePOTStatus();
    void DeleteDeviceTextures();
    bool CheckImageIndex(int image, const char* operation) const;

    int m_TextureDimension = 0;
    int m_Width = 0;
    int m_Height = 0;
    int m_GLWidth = 0;
    int m_GLHeight = 0;
    int m_InitFlags = 0;
    bool m_IsPowerOfTwo = true;
    bool m_TextureUploaded = false;
    bool m_UnscaledTextureUploaded = false;
    bool m_IsReadable = true;
    bool m_ReadAllowed = true;
    bool m_IsUnreloadable = false;
    TextureID m_UnscaledTexID;

    friend class Cubemap;
};

// Loads a PNG or JPEG file into the texture and uploads it (compressMode 0 none, 1 DXT, 2 DXT
// with dithering; none without device support for DXT). A file that cannot be decoded leaves the
// 8 x 8 error picture and still answers true; false only when even that cannot be stored. With
// makeNoLongerReadable the memory copy goes after the upload.
bool LoadImageIntoTexture(Texture2D& texture, const uint8_t* data, size_t length, int compressMode,
                          bool makeNoLongerReadable);

// The device upload of a 2D texture's chain, skipping the top levels of the master texture limit
// (never below 8 texels) and those above the device's maximum size; a chain whose last level is
// still too large uploads one grey pixel instead.
void UploadTexture2DData(TextureID texture, const uint8_t* data, int dataSize, int width, int height, int mipCount,
                         int format, uint32_t uploadFlags, int usageMode, int colorSpace, int masterTextureLimit);
