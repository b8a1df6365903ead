// The test source through the capture device interface the real devices use: its listing only
// while enabled, its formats and sizes, the size and interval it settles on, its frames (colour
// bars that move one band a frame) in both pixel formats, the frame clock with dropped frames,
// and the requests it refuses.
#include <gtest/gtest.h>
#include <linux/videodev2.h>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>
#include "External/V4L2/V4L2Capture.h"
#include "External/V4L2/V4L2TestSource.h"

namespace
{
constexpr int64_t kTenthOfASecond = 1000000; // in 100-nanosecond units

// The eight bar colours as red, green, blue: white, yellow, cyan, green, magenta, red, blue, black.
const int kBarRGB[8][3] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                           {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {0, 0, 0}};

// A capture device over a test source whose clock the test moves.
struct ClockedSource
{
    int64_t now = 5000; // any start: frame times count from VIDIOC_STREAMON
    V4L2::CaptureDevice device;
    ClockedSource()
    {
        device.Open(std::make_unique<V4L2::TestSource>([this] { return now; }), V4L2::kTestSourcePath);
    }
};

// The red, green, blue of pixel (x, y) of a width-wide blue-green-red-unused frame.
std::vector<int> PixelRGB(const std::vector<uint8_t>& bgrx, int width, int x, int y)
{
    const uint8_t* pixel = &bgrx[(size_t(y) * size_t(width) + size_t(x)) * 4];
    return {pixel[2], pixel[1], pixel[0]};
}

// Frame `frame` of a 64 x 48 source: band b (columns 8b to 8b + 7) shows bar (b + frame) mod 8,
// down the whole height; `slack` allows the pixel format's rounding.
void ExpectBars(const std::vector<uint8_t>& bgrx, int frame, int slack = 0)
{
    for (int band = 0; band < 8; ++band)
        for (int x : {band * 8, band * 8 + 7})
            for (int y : {0, 47})
            {
                const std::vector<int> actual = PixelRGB(bgrx, 64, x, y);
                const int* expected = kBarRGB[(band + frame) % 8];
                for (int channel = 0; channel < 3; ++channel)
                    EXPECT_NEAR(actual[size_t(channel)], expected[channel], slack)
                        << "frame " << frame << ", channel " << channel << " of pixel (" << x << ", " << y << ")";
            }
}

class V4L2TestSourceListing : public testing::Test
{
protected:
    void TearDown() override { V4L2::EnableTestSource(false); }
};

TEST_F(V4L2TestSourceListing, IsListedAfterTheDeviceNodesOnlyWhileEnabled)
{
    // A folder without device nodes: only the test source can be listed.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kavri-v4l2-empty-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(V4L2::ListCaptureDevices(folder.string()).empty());
    V4L2::CaptureDevice device;
    std::string error;
    EXPECT_FALSE(device.Open(V4L2::kTestSourcePath, error));
    EXPECT_EQ(std::string(V4L2::kTestSourcePath) + ": open failed: No such file or directory", error);

    V4L2::EnableTestSource(true);
    const std::vector<V4L2::DeviceInfo> listed = V4L2::ListCaptureDevices(folder.string());
    ASSERT_EQ(1u, listed.size());
    EXPECT_EQ(V4L2::kTestSourcePath, listed[0].path);
    EXPECT_EQ("Kavri Test Source", listed[0].name);
    EXPECT_TRUE(device.Open(listed[0].path, error)) << error;

    V4L2::EnableTestSource(false);
    EXPECT_TRUE(V4L2::ListCaptureDevices(folder.string()).empty());
    std::filesystem::remove_all(folder);
}

TEST(V4L2TestSource, OffersRGB24AndYUYVAtEveryEvenSizeAndIntervalsFromAHundredTwentiethToOneSecond)
{
    ClockedSource source;
    const std::vector<V4L2::FrameSizeRange> ranges = source.device.FrameSizes();
    ASSERT_EQ(2u, ranges.size());
    EXPECT_EQ(uint32_t(V4L2_PIX_FMT_RGB24), ranges[0].pixelFormat);
    EXPECT_EQ(uint32_t(V4L2_PIX_FMT_YUYV), ranges[1].pixelFormat);
    for (const V4L2::FrameSizeRange& range : ranges)
    {
        EXPECT_EQ(16, range.minWidth);
        EXPECT_EQ(1920, range.maxWidth);
        EXPECT_EQ(2, range.stepWidth);
        EXPECT_EQ(16, range.minHeight);
        EXPECT_EQ(1080, range.maxHeight);
        EXPECT_EQ(2, range.stepHeight);
        EXPECT_EQ(83333, range.minFrameInterval);
        EXPECT_EQ(10000000, range.maxFrameInterval);
    }
    int width = 0, height = 0;
    std::string error;
    ASSERT_TRUE(source.device.CurrentSize(width, height, error)) << error;
    EXPECT_EQ(640, width);
    EXPECT_EQ(480, height);
}

TEST(V4L2TestSource, SettlesOnTheNearestSizeItOffers)
{
    struct SizeCase
    {
        uint32_t pixelFormat;
        int wantedWidth, wantedHeight, width, height;
    };
    const SizeCase cases[] = {
        {V4L2_PIX_FMT_RGB24, 64, 48, 64, 48},     {V4L2_PIX_FMT_YUYV, 641, 479, 640, 478},
        {V4L2_PIX_FMT_RGB24, 8, 2, 16, 16},       {V4L2_PIX_FMT_RGB24, 4000, 3000, 1920, 1080},
        {V4L2_PIX_FMT_MJPEG, 320, 240, 320, 240}, // a format it lacks: its first one instead
    };
    for (const SizeCase& c : cases)
    {
        ClockedSource source;
        int width = c.wantedWidth, height = c.wantedHeight;
        std::string error;
        ASSERT_TRUE(source.device.Start(c.pixelFormat, width, height, 0, error)) << error;
        EXPECT_EQ(c.width, width) << c.wantedWidth << " x " << c.wantedHeight;
        EXPECT_EQ(c.height, height) << c.wantedWidth << " x " << c.wantedHeight;
        int currentWidth = 0, currentHeight = 0;
        ASSERT_TRUE(source.device.CurrentSize(currentWidth, currentHeight, error));
        EXPECT_EQ(c.width, currentWidth);
        EXPECT_EQ(c.height, currentHeight);
    }
}

TEST(V4L2TestSource, DeliversColourBarsThatMoveOneBandAFrameInEitherFormat)
{
    // RGB24 comes through exactly; YUYV through studio-range YUV and back, within rounding.
    for (const uint32_t pixelFormat : {uint32_t(V4L2_PIX_FMT_RGB24), uint32_t(V4L2_PIX_FMT_YUYV)})
    {
        ClockedSource source;
        int width = 64, height = 48;
        std::string error;
        ASSERT_TRUE(source.device.Start(pixelFormat, width, height, kTenthOfASecond, error)) << error;
        std::vector<uint8_t> frame(64 * 48 * 4);
        const int slack = pixelFormat == V4L2_PIX_FMT_YUYV ? 3 : 0;
        ASSERT_EQ(1, source.device.ReadFrame(frame.data(), error)) << error;
        ExpectBars(frame, 0, slack);
        source.now += kTenthOfASecond;
        ASSERT_EQ(1, source.device.ReadFrame(frame.data(), error)) << error;
        ExpectBars(frame, 1, slack);
    }
}

TEST(V4L2TestSource, KeepsTheRequestedIntervalWithinItsRange)
{
    struct IntervalCase
    {
        int64_t requested, kept; // 100-nanosecond units; 0 asks for none (1/30 s)
    };
    const IntervalCase cases[] = {{kTenthOfASecond, kTenthOfASecond}, {10, 83333}, {50000000, 10000000}, {0, 333333}};
    for (const IntervalCase& c : cases)
    {
        ClockedSource source;
        int width = 16, height = 16;
        std::string error;
        ASSERT_TRUE(source.device.Start(V4L2_PIX_FMT_RGB24, width, height, c.requested, error)) << error;
        std::vector<uint8_t> frame(16 * 16 * 4);
        ASSERT_EQ(1, source.device.ReadFrame(frame.data(), error)) << "frame 0 is due at once";
        EXPECT_EQ(0, source.device.ReadFrame(frame.data(), error)) << "requested " << c.requested;
        source.now += c.kept - 1;
        EXPECT_EQ(0, source.device.ReadFrame(frame.data(), error)) << "requested " << c.requested;
        source.now += 1;
        EXPECT_EQ(1, source.device.ReadFrame(frame.data(), error)) << "requested " << c.requested;
    }
}

TEST(V4L2TestSource, FillsItsQueuedBuffersInOrderAndDropsFramesThatFindNone)
{
    ClockedSource source;
    int width = 64, height = 48;
    std::string error;
    ASSERT_TRUE(source.device.Start(V4L2_PIX_FMT_RGB24, width, height, kTenthOfASecond, error)) << error;
    std::vector<uint8_t> frame(64 * 48 * 4);
    ASSERT_EQ(1, source.device.ReadFrame(frame.data(), error));
    ExpectBars(frame, 0);
    // Frames 1 to 10 fall due unread: the four queued buffers take 1 to 4, the rest are lost.
    source.now += 10 * kTenthOfASecond;
    for (int expected = 1; expected <= 4; ++expected)
    {
        ASSERT_EQ(1, source.device.ReadFrame(frame.data(), error));
        ExpectBars(frame, expected);
    }
    EXPECT_EQ(0, source.device.ReadFrame(frame.data(), error));
    source.now += kTenthOfASecond;
    ASSERT_EQ(1, source.device.ReadFrame(frame.data(), error));
    ExpectBars(frame, 11);
}

TEST(V4L2TestSource, RefusesRequestsOutOfOrderAsADeviceDoes)
{
    int64_t now = 0;
    V4L2::TestSource source([&now] { return now; });
    int capture = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    v4l2_buffer buffer = {};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    auto expectRefusal = [&](const char* what, unsigned long request, void* argument, int error) {
        errno = 0;
        EXPECT_EQ(-1, source.Control(request, argument)) << what;
        EXPECT_EQ(error, errno) << what;
    };
    expectRefusal("streaming without buffers", VIDIOC_STREAMON, &capture, EINVAL);
    expectRefusal("dequeuing before streaming", VIDIOC_DQBUF, &buffer, EINVAL);
    expectRefusal("an unknown request", VIDIOC_G_INPUT, &capture, ENOTTY);

    v4l2_requestbuffers request = {};
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_USERPTR;
    request.count = 4;
    expectRefusal("buffers of user memory", VIDIOC_REQBUFS, &request, EINVAL);
    request.memory = V4L2_MEMORY_MMAP;
    ASSERT_EQ(0, source.Control(VIDIOC_REQBUFS, &request));
    v4l2_format format = {};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    format.fmt.pix.width = 32;
    format.fmt.pix.height = 32;
    format.fmt.pix.pixelformat = V4L2_PIX_FMT_RGB24;
    expectRefusal("a new size under mapped buffers", VIDIOC_S_FMT, &format, EBUSY);
    EXPECT_EQ(nullptr, source.Map(1, 4096)) << "an offset between buffers";
    buffer.index = 0;
    ASSERT_EQ(0, source.Control(VIDIOC_QBUF, &buffer));
    expectRefusal("a buffer queued twice", VIDIOC_QBUF, &buffer, EINVAL);
    buffer.index = 4;
    expectRefusal("a buffer beyond those requested", VIDIOC_QBUF, &buffer, EINVAL);
    ASSERT_EQ(0, source.Control(VIDIOC_STREAMON, &capture));
    expectRefusal("new buffers while streaming", VIDIOC_REQBUFS, &request, EBUSY);
    // Dequeued, the buffer carries frame 0 and its number.
    ASSERT_EQ(0, source.Control(VIDIOC_DQBUF, &buffer));
    EXPECT_EQ(0u, buffer.index);
    EXPECT_EQ(0u, buffer.sequence);
    EXPECT_EQ(640u * 480u * 3u, buffer.bytesused);
    expectRefusal("no frame ready", VIDIOC_DQBUF, &buffer, EAGAIN);
}
} // namespace
