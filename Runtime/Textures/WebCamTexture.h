#pragma once
// WebCamTexture (class 158): a texture whose pixels come from a video capture device through the
// capture layer (VideoCapture/VideoCaptureManager.h). It chooses a device by name (duplicates
// listed with " 1", " 1 2", ... appended), opens it at a requested size and frame rate, polls
// for frames once per frame while playing, converts them into its video buffer (rows of
// alpha-red-green-blue pixels that start opaque black) and uploads the buffer.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include "Runtime/Textures/Texture.h"

struct WebCamDevice
{
    std::string name;
    int32_t flags = 1;
};

class WebCamTexture : public Texture
{
    REGISTER_CLASS(WebCamTexture, Texture)
    DECLARE_OBJECT_SERIALIZE(WebCamTexture)

public:
    WebCamTexture(MemLabelId label, ObjectCreationMode mode);
    ~WebCamTexture() override;

    // Texture.
    int GetDimension() const override { return kTexDim2D; }
    bool ExtractImage(ImageReference&, int) const override { return false; }
    int GetDataWidth() const override { return m_TextureWidth; }
    int GetDataHeight() const override { return m_VideoHeight; }
    int CountMipmaps() const override { return 1; }
    bool IsNPOTAllowed() const override { return true; }
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}

    void Play();
    void Pause() { m_IsPlaying = false; }
    void Stop();
    bool IsPlaying() const { return m_IsPlaying; }
    // Once per frame while playing: a new frame goes into the video buffer and to the device.
    void Update();
    bool IsCapturing() const { return m_Capturing; }
    bool DidUpdateThisFrame() const { return m_UpdatedThisFrame; }
    void ClearUpdatedThisFrame() { m_UpdatedThisFrame = false; }

    void SetRequestedWidth(int width) { m_RequestedWidth = width; }
    void SetRequestedHeight(int height) { m_RequestedHeight = height; }
    void SetRequestedFPS(float fps) { m_RequestedFPS = fps; }
    void SetDevice(const std::string& name) { m_DeviceName = name; }
    const std::string& GetDevice() const { return m_DeviceName; }
    std::optional<int> GetDeviceIndex() const { return m_DeviceIndex; }

    // The device list with unique names; the count is asked of the capture layer again when it
    // is 0 or `recount` is set.
    static void GetDeviceNames(std::vector<WebCamDevice>& devices, bool recount);
    // The slot of the device of that name (empty: the first), or -1 with a message.
    static int FindDeviceIndex(const std::string& name);
    void StartCapture();

    // The video buffer: rows of padded-width 32-bit pixels, alpha-red-green-blue in memory.
    const uint32_t* GetVideoBuffer() const { return m_VideoBuffer; }
    int GetPaddedWidth() const { return m_PaddedWidth; }
    int GetVideoWidth() const { return m_VideoWidth; }
    int GetVideoHeight() const { return m_VideoHeight; }

private:
    void AllocateVideoBuffer(int width, int height);
    void FreeVideoBuffer();
    void UploadVideoBuffer();

    int m_RequestedWidth = 0;
    int m_RequestedHeight = 0;
    float m_RequestedFPS = 0;
    std::string m_DeviceName;
    bool m_Capturing = false;
    std::optional<int> m_DeviceIndex;
    bool m_IsPlaying = false;
    bool m_UpdatedThisFrame = false;

    std::vector<uint32_t> m_VideoStorage; // one spare row before the buffer
    uint32_t* m_VideoBuffer = nullptr;
    int m_VideoWidth = 0, m_VideoHeight = 0;
    int m_TextureWidth = 0, m_TextureHeight = 0;
    int m_PaddedWidth = 0, m_PaddedHeight = 0;

    static int s_DeviceCount;
};
