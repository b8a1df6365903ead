#pragma once
// The built-in test source: a capture device without hardware, for trying the web camera path
// where no camera exists. It is listed among the capture devices (path kTestSourcePath, card name
// kTestSourceName) only while enabled (the player's "-webcam-test-source" option), and answers
// the same Video4Linux2 requests as a device node, so everything above the device is the real
// path.
//
// What it offers: RGB24 and YUYV, any even size from 16 x 16 to 1920 x 1080 (step 2; other sizes
// are rounded down to that grid and clamped into it, 640 x 480 at first), frame intervals from
// 1/120 s to 1 s (1/30 s at first), and 2 to 8 memory-mapped buffers.
//
// Its frames: frame n is due n intervals after VIDIOC_STREAMON (frame 0 at once) and goes into
// the oldest queued buffer; a frame due while no buffer is queued is dropped, as a camera drops
// it. Its picture is eight vertical bands of equal width (column x is in band x * 8 / width),
// band b showing bar colour (b + n) mod 8 of: white, yellow, cyan, green, magenta, red, blue,
// black (each channel 0 or 255). YUYV holds the same picture in studio-range BT.601.
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>
#include "External/V4L2/V4L2DeviceIo.h"

namespace V4L2
{
constexpr const char* kTestSourcePath = "kavri-test-source";
constexpr const char* kTestSourceName = "Kavri Test Source";

// Off until enabled; the player enables it from its command line before any device is listed.
void EnableTestSource(bool enabled);
bool IsTestSourceEnabled();

class TestSource final : public DeviceIo
{
public:
    // The clock answers monotonic time in 100-nanosecond units (the system's monotonic clock when
    // none is given).
    explicit TestSource(std::function<int64_t()> clock = {});

    int Control(unsigned long request, void* argument) override;
    void* Map(size_t length, off_t offset) override;
    void Unmap(void*, size_t) override {}

private:
    struct Buffer
    {
        std::vector<uint8_t> bytes;
        bool queued = false; // with the application or filled: false
        uint32_t sequence = 0;
        int64_t timestamp = 0;
    };
    int SetFormat(void* argument, bool apply);
    int RequestBuffers(void* argument);
    int QueueBuffer(void* argument);
    int DequeueBuffer(void* argument);
    void FillDueFrames();
    void DrawFrame(uint32_t frame, uint8_t* out) const;
    uint32_t BytesPerLine() const;

    std::function<int64_t()> m_Clock;
    uint32_t m_PixelFormat;
    int m_Width = 640, m_Height = 480;
    int64_t m_Interval = 333333; // 100-nanosecond units
    std::vector<Buffer> m_Buffers;
    std::deque<uint32_t> m_Queued, m_Filled; // buffer indices, oldest first
    bool m_Streaming = false;
    int64_t m_StreamStart = 0;
    uint32_t m_NextFrame = 0;
};
} // namespace V4L2
