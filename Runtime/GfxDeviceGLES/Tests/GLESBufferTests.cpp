// Buffer objects and their reuse through the recording table: which pooled buffer a request
// takes, when released buffers come back, when idle ones are deleted, and how the engine's
// buffers upload.
#include <gtest/gtest.h>
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDeviceGLES/GLESBuffers.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceOpenGLES.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESTestTables.h"

using GLESTestTables::RecordingGLES;

namespace
{
// The process-wide manager emptied before and after each test, over the recording table.
class GLESBufferManager : public ::testing::Test
{
protected:
    void SetUp() override { Manager().ReleaseAll(); }
    void TearDown() override { Manager().ReleaseAll(); }
    static BufferManagerGLES& Manager() { return BufferManagerGLES::Get(); }
    void AdvanceFrames(int count)
    {
        for (int i = 0; i < count; ++i)
            Manager().AdvanceFrame();
    }
    RecordingGLES m_Recording;
};
}

TEST_F(GLESBufferManager, ARequestTakesTheSmallestPooledBufferUnderTwiceItsSize)
{
    struct Case
    {
        std::vector<size_t> pooled;
        size_t request;
        size_t taken; // 0: a new buffer
    };
    const Case cases[] = {{{1500, 2000}, 1000, 1500}, {{2000}, 1000, 0}, {{999, 1000}, 1000, 1000}, {{}, 64, 0}};
    for (const Case& c : cases)
    {
        Manager().ReleaseAll();
        for (size_t size : c.pooled)
            Manager().ReleaseBuffer(Manager().AcquireBuffer(size, kGLESBindingStaticVertex));
        // Another binding's pool is never searched.
        Manager().ReleaseBuffer(Manager().AcquireBuffer(c.request, kGLESBindingStaticIndex));
        DataBufferGLES* buffer = Manager().AcquireBuffer(c.request, kGLESBindingStaticVertex);
        EXPECT_EQ(buffer->GetSize(), c.taken ? c.taken : c.request) << c.request;
        EXPECT_EQ(Manager().GetPooledCount(kGLESBindingStaticVertex), c.pooled.size() - (c.taken ? 1 : 0));
        Manager().ReleaseBuffer(buffer);
    }
}

TEST_F(GLESBufferManager, ABufferReleasedInFlightReturnsTwoFramesAfterItsLastDraw)
{
    DataBufferGLES* buffer = Manager().AcquireBuffer(256, kGLESBindingDynamicVertex);
    buffer->RecordRender();
    Manager().ReleaseBuffer(buffer);
    EXPECT_EQ(Manager().GetPendingCount(), 1u);
    AdvanceFrames(1);
    EXPECT_EQ(Manager().GetPendingCount(), 1u);
    AdvanceFrames(1);
    EXPECT_EQ(Manager().GetPendingCount(), 0u);
    EXPECT_EQ(Manager().GetPooledCount(kGLESBindingDynamicVertex), 1u);
}

TEST_F(GLESBufferManager, IdleBuffersAreDeletedSoonerWhenLarge)
{
    struct Case
    {
        size_t size;
        int idleFramesWhenDeleted; // at the first collection with at least this many idle frames
    };
    for (const Case& c : {Case{1000000, 9}, Case{600, 59}})
    {
        Manager().ReleaseAll();
        // Start on a collection frame, with the buffer drawn there.
        while (Manager().GetFrame() % 10 != 0)
            Manager().AdvanceFrame();
        DataBufferGLES* buffer = Manager().AcquireBuffer(c.size, kGLESBindingStaticVertex);
        buffer->RecordRender();
        Manager().ReleaseBuffer(buffer);
        int idle = 0;
        m_Recording.ClearCalls();
        while (m_Recording.CountOf("DeleteBuffers") == 0 && idle < 200)
        {
            Manager().AdvanceFrame();
            ++idle;
        }
        // Collections run every tenth frame: the first one at or after the threshold.
        EXPECT_EQ(idle, (c.idleFramesWhenDeleted + 9) / 10 * 10) << c.size;
        EXPECT_EQ(Manager().GetPooledCount(kGLESBindingStaticVertex), 0u);
    }
}

namespace
{
// A device over the recording table; ES 2.0 without range mapping unless the driver lists it.
class GLESRecordedBuffers : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        BufferManagerGLES::Get().ReleaseAll();
        if (GetParam())
            m_Recording.Driver().extensions = "GL_EXT_map_buffer_range";
        m_Device = static_cast<GfxDeviceGLES*>(
            CreateGfxDeviceGLESWithTables(kGfxRendererOpenGLES20, &GLESTestTables::ScriptedLookup));
        // The level's entries were looked up by name: record the mapping calls again.
        const GLESFunctions recording = GLESTestTables::MakeRecordingGLESTable();
        m_Recording.Table().MapBufferRange = recording.MapBufferRange;
        m_Recording.Table().FlushMappedBufferRange = recording.FlushMappedBufferRange;
        m_Recording.Table().UnmapBuffer = recording.UnmapBuffer;
        m_Recording.ClearCalls();
    }
    void TearDown() override
    {
        KAVRI_DELETE(m_Device, kMemGfxDevice);
        BufferManagerGLES::Get().ReleaseAll();
    }
    RecordingGLES m_Recording;
    GfxDeviceGLES* m_Device = nullptr;
};
}

TEST_P(GLESRecordedBuffers, UpdatesUploadWholeAndAModeChangeTakesANewBufferObject)
{
    VertexBuffer* buffer = m_Device->CreateVertexBuffer();
    const uint8_t data[64] = {};
    m_Device->UpdateVertexBuffer(*buffer, kGfxBufferModeStatic, sizeof(data), data);
    EXPECT_EQ(m_Recording.CountOf("BufferData"), 1);
    EXPECT_EQ(m_Recording.CountOf("BufferSubData"), 0);
    const DataBufferGLES* first = static_cast<VertexBufferGLES*>(buffer)->State().buffer;
    m_Device->UpdateVertexBuffer(*buffer, kGfxBufferModeDynamic, sizeof(data), data);
    EXPECT_NE(static_cast<VertexBufferGLES*>(buffer)->State().buffer, first);
    EXPECT_EQ(static_cast<VertexBufferGLES*>(buffer)->State().buffer->GetBinding(), kGLESBindingDynamicVertex);

    // Null data allocates the storage and uploads nothing.
    IndexBuffer* indices = m_Device->CreateIndexBuffer();
    m_Recording.ClearCalls();
    m_Device->UpdateIndexBuffer(*indices, kGfxBufferModeStatic, 32, nullptr);
    const std::vector<GLESTestTables::Call> uploads = m_Recording.CallsOf("BufferData");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].args,
              (std::vector<double>{double(GL_ELEMENT_ARRAY_BUFFER), 32.0, 0.0, double(GL_STATIC_DRAW)}));
    m_Device->DeleteIndexBuffer(indices);
    m_Device->DeleteVertexBuffer(buffer);
}

TEST_P(GLESRecordedBuffers, WritesMapWhenTheDriverCanAndStageOtherwise)
{
    const bool mapping = GetParam();
    for (int mode : {kGfxBufferModeStatic, kGfxBufferModeDynamic})
    {
        VertexBuffer* buffer = m_Device->CreateVertexBuffer();
        m_Device->UpdateVertexBuffer(*buffer, mode, 48, nullptr);
        m_Recording.ClearCalls();
        void* pointer = m_Device->BeginWriteVertices(*buffer, 0, 48);
        BufferStateGLES& state = static_cast<VertexBufferGLES*>(buffer)->State();
        if (mapping)
        {
            // The recording driver maps nothing: the write falls back to the staging array.
            EXPECT_EQ(m_Recording.CountOf("MapBufferRange"), 1);
        }
        ASSERT_NE(pointer, nullptr);
        memset(pointer, 7, 48);
        m_Device->EndWriteVertices(*buffer, 48);
        EXPECT_EQ(m_Recording.CountOf("BufferSubData"), 1);
        // A static buffer's staging array goes once written; a dynamic one keeps it.
        EXPECT_EQ(state.staging.capacity() != 0, mode != kGfxBufferModeStatic) << mode;
        m_Device->DeleteVertexBuffer(buffer);
    }
}

INSTANTIATE_TEST_SUITE_P(RangeMapping, GLESRecordedBuffers, ::testing::Bool());
