#pragma once
// BaseVideoTexture (class 237, abstract): a texture whose picture changes while it plays (movie
// textures, web camera textures). It keeps a CPU picture of 32-bit alpha-red-green-blue pixels
// one column and one row larger than the picture (the padding repeats the edge so bilinear
// filtering does not bleed), converts decoded 4:2:0 YUV pictures into it and re-uploads it as a
// sub-image. Every live video texture is in one process-wide list, through which the frame
// updates, pauses and stops them all (VideoTextureList.h).
#include <cstdint>
#include <vector>
#include "Runtime/Textures/Texture.h"

// One decoded picture in 4:2:0 YUV (one U and one V sample for each 2 x 2 pixels).
struct YUVPicture
{
    const uint8_t* y = nullptr;
    const uint8_t* u = nullptr;
    const uint8_t* v = nullptr;
    int width = 0, height = 0;
    int yStride = 0, uvStride = 0;
    int offsetX = 0, offsetY = 0;
    int chromaStep = 1;
};

class BaseVideoTexture : public Texture
{
    REGISTER_ABSTRACT_CLASS(BaseVideoTexture, Texture)
    DECLARE_OBJECT_SERIALIZE(BaseVideoTexture)

public:
    BaseVideoTexture(MemLabelId label, ObjectCreationMode mode);
    ~BaseVideoTexture() override;

    // --- Texture ---
    int GetDimension() const override { return kTexDim2D; }
    bool ExtractImage(ImageReference& image, int imageIndex = 0) const override;
    int GetDataWidth() const override { return m_VideoWidth; }
    int GetDataHeight() const override { return m_VideoHeight; }
    int GetGLWidth() const override { return m_TextureWidth; }
    int GetGLHeight() const override { return m_TextureHeight; }
    bool HasMipMap() const override { return false; }
    int CountMipmaps() const override { return 1; }
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;
    void MainThreadCleanup() override;

    // --- Video texture operations ---
    // Sizes the picture, the device texture and the padded buffer, allocates the buffer (opaque
    // black) when readable and creates the device texture.
    virtual void InitVideoMemory(int width, int height);
    virtual void ReleaseVideoMemory();
    virtual uint32_t* GetImageBuffer() const { return m_ImageBuffer; }
    virtual void UpdateVideoTexture() = 0;
    virtual void Play() { m_IsPlaying = true; }
    virtual void Pause() { m_IsPlaying = false; }
    virtual void Stop() { m_IsPlaying = false; }
    virtual bool IsPlaying() const { return m_IsPlaying; }
    virtual int GetBufferTextureFormat() const { return kTexFormatARGB32; }

    // Creates the device texture (from the buffer when it covers the whole texture, else from
    // opaque black, uploading the buffer into it when `upload`), its sampling and UV scale.
    void CreateGfxTexture(bool upload);
    // Fills the padding from the picture's last row and column and uploads the buffer.
    void UploadTextureData();
    // Writes a 4:2:0 picture into the buffer, bottom row first.
    void ConvertYUVToBuffer(const YUVPicture& picture);

    bool DidUpdateThisFrame() const { return m_DidUpdateThisFrame; }
    void ClearDidUpdateThisFrame() { m_DidUpdateThisFrame = false; }
    bool IsReadable() const { return m_IsReadable; }
    void SetReadable(bool readable) { m_IsReadable = readable; }
    int GetVideoWidth() const { return m_VideoWidth; }
    int GetVideoHeight() const { return m_VideoHeight; }
    int GetTextureWidth() const { return m_TextureWidth; }
    int GetTextureHeight() const { return m_TextureHeight; }
    int GetPaddedWidth() const { return m_PaddedWidth; }
    int GetPaddedHeight() const { return m_PaddedHeight; }

protected:
    void DeleteGfxTexture();

    uint32_t* m_ImageBuffer = nullptr;
    int m_VideoWidth = 16, m_VideoHeight = 16;
    int m_TextureWidth = 16, m_TextureHeight = 16;
    int m_PaddedWidth = 0, m_PaddedHeight = 0;
    bool m_IsPlaying = false;
    bool m_DidUpdateThisFrame = false;
    bool m_IsReadable = true;

private:
    std::vector<uint32_t> m_ImageStorage; // one padded row before m_ImageBuffer
};

// The live video textures, oldest first, and what the frame does to all of them.
namespace VideoTextures
{
// Per frame: each texture's did-update flag is cleared and playing ones update.
void UpdateAll();
// When a new scene loads.
void PauseAll();
// On the quit path: stopped, then unloaded from and uploaded to the device.
void StopAll();
int Count();
} // namespace VideoTextures
