// The Video4Linux2 calls: device listing by number, format and size queries, memory-mapped
// streaming and the conversions of the common pixel formats to blue-green-red-unused.
#include "External/V4L2/V4L2Capture.h"

#include <dirent.h>
#include <linux/videodev2.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include "External/V4L2/V4L2OpenDevice.h"
#include "External/V4L2/V4L2TestSource.h"

namespace V4L2
{
namespace
{
// Lists capture devices and turns one device's memory-mapped frames into 32-bit pixels with blue
// first. A CaptureDevice goes through Open, Start, repeated ReadFrame and Close, and talks to the
// device through the DeviceIo it owns, so a kernel node and the test source follow the same path.
// Start stores the format the driver settled on, and ReadFrame passes it to Convert for complete
// buffers. Failure reads errno, so a message has to be built before another call can change it.
std::string Failure(const std::string& path, const char* call)
{
    return path + ": " + call + " failed: " + std::strerror(errno);
}

uint8_t Clamp(int v) { return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// Fixed-point conversion with factors scaled by 256: adding 128 rounds to nearest and the shift by
// 8 removes the scale. With y = 235 and u = v = 128, c is 219 and (298 * 219 + 128) >> 8 = 255 in
// each colour. A y of 255 reaches 278, which would wrap to 22 without Clamp.
void YuvToBgrx(int y, int u, int v, uint8_t* out)
{
    const int c = y - 16, d = u - 128, e = v - 128;
    out[2] = Clamp((298 * c + 409 * e + 128) >> 8);
    out[1] = Clamp((298 * c - 100 * d - 208 * e + 128) >> 8);
    out[0] = Clamp((298 * c + 516 * d + 128) >> 8);
    out[3] = 255;
}

// Output rows have no padding, so bgrx must hold width * height * 4 bytes. Source rows are
// bytesPerLine apart, which may include padding; ReadFrame checks that all of them are there
// before calling.
void Convert(uint32_t format, const uint8_t* source, uint32_t bytesPerLine, int width, int height, uint8_t* bgrx)
{
    for (int row = 0; row < height; ++row)
    {
        const uint8_t* in = source + size_t(row) * bytesPerLine;
        uint8_t* out = bgrx + size_t(row) * size_t(width) * 4;
        for (int x = 0; x < width; ++x, out += 4)
        {
            switch (format)
            {
                case V4L2_PIX_FMT_YUYV:
                case V4L2_PIX_FMT_UYVY:
                {
                    // Two pixels share four bytes with one u and one v. For x = 5 the group starts
                    // at byte 8, and x & 1 = 1 picks its second luma: pair[2] in YUYV, pair[3] in
                    // UYVY.
                    const uint8_t* pair = in + (x / 2) * 4;
                    const bool yuyv = format == V4L2_PIX_FMT_YUYV;
                    const int y = yuyv ? pair[(x & 1) * 2] : pair[1 + (x & 1) * 2];
                    const int u = yuyv ? pair[1] : pair[0];
                    const int v = yuyv ? pair[3] : pair[2];
                    YuvToBgrx(y, u, v, out);
                    break;
                }
                case V4L2_PIX_FMT_RGB24:
                    out[0] = in[x * 3 + 2], out[1] = in[x * 3 + 1], out[2] = in[x * 3], out[3] = 255;
                    break;
                case V4L2_PIX_FMT_BGR24:
                    out[0] = in[x * 3], out[1] = in[x * 3 + 1], out[2] = in[x * 3 + 2], out[3] = 255;
                    break;
                case V4L2_PIX_FMT_BGR32:
                case V4L2_PIX_FMT_XBGR32:
                case V4L2_PIX_FMT_ABGR32:
                    out[0] = in[x * 4], out[1] = in[x * 4 + 1], out[2] = in[x * 4 + 2], out[3] = 255;
                    break;
                case V4L2_PIX_FMT_RGB32:
                case V4L2_PIX_FMT_XRGB32:
                case V4L2_PIX_FMT_ARGB32:
                    // These kinds keep the unused or alpha byte first, so the colours start at
                    // byte 1 with red.
                    out[0] = in[x * 4 + 3], out[1] = in[x * 4 + 2], out[2] = in[x * 4 + 1], out[3] = 255;
                    break;
                case V4L2_PIX_FMT_GREY: out[0] = out[1] = out[2] = in[x], out[3] = 255; break;
                // ReadFrame does not get here, because Start refuses formats outside
                // IsConvertiblePixelFormat; a format added there without a case here would come
                // out as zeros.
                default: std::memset(out, 0, 4);
            }
        }
    }
}

// Turns a fraction of seconds into 100-nanosecond units, rounded down: 1/30 gives 333333. A zero
// denominator gives 0, which FrameSizeRange uses for unknown.
int64_t IntervalIn100ns(const v4l2_fract& fraction)
{
    return fraction.denominator == 0 ? 0 : int64_t(fraction.numerator) * 10000000 / fraction.denominator;
}

// Asks for the intervals at the range's largest size only, so they need not hold for smaller
// sizes. Listing ends when the driver refuses an index; a refusal at index 0 leaves both limits at
// 0.
void AddFrameIntervals(DeviceIo& io, FrameSizeRange& range)
{
    v4l2_frmivalenum interval = {};
    interval.pixel_format = range.pixelFormat;
    interval.width = uint32_t(range.maxWidth);
    interval.height = uint32_t(range.maxHeight);
    for (interval.index = 0; io.Control(VIDIOC_ENUM_FRAMEINTERVALS, &interval) == 0; ++interval.index)
    {
        int64_t shortest, longest;
        if (interval.type == V4L2_FRMIVAL_TYPE_DISCRETE)
            shortest = longest = IntervalIn100ns(interval.discrete);
        else
        {
            shortest = IntervalIn100ns(interval.stepwise.min);
            longest = IntervalIn100ns(interval.stepwise.max);
        }
        // 0 means not set yet, so the first interval replaces it; a plain minimum would stay at 0.
        // With 1/30 and 1/15 listed, the range becomes 333333 to 666666.
        range.minFrameInterval = range.minFrameInterval == 0 ? shortest : std::min(range.minFrameInterval, shortest);
        range.maxFrameInterval = std::max(range.maxFrameInterval, longest);
        // A stepwise or continuous answer covers the whole range in one entry, so there is no next
        // index to ask for.
        if (interval.type != V4L2_FRMIVAL_TYPE_DISCRETE)
            break;
    }
}

int DeviceNumber(const char* name) { return std::atoi(name + 5); }

// The card name of a device that captures video by streaming; false for any other device.
bool QueryCaptureName(DeviceIo& io, std::string& name)
{
    v4l2_capability capability = {};
    if (io.Control(VIDIOC_QUERYCAP, &capability) != 0)
        return false;
    // capabilities covers the whole physical device, device_caps just this node. A camera's
    // metadata node can show capture in the first and lack it in the second, so the node's own set
    // is preferred when the driver fills it.
    const uint32_t caps =
        (capability.capabilities & V4L2_CAP_DEVICE_CAPS) != 0 ? capability.device_caps : capability.capabilities;
    if ((caps & V4L2_CAP_VIDEO_CAPTURE) == 0 || (caps & V4L2_CAP_STREAMING) == 0)
        return false;
    const char* card = reinterpret_cast<const char*>(capability.card);
    // Bounded by the array, so a name that fills it without a terminator is not read past its end.
    name.assign(card, strnlen(card, sizeof(capability.card)));
    return true;
}
} // namespace

// Start and FrameSizes rely on this list matching the cases in Convert; change the two together.
bool IsConvertiblePixelFormat(uint32_t format)
{
    switch (format)
    {
        case V4L2_PIX_FMT_YUYV:
        case V4L2_PIX_FMT_UYVY:
        case V4L2_PIX_FMT_RGB24:
        case V4L2_PIX_FMT_BGR24:
        case V4L2_PIX_FMT_BGR32:
        case V4L2_PIX_FMT_XBGR32:
        case V4L2_PIX_FMT_ABGR32:
        case V4L2_PIX_FMT_RGB32:
        case V4L2_PIX_FMT_XRGB32:
        case V4L2_PIX_FMT_ARGB32:
        case V4L2_PIX_FMT_GREY: return true;
        default: return false;
    }
}

// Collects the names first, then opens each candidate briefly to query it; its DeviceIo is
// released at the end of the loop pass. A folder that cannot be opened adds no nodes, but the test
// source can still be listed.
std::vector<DeviceInfo> ListCaptureDevices(const std::string& folder)
{
    std::vector<std::string> nodes;
    if (DIR* directory = opendir(folder.c_str()))
    {
        while (const dirent* entry = readdir(directory))
            if (std::strncmp(entry->d_name, "video", 5) == 0 && entry->d_name[5] >= '0' && entry->d_name[5] <= '9')
                nodes.push_back(entry->d_name);
        closedir(directory);
    }
    std::sort(nodes.begin(), nodes.end(), [](const std::string& a, const std::string& b) {
        return DeviceNumber(a.c_str()) < DeviceNumber(b.c_str());
    });
    // The test source, when enabled, comes after the device nodes and answers the same query.
    if (IsTestSourceEnabled())
        nodes.push_back(kTestSourcePath);
    std::vector<DeviceInfo> devices;
    for (const std::string& node : nodes)
    {
        const std::string path = node == kTestSourcePath ? node : folder + "/" + node;
        std::string error, name;
        const std::unique_ptr<DeviceIo> io = OpenDeviceIo(path, error);
        if (io != nullptr && QueryCaptureName(*io, name))
            devices.push_back({path, name});
    }
    return devices;
}

// Releases the current device before opening the next, so a failed open leaves this object closed.
bool CaptureDevice::Open(const std::string& path, std::string& error)
{
    Close();
    std::unique_ptr<DeviceIo> io = OpenDeviceIo(path, error);
    if (io == nullptr)
        return false;
    Open(std::move(io), path);
    return true;
}

void CaptureDevice::Open(std::unique_ptr<DeviceIo> io, const std::string& path)
{
    Close();
    m_Path = path;
    m_Io = std::move(io);
}

std::vector<FrameSizeRange> CaptureDevice::FrameSizes() const
{
    std::vector<FrameSizeRange> ranges;
    if (m_Io == nullptr)
        return ranges;
    v4l2_fmtdesc format = {};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    for (format.index = 0; m_Io->Control(VIDIOC_ENUM_FMT, &format) == 0; ++format.index)
    {
        if (!IsConvertiblePixelFormat(format.pixelformat))
            continue;
        v4l2_frmsizeenum size = {};
        size.pixel_format = format.pixelformat;
        for (size.index = 0; m_Io->Control(VIDIOC_ENUM_FRAMESIZES, &size) == 0; ++size.index)
        {
            FrameSizeRange range;
            range.pixelFormat = format.pixelformat;
            if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE)
            {
                range.minWidth = range.maxWidth = int(size.discrete.width);
                range.minHeight = range.maxHeight = int(size.discrete.height);
            }
            else
            {
                range.minWidth = int(size.stepwise.min_width);
                range.maxWidth = int(size.stepwise.max_width);
                // A step of 0 becomes 1, so walking the range by this step moves forward.
                range.stepWidth = std::max(1, int(size.stepwise.step_width));
                range.minHeight = int(size.stepwise.min_height);
                range.maxHeight = int(size.stepwise.max_height);
                range.stepHeight = std::max(1, int(size.stepwise.step_height));
            }
            AddFrameIntervals(*m_Io, range);
            ranges.push_back(range);
            if (size.type != V4L2_FRMSIZE_TYPE_DISCRETE)
                break;
        }
    }
    return ranges;
}

bool CaptureDevice::CurrentSize(int& width, int& height, std::string& error) const
{
    v4l2_format format = {};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (m_Io == nullptr || m_Io->Control(VIDIOC_G_FMT, &format) != 0)
    {
        error = Failure(m_Path, "VIDIOC_G_FMT");
        return false;
    }
    width = int(format.fmt.pix.width);
    height = int(format.fmt.pix.height);
    return true;
}

// The order matters: the format settles the buffer size, buffers must exist before they are mapped
// and queued, and streaming starts last. On a failure after mapping began, the buffers mapped so
// far stay in m_Buffers until Close unmaps them.
bool CaptureDevice::Start(uint32_t pixelFormat, int& width, int& height, int64_t frameInterval, std::string& error)
{
    if (m_Io == nullptr)
    {
        error = m_Path + ": the device is not open";
        return false;
    }
    v4l2_format format = {};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    format.fmt.pix.width = uint32_t(width);
    format.fmt.pix.height = uint32_t(height);
    format.fmt.pix.pixelformat = pixelFormat;
    format.fmt.pix.field = V4L2_FIELD_NONE;
    if (m_Io->Control(VIDIOC_S_FMT, &format) != 0)
    {
        error = Failure(m_Path, "VIDIOC_S_FMT");
        return false;
    }
    // VIDIOC_S_FMT may succeed with another format than the one asked for, so the answer is what
    // gets checked and stored.
    if (!IsConvertiblePixelFormat(format.fmt.pix.pixelformat))
    {
        error = m_Path + ": the device offers no pixel format this player converts";
        return false;
    }
    m_PixelFormat = format.fmt.pix.pixelformat;
    m_Width = width = int(format.fmt.pix.width);
    m_Height = height = int(format.fmt.pix.height);
    m_BytesPerLine = format.fmt.pix.bytesperline;
    if (frameInterval > 0)
    {
        v4l2_streamparm parameters = {};
        parameters.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        // The fixed denominator keeps the 100-nanosecond unit: 333333 asks for about 30 frames a
        // second.
        parameters.parm.capture.timeperframe.numerator = uint32_t(frameInterval);
        parameters.parm.capture.timeperframe.denominator = 10000000;
        m_Io->Control(VIDIOC_S_PARM, &parameters); // a driver without rate control keeps its own
    }
    v4l2_requestbuffers request = {};
    // The driver may grant another number, so the loop below runs to the count it answered.
    request.count = 4;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    if (m_Io->Control(VIDIOC_REQBUFS, &request) != 0 || request.count == 0)
    {
        error = Failure(m_Path, "VIDIOC_REQBUFS");
        return false;
    }
    for (uint32_t i = 0; i < request.count; ++i)
    {
        v4l2_buffer buffer = {};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        buffer.index = i;
        if (m_Io->Control(VIDIOC_QUERYBUF, &buffer) != 0)
        {
            error = Failure(m_Path, "VIDIOC_QUERYBUF");
            return false;
        }
        void* start = m_Io->Map(buffer.length, off_t(buffer.m.offset));
        if (start == nullptr)
        {
            error = Failure(m_Path, "mmap");
            return false;
        }
        // Recorded before queueing, so Close unmaps this buffer even when VIDIOC_QBUF fails.
        m_Buffers.push_back({start, buffer.length});
        if (m_Io->Control(VIDIOC_QBUF, &buffer) != 0)
        {
            error = Failure(m_Path, "VIDIOC_QBUF");
            return false;
        }
    }
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (m_Io->Control(VIDIOC_STREAMON, &type) != 0)
    {
        error = Failure(m_Path, "VIDIOC_STREAMON");
        return false;
    }
    m_Streaming = true;
    return true;
}

int CaptureDevice::ReadFrame(uint8_t* bgrx, std::string& error)
{
    if (!m_Streaming)
    {
        error = m_Path + ": the device is not capturing";
        return -1;
    }
    v4l2_buffer buffer = {};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    if (m_Io->Control(VIDIOC_DQBUF, &buffer) != 0)
    {
        if (errno == EAGAIN)
            return 0;
        error = Failure(m_Path, "VIDIOC_DQBUF");
        return -1;
    }
    // For 640 x 480 YUYV at 1280 bytes a line this is 614400. A shorter frame is dropped and
    // reported as 0, as if none were ready. The index is tested first because the length test uses
    // it.
    const size_t needed = size_t(m_BytesPerLine) * size_t(m_Height);
    const bool complete =
        buffer.index < m_Buffers.size() && buffer.bytesused >= needed && m_Buffers[buffer.index].length >= needed;
    if (complete)
        Convert(m_PixelFormat, static_cast<const uint8_t*>(m_Buffers[buffer.index].start), m_BytesPerLine, m_Width,
                m_Height, bgrx);
    // Returned only after the conversion, because the driver may overwrite a queued buffer.
    // Incomplete frames go back too, or the driver would run out of buffers.
    if (m_Io->Control(VIDIOC_QBUF, &buffer) != 0)
    {
        error = Failure(m_Path, "VIDIOC_QBUF");
        return -1;
    }
    return complete ? 1 : 0;
}

// Does nothing on a closed device, so Open and the destructor can call it freely. m_Path is kept,
// and later messages still name the device.
void CaptureDevice::Close()
{
    if (m_Io == nullptr)
        return;
    // Streaming stops before the buffers are unmapped, and m_Io goes last because both steps need
    // it.
    if (m_Streaming)
    {
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        m_Io->Control(VIDIOC_STREAMOFF, &type);
        m_Streaming = false;
    }
    for (const Buffer& buffer : m_Buffers)
        m_Io->Unmap(buffer.start, buffer.length);
    m_Buffers.clear();
    m_Io.reset();
}
} // namespace V4L2
