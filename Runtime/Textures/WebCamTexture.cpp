// Web camera textures: the device list with unique names, finding and opening the device, the
// play, pause and stop lifecycle, and the per-frame copy into the video buffer and its upload.
#include "Runtime/Textures/WebCamTexture.h"

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/PlayerManagers/UserAuthorization.h"
#include "Runtime/Textures/VideoCapture/VideoCaptureManager.h"

// Shared by the whole class: the count from the last enumeration. While it is 0, each
// GetDeviceNames call enumerates again.
int WebCamTexture::s_DeviceCount = 0;

WebCamTexture::WebCamTexture(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

WebCamTexture::~WebCamTexture() = default;

template<class TransferFunction> void WebCamTexture::Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

// Position i in the list is capture slot i, and FindDeviceIndex returns that position as the slot
// to open. A slot without a name must therefore stay in the list, as an empty string, or later
// devices would open the wrong slot. Without a recount, a nonzero count is reused and the devices
// are not enumerated again.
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
        // Each round extends the candidate of the round before, not the bare name. With three
        // devices called Cam, the third finds "Cam" and then "Cam 1" taken and ends as "Cam 1 2".
        for (int round = 1;; ++round)
        {
            bool taken = false;
            for (const WebCamDevice& device : devices)
                taken = taken || device.name == candidate;
            if (!taken)
                break;
            candidate += ' ';
            candidate += std::to_string(round);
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
    // Compares with the made-unique names, so "Cam 1" picks the second of two devices called Cam.
    for (size_t i = 0; i < devices.size(); ++i)
        if (devices[i].name == name)
            return int(i);
    ErrorString(("Cannot find webcam device " + name + ".").c_str());
    return -1;
}

void WebCamTexture::StartCapture()
{
    if (!GetUserAuthorizationManager().HasUserAuthorization(kUserAuthorizationWebCam))
    {
        ErrorString("Cannot use web cam, since the user has not authorized this!");
        return;
    }
    // A failed search is stored too, so the optional then holds -1 instead of being empty.
    m_DeviceIndex = FindDeviceIndex(m_DeviceName);
    if (*m_DeviceIndex == -1)
        return;
    m_Capturing = false;
    VideoCaptureManager& manager = GetVideoCaptureManager();
    // Set before the open, which settles the frame interval. The cast drops the fraction, so 29.97
    // asks for 29; a rate of 0 or less requests nothing.
    if (m_RequestedFPS > 0)
        manager.SetRequestedFrameRate(*m_DeviceIndex, int(m_RequestedFPS));
    if (manager.OpenDeviceWithSize(*m_DeviceIndex, m_RequestedWidth, m_RequestedHeight))
    {
        m_Capturing = true;
        // Sized from what the device opened at, since the manager takes the nearest size it offers
        // and that may differ from the requested one.
        InitVideoMemory(manager.CaptureWidth(*m_DeviceIndex), manager.CaptureHeight(*m_DeviceIndex));
    }
    else
    {
        m_Capturing = false;
        m_DeviceIndex = -1;
    }
}

void WebCamTexture::Play()
{
    // A capture that is still open is kept, so playing again does not reopen the device. If the
    // start fails, m_IsPlaying is left as it was.
    if (!m_Capturing)
        StartCapture();
    if (!m_Capturing)
        return;
    m_IsPlaying = true;
}

void WebCamTexture::Stop()
{
    // Empty until StartCapture has passed the authorization check, so stopping a texture that
    // never got that far closes nothing.
    if (m_DeviceIndex.has_value())
        GetVideoCaptureManager().CloseDevice(*m_DeviceIndex);
    m_Capturing = false;
    ReleaseVideoMemory();
    m_IsPlaying = false;
}

void WebCamTexture::UpdateVideoTexture()
{
    // Capturing is set only after a successful open, so past this check m_DeviceIndex holds a real
    // slot and may be dereferenced.
    if (!m_Capturing)
        return;
    VideoCaptureManager& manager = GetVideoCaptureManager();
    const int result = manager.PollNewFrame(*m_DeviceIndex);
    if (result == 0)
        return;
    // The manager has already tried to reopen the device by now, so there is no retry here. Stop
    // clears m_Capturing, which also keeps the error from being logged again every frame.
    if (result == -1)
    {
        ErrorString("Error capturing camera feed. Maybe the camera has been disconnected?");
        Stop();
        return;
    }
    // The device may have come back at another size after a reopen: never write past the buffer.
    if (m_ImageBuffer != nullptr && manager.CaptureWidth(*m_DeviceIndex) <= m_PaddedWidth &&
        manager.CaptureHeight(*m_DeviceIndex) <= m_PaddedHeight)
        manager.CopyLatestFrame(*m_DeviceIndex, reinterpret_cast<uint8_t*>(m_ImageBuffer), m_PaddedWidth * 4);
    UploadTextureData();
}

// A stored name is returned unchecked, even when no such device is listed.
std::string WebCamTexture::GetDeviceNameOrDefault() const
{
    if (!m_DeviceName.empty())
        return m_DeviceName;
    std::vector<WebCamDevice> devices;
    GetDeviceNames(devices, false);
    return devices.empty() ? std::string("no camera available.") : devices.front().name;
}

bool WebCamTexture::CanGetPixels() const
{
    if (!IsPlaying())
    {
        ErrorString("Cannot get pixels when webcam is not running");
        return false;
    }
    if (!IsReadable())
    {
        ErrorString("Cannot get pixels when webcam is non-readable");
        return false;
    }
    return true;
}

// Registered with Texture as its base, as the class table lists it, although in code it is a video
// texture (so the frame's video texture update reaches it).
Object* WebCamTexture::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ObjectProducer<WebCamTexture, false>::Produce(label, mode);
}

void WebCamTexture::RegisterClass()
{
    // The base has to be in the registry before a class that names it as its base is added.
    if (Object::ClassIDToRTTI(ClassID(Texture)) == nullptr)
        Texture::RegisterClass();
    Object::RegisterClass(ClassID(WebCamTexture), ClassID(Texture), "WebCamTexture",
                          static_cast<int>(sizeof(WebCamTexture)), &WebCamTexture::PRODUCE, false, false);
}

void RegisterClass_WebCamTexture()
{
    RegisterInitializeClassCallback(ClassID(WebCamTexture), &WebCamTexture::RegisterClass, nullptr, nullptr, nullptr);
}
IMPLEMENT_OBJECT_SERIALIZE(WebCamTexture)
