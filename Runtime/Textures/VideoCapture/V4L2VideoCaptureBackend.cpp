// The Video4Linux2 back-end of the capture layer: devices are the capture nodes under /dev in
// device-number order, each slot's device a V4L2::CaptureDevice.
#include <map>
#include "External/V4L2/V4L2Capture.h"
#include "External/V4L2/V4L2TestSource.h"
#include "Runtime/Textures/VideoCapture/VideoCaptureBackend.h"

namespace
{
// Adapts V4L2 capture devices to the interface that the capture layer calls. ListDevices stores a
// snapshot of the devices; Open looks its position up in that snapshot and keeps the opened device
// in a map under the same position, where Start, ReadFrame and Close find it. A listing must
// therefore come before the first Open. A later listing can change which device a position means
// for the next Open, but leaves the open ones alone.
class V4L2VideoCaptureBackend final : public VideoCaptureBackend
{
public:
    std::vector<std::string> ListDevices() override
    {
        m_Listed = V4L2::ListCaptureDevices();
        std::vector<std::string> names;
        for (const V4L2::DeviceInfo& device : m_Listed)
            names.push_back(device.name);
        return names;
    }

    bool Open(int position, std::vector<VideoCaptureCapability>& capabilities, int& currentWidth, int& currentHeight,
              std::string& error) override
    {
        // Checked against the last listing, so before any listing every position is refused.
        if (position < 0 || size_t(position) >= m_Listed.size())
        {
            error = "no capture device at position " + std::to_string(position);
            return false;
        }
        // Creates the map entry if needed; the assignment below destroys a device already held at
        // this position. After a failure the entry stays until the caller calls Close.
        std::unique_ptr<V4L2::CaptureDevice>& device = m_Open[position];
        device = std::make_unique<V4L2::CaptureDevice>();
        if (!device->Open(m_Listed[size_t(position)].path, error) ||
            !device->CurrentSize(currentWidth, currentHeight, error))
            return false;
        for (const V4L2::FrameSizeRange& range : device->FrameSizes())
        {
            VideoCaptureCapability capability;
            capability.minWidth = range.minWidth;
            capability.maxWidth = range.maxWidth;
            capability.granularityX = range.stepWidth;
            capability.minHeight = range.minHeight;
            capability.maxHeight = range.maxHeight;
            capability.granularityY = range.stepHeight;
            capability.subtype = range.pixelFormat;
            capability.minFrameInterval = range.minFrameInterval;
            capability.maxFrameInterval = range.maxFrameInterval;
            capabilities.push_back(capability);
        }
        // Tests the caller's vector, to which the loop only appends, so it has to be passed in
        // empty for this check to work.
        if (capabilities.empty())
        {
            error = m_Listed[size_t(position)].path + ": the device offers no pixel format this player converts";
            return false;
        }
        return true;
    }

    bool Start(int position, int& width, int& height, uint32_t subtype, int64_t frameInterval,
               std::string& error) override
    {
        // Uses find, since operator[] would add an empty entry for a position that was never
        // opened.
        auto found = m_Open.find(position);
        if (found == m_Open.end() || found->second == nullptr)
        {
            error = "the device at position " + std::to_string(position) + " is not open";
            return false;
        }
        return found->second->Start(subtype, width, height, frameInterval, error);
    }

    int ReadFrame(int position, uint8_t* bgrx, std::string& error) override
    {
        auto found = m_Open.find(position);
        if (found == m_Open.end() || found->second == nullptr)
        {
            error = "the device at position " + std::to_string(position) + " is not open";
            return -1;
        }
        return found->second->ReadFrame(bgrx, error);
    }

    // Erasing the entry destroys the device object it owns; an unknown position is ignored.
    void Close(int position) override { m_Open.erase(position); }

private:
    std::vector<V4L2::DeviceInfo> m_Listed;
    std::map<int, std::unique_ptr<V4L2::CaptureDevice>> m_Open;
};
} // namespace

std::unique_ptr<VideoCaptureBackend> CreateV4L2VideoCaptureBackend()
{
    return std::make_unique<V4L2VideoCaptureBackend>();
}

void EnableV4L2TestSource() { V4L2::EnableTestSource(true); }
