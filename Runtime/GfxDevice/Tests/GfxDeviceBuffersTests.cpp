// The device's shared buffers grow to powers of two and are reused while large enough;
// the custom indexed draw goes through the custom index buffer.
#include <gtest/gtest.h>
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"

namespace
{
TEST(GfxDeviceSharedBuffers, CustomIndexBufferGrowsToPowersOfTwo)
{
    RecordingGfxDevice device;
    IndexBuffer* buffer = device.GetCustomIndexBuffer(100);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->GetCapacity(), 128u);
    const int updates = device.updates;
    // 120 indices still fit the 128 from the first call, so the same object comes back without an
    // update. 129 no longer fit and take it to 256; the growth happens inside the same object,
    // which is why the old pointer can be asked for its new capacity.
    EXPECT_EQ(device.GetCustomIndexBuffer(120), buffer);
    EXPECT_EQ(device.updates, updates) << "reused as it is";
    device.GetCustomIndexBuffer(129);
    EXPECT_EQ(buffer->GetCapacity(), 256u);
}

TEST(GfxDeviceSharedBuffers, CustomIndexBufferAbsentOnDevicesWithoutBuffers)
{
    RecordingGfxDevice device;
    device.failBufferCreation = true;
    EXPECT_EQ(device.GetCustomIndexBuffer(100), nullptr);
}

TEST(GfxDeviceSharedBuffers, WhiteColorBufferHoldsWhiteForARoundedUpCount)
{
    RecordingGfxDevice device;
    uint32_t stride = 0;
    VertexBuffer* buffer = device.GetWhiteVertexColorBuffer(5, stride);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(stride, 4u);
    // Five colours are rounded up to eight, and 8 * 4 bytes make 32. A later request for 8 is
    // therefore met by the buffer as it stands.
    EXPECT_EQ(buffer->GetCapacity(), 32u);
    const uint32_t* colors = reinterpret_cast<const uint32_t*>(static_cast<MemoryVertexBuffer*>(buffer)->GetData());
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(colors[i], 0xFFFFFFFFu);
    const int updates = device.updates;
    EXPECT_EQ(device.GetWhiteVertexColorBuffer(8, stride), buffer);
    EXPECT_EQ(device.updates, updates);
}

TEST(GfxDeviceSharedBuffers, CustomIndexedDrawCopiesTheIndicesAndReportsLockFailures)
{
    RecordingGfxDevice device;
    VertexBuffer* vertices = device.CreateVertexBuffer();
    device.UpdateVertexBuffer(*vertices, kGfxBufferModeStatic, 64, nullptr);
    VertexStreamSource stream{vertices, 16};
    const uint16_t indices[] = {2, 1, 0};
    device.DrawCustomIndexed(indices, 3, &stream, 1, 0, 3, nullptr, ChannelAssigns());
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].indices, (std::vector<uint16_t>{2, 1, 0}));

    ConsoleCapture console;
    // With mapping refused the indices have nowhere to go. The draw is dropped with a console
    // message, so the count stays at the one draw made before.
    device.failMapping = true;
    device.DrawCustomIndexed(indices, 3, &stream, 1, 0, 3, nullptr, ChannelAssigns());
    EXPECT_EQ(device.draws.size(), 1u);
    EXPECT_TRUE(console.Contains("Failed to lock custom index buffer"));
    device.DeleteVertexBuffer(vertices);
}

TEST(GfxDeviceSharedBuffers, ResetReleasesOnlyDynamicStorageWhenAsked)
{
    // Counts the releases and owns no storage. It sets its mode directly, since the mode is what
    // the device selects by when it releases dynamic storage.
    struct CountingBuffer : VertexBuffer
    {
        explicit CountingBuffer(int mode) { m_Mode = mode; }
        void ReleaseStorage() override { released++; }
        bool IsStorageLost() const override { return false; }
        int released = 0;
    };
    RecordingGfxDevice device;
    CountingBuffer staticBuffer(kGfxBufferModeStatic), dynamicBuffer(kGfxBufferModeDynamic),
        streaming(kGfxBufferModeStreaming);
    device.RegisterVertexBuffer(&staticBuffer);
    device.RegisterVertexBuffer(&dynamicBuffer);
    device.RegisterVertexBuffer(&streaming);
    device.RegisterVertexBuffer(&dynamicBuffer); // registering again does not list it twice
    device.ReleaseDynamicBuffers();
    EXPECT_EQ(staticBuffer.released, 0);
    EXPECT_EQ(dynamicBuffer.released, 1);
    EXPECT_EQ(streaming.released, 1);
    // Releases the static buffer for the first time and the dynamic one for the second. A count of
    // 2, and not 3 or 4, also shows that the repeated registration left a single entry.
    device.ReleaseAllBuffers();
    EXPECT_EQ(staticBuffer.released, 1);
    EXPECT_EQ(dynamicBuffer.released, 2);
}
}
