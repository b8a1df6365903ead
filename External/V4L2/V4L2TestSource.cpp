// The test source's answers to the Video4Linux2 requests, its frame clock and its colour bars.
#include "External/V4L2/V4L2TestSource.h"

#include <linux/videodev2.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace V4L2
{
namespace
{
// Plays a capture driver inside the process: it answers the requests CaptureDevice sends and draws
// moving colour bars into buffers it owns. Control dispatches the requests; a buffer's index
// travels from QueueBuffer through m_Queued to m_Filled and out through DequeueBuffer. No thread
// produces frames: FillDueFrames works out from the clock which are due whenever a buffer is
// queued or dequeued. The format can change only while no buffers exist, and streaming needs
// buffers.
std::atomic<bool> s_Enabled{false};

// The even step keeps fitted widths even, which DrawFrame needs to fill YUYV pixels in pairs.
constexpr int kMinWidth = 16, kMaxWidth = 1920, kMinHeight = 16, kMaxHeight = 1080, kSizeStep = 2;
constexpr int64_t kShortestInterval = 10000000 / 120, kLongestInterval = 10000000;
constexpr uint32_t kMinBuffers = 2, kMaxBuffers = 8;
// Buffer i maps at offset i * kMapStride (above the largest frame's size).
constexpr off_t kMapStride = off_t(1) << 24;
// The first entry is the starting format and the one SetFormat falls back to; VIDIOC_ENUM_FMT also
// ties its description texts to this order.
const uint32_t kFormats[] = {V4L2_PIX_FMT_RGB24, V4L2_PIX_FMT_YUYV};

const uint8_t kBars[8][3] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                             {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {0, 0, 0}};

// Monotonic, so setting the system's time does not disturb the frame timing. The unit is 100
// nanoseconds: 2 seconds and 500 nanoseconds give 20000005.
int64_t MonotonicNow()
{
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 10000000 + now.tv_nsec / 100;
}

bool Offered(uint32_t format)
{
    return std::find(std::begin(kFormats), std::end(kFormats), format) != std::end(kFormats);
}

// Limits first, then rounds down to a whole number of steps above the minimum: as widths, 641
// becomes 640 and 5000 becomes 1920. The 64-bit value keeps a huge unsigned request from turning
// negative.
int FitSize(uint32_t wanted, int minimum, int maximum)
{
    const int clamped = int(std::clamp<int64_t>(int64_t(wanted), minimum, maximum));
    return clamped - (clamped - minimum) % kSizeStep;
}

// Reports as a kernel ioctl does, so callers can read errno the same way for both kinds of device.
int Fail(int error)
{
    errno = error;
    return -1;
}

void CopyName(uint8_t* destination, size_t size, const char* text)
{
    std::memset(destination, 0, size);
    std::memcpy(destination, text, std::min(size - 1, std::strlen(text)));
}

// Splits the width into eight bands and moves the pattern one band left with each frame. At width
// 640, x = 80 lies in band 1 and takes kBars[1] in frame 0 and kBars[2] in frame 1; the pattern
// repeats after eight frames.
const uint8_t* BarColour(uint32_t frame, int width, int x) { return kBars[(uint32_t(x * 8 / width) + frame) % 8]; }

void DescribeFormat(v4l2_pix_format& pix, uint32_t pixelFormat, int width, int height)
{
    std::memset(&pix, 0, sizeof(pix));
    pix.width = uint32_t(width);
    pix.height = uint32_t(height);
    pix.pixelformat = pixelFormat;
    pix.field = V4L2_FIELD_NONE;
    // Has to agree with BytesPerLine, which sizes the buffers. A 640-pixel line takes 1280 bytes
    // in YUYV and 1920 in RGB24, with no padding.
    pix.bytesperline = uint32_t(width) * (pixelFormat == V4L2_PIX_FMT_YUYV ? 2 : 3);
    pix.sizeimage = pix.bytesperline * uint32_t(height);
    pix.colorspace = pixelFormat == V4L2_PIX_FMT_YUYV ? V4L2_COLORSPACE_SMPTE170M : V4L2_COLORSPACE_SRGB;
}

// Fixed-point with factors scaled by 256, luma offset by 16 and chroma by 128. An input of 255,
// 255, 255 gives y = 219 + 16 = 235 and u = v = 128, since each chroma row's factors sum to 0.
void RgbToYuv(const uint8_t* rgb, int& y, int& u, int& v)
{
    const int r = rgb[0], g = rgb[1], b = rgb[2];
    y = ((66 * r + 129 * g + 25 * b + 128) >> 8) + 16;
    u = ((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128;
    v = ((112 * r - 94 * g - 18 * b + 128) >> 8) + 128;
}
} // namespace

void EnableTestSource(bool enabled) { s_Enabled.store(enabled); }

bool IsTestSourceEnabled() { return s_Enabled.load(); }

// An empty clock selects MonotonicNow; a supplied one has to count in 100-nanosecond units too,
// because its differences are divided by m_Interval.
TestSource::TestSource(std::function<int64_t()> clock)
    : m_Clock(clock ? std::move(clock) : std::function<int64_t()>(&MonotonicNow)), m_PixelFormat(kFormats[0])
{
}

uint32_t TestSource::BytesPerLine() const { return uint32_t(m_Width) * (m_PixelFormat == V4L2_PIX_FMT_YUYV ? 2 : 3); }

int TestSource::Control(unsigned long request, void* argument)
{
    switch (request)
    {
        case VIDIOC_QUERYCAP:
        {
            v4l2_capability& capability = *static_cast<v4l2_capability*>(argument);
            std::memset(&capability, 0, sizeof(capability));
            CopyName(capability.driver, sizeof(capability.driver), "kavri-test");
            CopyName(capability.card, sizeof(capability.card), kTestSourceName);
            CopyName(capability.bus_info, sizeof(capability.bus_info), "platform:kavri-test");
            capability.device_caps = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
            capability.capabilities = capability.device_caps | V4L2_CAP_DEVICE_CAPS;
            return 0;
        }
        case VIDIOC_ENUM_FMT:
        {
            v4l2_fmtdesc& format = *static_cast<v4l2_fmtdesc*>(argument);
            // Refusing the index past the last format is what ends the caller's listing loop.
            if (format.type != V4L2_BUF_TYPE_VIDEO_CAPTURE || format.index >= std::size(kFormats))
                return Fail(EINVAL);
            format.pixelformat = kFormats[format.index];
            format.flags = 0;
            CopyName(format.description, sizeof(format.description), format.index == 0 ? "24-bit RGB" : "YUYV 4:2:2");
            return 0;
        }
        case VIDIOC_ENUM_FRAMESIZES:
        {
            v4l2_frmsizeenum& size = *static_cast<v4l2_frmsizeenum*>(argument);
            if (size.index != 0 || !Offered(size.pixel_format))
                return Fail(EINVAL);
            size.type = V4L2_FRMSIZE_TYPE_STEPWISE;
            size.stepwise = {kMinWidth, kMaxWidth, kSizeStep, kMinHeight, kMaxHeight, kSizeStep};
            return 0;
        }
        case VIDIOC_ENUM_FRAMEINTERVALS:
        {
            v4l2_frmivalenum& interval = *static_cast<v4l2_frmivalenum*>(argument);
            // The size must be one FitSize leaves unchanged: 1920 x 1080 passes, 1919 x 1080 is
            // refused.
            if (interval.index != 0 || !Offered(interval.pixel_format) ||
                FitSize(interval.width, kMinWidth, kMaxWidth) != int(interval.width) ||
                FitSize(interval.height, kMinHeight, kMaxHeight) != int(interval.height))
                return Fail(EINVAL);
            interval.type = V4L2_FRMIVAL_TYPE_STEPWISE;
            interval.stepwise.min = {uint32_t(kShortestInterval), 10000000};
            interval.stepwise.max = {uint32_t(kLongestInterval), 10000000};
            interval.stepwise.step = {1, 10000000};
            return 0;
        }
        case VIDIOC_G_FMT:
        {
            v4l2_format& format = *static_cast<v4l2_format*>(argument);
            if (format.type != V4L2_BUF_TYPE_VIDEO_CAPTURE)
                return Fail(EINVAL);
            DescribeFormat(format.fmt.pix, m_PixelFormat, m_Width, m_Height);
            return 0;
        }
        case VIDIOC_TRY_FMT:
        case VIDIOC_S_FMT: return SetFormat(argument, request == VIDIOC_S_FMT);
        case VIDIOC_G_PARM:
        case VIDIOC_S_PARM:
        {
            v4l2_streamparm& parameters = *static_cast<v4l2_streamparm*>(argument);
            if (parameters.type != V4L2_BUF_TYPE_VIDEO_CAPTURE)
                return Fail(EINVAL);
            // Copied out before the structure is cleared below. When setting, 1/30 gives 333333,
            // while 1/240 gives 41666 and is raised to 83333; a zero in either part keeps the
            // current interval.
            const v4l2_fract wanted = parameters.parm.capture.timeperframe;
            if (request == VIDIOC_S_PARM && wanted.numerator != 0 && wanted.denominator != 0)
                m_Interval = std::clamp<int64_t>(int64_t(wanted.numerator) * 10000000 / wanted.denominator,
                                                 kShortestInterval, kLongestInterval);
            std::memset(&parameters.parm, 0, sizeof(parameters.parm));
            parameters.parm.capture.capability = V4L2_CAP_TIMEPERFRAME;
            parameters.parm.capture.timeperframe = {uint32_t(m_Interval), 10000000};
            parameters.parm.capture.readbuffers = kMaxBuffers;
            return 0;
        }
        case VIDIOC_REQBUFS: return RequestBuffers(argument);
        case VIDIOC_QUERYBUF:
        {
            v4l2_buffer& buffer = *static_cast<v4l2_buffer*>(argument);
            if (buffer.type != V4L2_BUF_TYPE_VIDEO_CAPTURE || buffer.index >= m_Buffers.size())
                return Fail(EINVAL);
            buffer.memory = V4L2_MEMORY_MMAP;
            buffer.length = uint32_t(m_Buffers[buffer.index].bytes.size());
            // Acts as the key that Map turns back into an index: buffer 3 gets 50331648.
            buffer.m.offset = uint32_t(off_t(buffer.index) * kMapStride);
            buffer.flags = V4L2_BUF_FLAG_MAPPED | (m_Buffers[buffer.index].queued ? V4L2_BUF_FLAG_QUEUED : 0);
            return 0;
        }
        case VIDIOC_QBUF: return QueueBuffer(argument);
        case VIDIOC_DQBUF: return DequeueBuffer(argument);
        case VIDIOC_STREAMON:
            if (*static_cast<const int*>(argument) != V4L2_BUF_TYPE_VIDEO_CAPTURE || m_Buffers.empty())
                return Fail(EINVAL);
            // Starting while already streaming changes nothing, so the clock origin and the frame
            // count survive a repeated request.
            if (!m_Streaming)
            {
                m_Streaming = true;
                m_StreamStart = m_Clock();
                m_NextFrame = 0;
            }
            return 0;
        case VIDIOC_STREAMOFF:
            if (*static_cast<const int*>(argument) != V4L2_BUF_TYPE_VIDEO_CAPTURE)
                return Fail(EINVAL);
            // Every buffer comes back to the application, filled or not.
            m_Streaming = false;
            for (Buffer& buffer : m_Buffers)
                buffer.queued = false;
            // The queues must agree with the queued flags, so both are reset; after a restart,
            // buffers have to be queued again to receive frames.
            m_Queued.clear();
            m_Filled.clear();
            return 0;
        default: return Fail(ENOTTY);
    }
}

int TestSource::SetFormat(void* argument, bool apply)
{
    v4l2_format& format = *static_cast<v4l2_format*>(argument);
    if (format.type != V4L2_BUF_TYPE_VIDEO_CAPTURE)
        return Fail(EINVAL);
    v4l2_pix_format& pix = format.fmt.pix;
    if (apply && !m_Buffers.empty())
        return Fail(EBUSY); // the size of mapped buffers cannot change under them
    // A format not offered is replaced rather than refused, and the caller learns of it from the
    // description written back.
    const uint32_t pixelFormat = Offered(pix.pixelformat) ? pix.pixelformat : kFormats[0];
    const int width = FitSize(pix.width, kMinWidth, kMaxWidth);
    const int height = FitSize(pix.height, kMinHeight, kMaxHeight);
    if (apply)
    {
        m_PixelFormat = pixelFormat;
        m_Width = width;
        m_Height = height;
    }
    DescribeFormat(pix, pixelFormat, width, height);
    return 0;
}

int TestSource::RequestBuffers(void* argument)
{
    v4l2_requestbuffers& request = *static_cast<v4l2_requestbuffers*>(argument);
    if (request.type != V4L2_BUF_TYPE_VIDEO_CAPTURE || request.memory != V4L2_MEMORY_MMAP)
        return Fail(EINVAL);
    if (m_Streaming)
        return Fail(EBUSY);
    // Old buffers are freed here, so pointers Map returned for them stop being valid. A count of 0
    // ends after this step, which lets SetFormat apply a new format again.
    m_Buffers.clear();
    m_Queued.clear();
    m_Filled.clear();
    if (request.count == 0)
        return 0;
    request.count = std::clamp(request.count, kMinBuffers, kMaxBuffers);
    m_Buffers.resize(request.count);
    for (Buffer& buffer : m_Buffers)
        buffer.bytes.assign(size_t(BytesPerLine()) * size_t(m_Height), 0);
    return 0;
}

// Hands out the buffer's own storage, not a copy, so frames drawn later appear there directly.
// Offsets must be exact multiples of kMapStride: 33554432 gives index 2.
void* TestSource::Map(size_t length, off_t offset)
{
    const size_t index = size_t(offset / kMapStride);
    if (offset % kMapStride != 0 || index >= m_Buffers.size() || length > m_Buffers[index].bytes.size())
    {
        errno = EINVAL;
        return nullptr;
    }
    return m_Buffers[index].bytes.data();
}

int TestSource::QueueBuffer(void* argument)
{
    v4l2_buffer& buffer = *static_cast<v4l2_buffer*>(argument);
    if (buffer.type != V4L2_BUF_TYPE_VIDEO_CAPTURE || buffer.memory != V4L2_MEMORY_MMAP ||
        buffer.index >= m_Buffers.size() || m_Buffers[buffer.index].queued)
        return Fail(EINVAL);
    // Frames due before the buffer came back had nowhere to go.
    FillDueFrames();
    // Stays set while the buffer waits in m_Filled, so it cannot be queued twice before
    // DequeueBuffer or VIDIOC_STREAMOFF releases it.
    m_Buffers[buffer.index].queued = true;
    m_Queued.push_back(buffer.index);
    buffer.flags = V4L2_BUF_FLAG_MAPPED | V4L2_BUF_FLAG_QUEUED;
    return 0;
}

int TestSource::DequeueBuffer(void* argument)
{
    v4l2_buffer& buffer = *static_cast<v4l2_buffer*>(argument);
    if (buffer.type != V4L2_BUF_TYPE_VIDEO_CAPTURE || buffer.memory != V4L2_MEMORY_MMAP || !m_Streaming)
        return Fail(EINVAL);
    FillDueFrames();
    if (m_Filled.empty())
        return Fail(EAGAIN);
    const uint32_t index = m_Filled.front();
    m_Filled.pop_front();
    Buffer& filled = m_Buffers[index];
    filled.queued = false;
    buffer.index = index;
    buffer.bytesused = uint32_t(filled.bytes.size());
    buffer.length = uint32_t(filled.bytes.size());
    buffer.m.offset = uint32_t(off_t(index) * kMapStride);
    buffer.flags = V4L2_BUF_FLAG_MAPPED | V4L2_BUF_FLAG_DONE | V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC;
    buffer.field = V4L2_FIELD_NONE;
    buffer.sequence = filled.sequence;
    // Splits 100-nanosecond units into seconds and microseconds: 12345678 becomes 1 and 234567.
    buffer.timestamp.tv_sec = filled.timestamp / 10000000;
    buffer.timestamp.tv_usec = (filled.timestamp % 10000000) / 10;
    return 0;
}

// Catches up with the clock. At an interval of 333333 with 1000000 elapsed, lastDue is 3, so
// frames 0 to 3 are due; with two buffers queued, 0 and 1 are drawn, 2 and 3 are lost, and
// m_NextFrame becomes 4. The gap shows in the sequence numbers.
void TestSource::FillDueFrames()
{
    if (!m_Streaming)
        return;
    const int64_t elapsed = m_Clock() - m_StreamStart;
    if (elapsed < 0)
        return;
    const int64_t lastDue = elapsed / m_Interval;
    for (int64_t frame = m_NextFrame; frame <= lastDue && !m_Queued.empty(); ++frame)
    {
        const uint32_t index = m_Queued.front();
        m_Queued.pop_front();
        Buffer& buffer = m_Buffers[index];
        DrawFrame(uint32_t(frame), buffer.bytes.data());
        buffer.sequence = uint32_t(frame);
        // The time the frame was due, not when it was drawn, so the spacing stays even however
        // late the caller asks.
        buffer.timestamp = m_StreamStart + frame * m_Interval;
        m_Filled.push_back(index);
    }
    // Frames past the queued buffers are dropped.
    if (lastDue >= int64_t(m_NextFrame))
        m_NextFrame = uint32_t(lastDue + 1);
}

// All rows are alike, so one is built and copied down. out must hold BytesPerLine() * m_Height
// bytes, the size RequestBuffers gives each buffer.
void TestSource::DrawFrame(uint32_t frame, uint8_t* out) const
{
    std::vector<uint8_t> row(BytesPerLine());
    if (m_PixelFormat == V4L2_PIX_FMT_YUYV)
    {
        // A pair's two pixels share their chroma: the average of theirs at a band's edge.
        for (int x = 0; x < m_Width; x += 2)
        {
            int y0, u0, v0, y1, u1, v1;
            RgbToYuv(BarColour(frame, m_Width, x), y0, u0, v0);
            RgbToYuv(BarColour(frame, m_Width, x + 1), y1, u1, v1);
            uint8_t* pair = &row[size_t(x) * 2];
            pair[0] = uint8_t(y0);
            pair[1] = uint8_t((u0 + u1 + 1) / 2);
            pair[2] = uint8_t(y1);
            pair[3] = uint8_t((v0 + v1 + 1) / 2);
        }
    }
    else
    {
        for (int x = 0; x < m_Width; ++x)
            std::memcpy(&row[size_t(x) * 3], BarColour(frame, m_Width, x), 3);
    }
    for (int y = 0; y < m_Height; ++y)
        std::memcpy(out + size_t(y) * row.size(), row.data(), row.size());
}
} // namespace V4L2
