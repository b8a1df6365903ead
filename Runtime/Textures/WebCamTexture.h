#pragma once
// WebCamTexture (class 158): a texture whose pixels come from a video capture device through the
// capture layer (VideoCapture/VideoCaptureManager.h). It chooses a device by name (duplicates
// listed with " 1", " 1 2", ... appended), opens it at a requested size and frame rate, polls
// for frames once per frame while playing (the frame's video texture update), converts them
// into the video texture's buffer and uploads it. The class registry lists Texture as its base;
// in code it is a video texture, so it is in the video texture list like movie textures.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include "Runtime/Textures/Video/BaseVideoTexture.h"

struct WebCamDevice
{
    std::string name;
    int32_t flags = 1;
};

class WebCamTexture : public BaseVideoTexture
{
    REGISTER_CLASS(WebCamTexture, BaseVideoTexture)
    DECLARE_OBJECT_SERIALIZE(WebCamTexture)

public:
    WebCamTexture(MemLabelId label, ObjectCreationMode mode);
    ~WebCamTexture() override;

    bool IsNPOTAllowed() const override { return true; }

    void Play() override;
    void Stop() override;
    // Once per frame while playing: a new frame goes into the video buffer and to the device.
    void UpdateVideoTexture() override;
    void Update() { UpdateVideoTexture(); }
    bool IsCapturing() const { return m_Capturing; }
    void ClearUpdatedThisFrame() { ClearDidUpdateThisFrame(); }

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
    const uint32_t* GetVideoBuffer() const { return m_ImageBuffer; }

    // 0 and false: the capture layer delivers upright, unmirrored frames.
    virtual int GetVideoRotationAngle() const { return 0; }
    virtual bool IsVideoVerticallyMirrored() const { return false; }
    int GetRequestedWidth() const { return m_RequestedWidth; }
    int GetRequestedHeight() const { return m_RequestedHeight; }
    float GetRequestedFPS() const { return m_RequestedFPS; }
    // The device name for scripts: the stored one, else the first device's, else
    // "no camera available.".
    std::string GetDeviceNameOrDefault() const;
    // Logs why pixels cannot be read ("Cannot get pixels when webcam is not running" or "... is
    // non-readable") and answers false, else true.
    bool CanGetPixels() const;

private:
    int m_RequestedWidth = 0;
    int m_RequestedHeight = 0;
    float m_RequestedFPS = 0;
    std::string m_DeviceName;
    bool m_Capturing = false;
    std::optional<int> m_DeviceIndex;

    static int s_DeviceCount;
};
