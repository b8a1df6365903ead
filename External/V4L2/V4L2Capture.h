#pragma once
// Video capture devices through the Video4Linux2 ioctl interface: listing the capture devices
// under /dev/video*, their pixel formats, frame sizes and frame intervals, and capturing from one
// with memory-mapped buffers, frames converted to blue-green-red-unused pixels. Every failure
// comes back as a message that names the device and the call.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "External/V4L2/V4L2DeviceIo.h"

namespace V4L2
{
struct DeviceInfo
{
    std::string path; // "/dev/video0"
    std::string name; // the driver's card name
};

// One frame-size range of one pixel format (a discrete size has min = max and step 1).
struct FrameSizeRange
{
    uint32_t pixelFormat = 0; // V4L2_PIX_FMT_...
    int minWidth = 0, maxWidth = 0, stepWidth = 1;
    int minHeight = 0, maxHeight = 0, stepHeight = 1;
    // Shortest and longest time per frame in 100-nanosecond units; 0 when the driver did not say.
    int64_t minFrameInterval = 0, maxFrameInterval = 0;
};

// The capture devices, ordered by their device number (/dev/video2 before /dev/video10), then the
// test source when it is enabled (V4L2TestSource.h); nodes that cannot be opened or do not
// capture video are left out.
std::vector<DeviceInfo> ListCaptureDevices(const std::string& folder = "/dev");

// Whether the pixel format is one this layer converts (YUYV, UYVY, RGB24, BGR24, the 32-bit
// RGB kinds, GREY).
bool IsConvertiblePixelFormat(uint32_t pixelFormat);

class CaptureDevice
{
public:
    CaptureDevice() = default;
    ~CaptureDevice() { Close(); }
    CaptureDevice(const CaptureDevice&) = delete;
    CaptureDevice& operator=(const CaptureDevice&) = delete;

    bool Open(const std::string& path, std::string& error);
    // Takes a device already opened (the path names it in messages).
    void Open(std::unique_ptr<DeviceIo> io, const std::string& path);
    bool IsOpen() const { return m_Io != nullptr; }
    // The frame-size ranges of the convertible formats, in the driver's order.
    std::vector<FrameSizeRange> FrameSizes() const;
    // The current format's size.
    bool CurrentSize(int& width, int& height, std::string& error) const;
    // Sets the format (the driver may answer another size, reported through width and height),
    // the frame interval when above 0, maps the buffers and starts streaming.
    bool Start(uint32_t pixelFormat, int& width, int& height, int64_t frameInterval, std::string& error);
    // Without waiting: 1 and the frame as width x height blue-green-red-unused pixels when one was
    // ready, 0 when none, -1 with a message when the device failed (unplugged, for example).
    int ReadFrame(uint8_t* bgrx, std::string& error);
    void Close();

private:
    struct Buffer
    {
        void* start = nullptr;
        size_t length = 0;
    };
    std::unique_ptr<DeviceIo> m_Io;
    std::string m_Path;
    std::vector<Buffer> m_Buffers;
    bool m_Streaming = false;
    uint32_t m_PixelFormat = 0;
    int m_Width = 0, m_Height = 0;
    uint32_t m_BytesPerLine = 0;
};
} // namespace V4L2
