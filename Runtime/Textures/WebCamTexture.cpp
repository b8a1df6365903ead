// Web camera textures: the device list with unique names, finding and opening the device, the
// play, pause and stop lifecycle, and the per-frame copy into the video buffer and its upload.
#include "Runtime/Textures/WebCamTexture.h"

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/Textures/VideoCapture/VideoCaptureManager.h"

int WebCamTexture::s_DeviceCount = 0;

WebCamTexture::WebCamTexture(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

WebCamTexture::~WebCamTexture() { FreeVideoBuffer(); }

template<class TransferFunction> void WebCamTexture::Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

void WebCamTexture::GetDeviceNames(std::vector<WebCamDevice>& devices, bool recount)
{
    VideoCaptureManager& manager = GetVideoCaptureManager();
    if (s_DeviceCount == 0 || recount)
        s_DeviceCount = manager.EnumerateDevices();
    devices.clear();
    for (int i = 0; i < s_DeviceCount; ++i)
    {
        const char* name = manager.DeviceNameAt(i);
        std::string candidate = name != nullptr ? name : "";
        for (int round = 1;; ++round)
        {
            bool taken = false;
            for (const WebCamDevice& device : devices)
                taken = taken || device.name == candidate;
            if (!taken)
                break;
            candidate += " " + std::to_string(round);
        }
        devices.push_back(WebCamDevice{candidate, 1});
    }
}

int WebCamTexture::FindDeviceIndex(const std::string& name)
{
    std::vector<WebCamDevice> devices;
    GetDeviceNames(devices, false);
    if (name.empty())
    {
        if (!devices.empty())
            return 0;
        ErrorString("No available webcams are found. Either there is no webcam connected, or they are all in use by "
                    "other applications (like Skype).");
        return -1;
    }
    for (size_t i = 0; i < devices.size(); ++i)
        if (devices[i].name == name)
            return int(i);
    ErrorString(("Cannot find webcam device " + name + ".").c_str());
    return -1;
}

void WebCamTexture::StartCapture()
{
    m_DeviceIndex = FindDeviceIndex(m_DeviceName);
    if (*m_DeviceIndex == -1)
        return;
    m_Capturing = false;
    VideoCaptureManager& manager = GetVideoCaptureManager();
    if (m_RequestedFPS > 0)
        manager.SetRequestedFrameRate(*m_DeviceIndex, int(m_RequestedFPS));
    if (manager.OpenDeviceWithSize(*m_DeviceIndex, m_RequestedWidth, m_RequestedHeight))
    {
        m_Capturing = true;
        AllocateVideoBuffer(manager.CaptureWidth(*m_DeviceIndex), manager.CaptureHeight(*m_DeviceIndex));
    }
    else
    {
        m_Capturing = false;
        m_DeviceIndex = -1;
    }
}

void WebCamTexture::Play()
{
    if (!m_Capturing)
        StartCapture();
    if (!m_Capturing)
        return;
    m_IsPlaying = true;
}

void WebCamTexture::Stop()
{
    if (m_DeviceIndex.has_value())
        GetVideoCaptureManager().CloseDevice(*m_DeviceIndex);
    m_Capturing = false;
    FreeVideoBuffer();
    m_IsPlaying = false;
}

void WebCamTexture::Update()
{
    if (!m_Capturing)
        return;
    VideoCaptureManager& manager = GetVideoCaptureManager();
    const int result = manager.PollNewFrame(*m_DeviceIndex);
    if (result == 0)
        return;
    if (result == -1)
    {
        ErrorString("Error capturing camera feed. Maybe the camera has been disconnected?");
        Stop();
        return;
    }
    // The device may have come back at another size after a reopen: never write past the buffer.
    if (manager.CaptureWidth(*m_DeviceIndex) <= m_PaddedWidth &&
        manager.CaptureHeight(*m_DeviceIndex) <= m_PaddedHeight)
        manager.CopyLatestFrame(*m_DeviceIndex, reinterpret_cast<uint8_t*>(m_VideoBuffer), m_PaddedWidth * 4);
    UploadVideoBuffer();
}

void WebCamTexture::AllocateVideoBuffer(int width, int height)
{
    FreeVideoBuffer();
    m_VideoWidth = width;
    m_VideoHeight = height;
    // Devices take textures of any size here.
    m_TextureWidth = width;
    m_TextureHeight = height;
    m_PaddedWidth = std::min(m_TextureWidth, width + 1);
    m_PaddedHeight = std::min(m_TextureHeight, height + 1);
    // One spare row before the buffer; every pixel opaque black in alpha-red-green-blue order.
    m_VideoStorage.assign(size_t(m_PaddedHeight + 1) * size_t(m_PaddedWidth), 255u);
    m_VideoBuffer = m_VideoStorage.data() + m_PaddedWidth;
}

void WebCamTexture::FreeVideoBuffer()
{
    std::vector<uint32_t>().swap(m_VideoStorage);
    m_VideoBuffer = nullptr;
}

void WebCamTexture::UploadVideoBuffer()
{
    if (m_VideoBuffer == nullptr)
        return;
    if (IsGfxDevice())
        GetGfxDevice().UploadTexture2D(GetTextureID(), kTexDim2D, reinterpret_cast<const uint8_t*>(m_VideoBuffer),
                                       m_PaddedWidth * m_PaddedHeight * 4, m_PaddedWidth, m_PaddedHeight,
                                       kTexFormatARGB32, 1, 0, 0, 0);
    m_UpdatedThisFrame = true;
}

IMPLEMENT_REGISTER_CLASS(WebCamTexture)
IMPLEMENT_OBJECT_SERIALIZE(WebCamTexture)
