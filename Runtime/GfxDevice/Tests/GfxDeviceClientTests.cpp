// The device client and its worker: one scripted run of device calls reaches a recording
// device identically directly, through the client without render thread and through the
// client with its render thread (on the full queue and on a ring of a few KiB that wraps and
// makes both sides wait); state proxies, compute resource arrays, presents, display lists
// (failed recordings, lists calling lists) and the stop on a command the worker cannot decode.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Utility/VersionedHandle.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxShaderServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxPropertyResolver.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Tests/Support/ConsoleCapture.h"

namespace
{
// The direct route puts nothing in front of the device and supplies the reference trace. The
// client route performs calls on the calling thread, and the render thread route passes them
// through a command queue to a worker thread.
enum ClientRoute
{
    kRouteDirect,
    kRouteClient,
    kRouteRenderThread
};

struct ClientRouteCase
{
    const char* name;
    ClientRoute route;
    // In bytes. The direct route has no queue and passes 0.
    size_t queueSize;
};

// The recording device with whatever stands in front of it for the route.
class DeviceOnRoute
{
public:
    // On the direct route m_Client stays null and Device() hands out the recording device itself.
    // Otherwise the client is given `real` by reference, so `real` has to outlive it.
    explicit DeviceOnRoute(const ClientRouteCase& route)
    {
        if (route.route == kRouteDirect)
            return;
        m_Client = new GfxDeviceClient(route.route == kRouteRenderThread, false, route.queueSize);
        m_Client->AdoptRealDevice(real, route.route == kRouteRenderThread);
    }
    // The client is held by a raw pointer and may run a thread that calls into `real`, so it has
    // to be deleted here, before the members are destroyed.
    ~DeviceOnRoute() { Finish(); }
    DeviceOnRoute(const DeviceOnRoute&) = delete;
    DeviceOnRoute& operator=(const DeviceOnRoute&) = delete;

    GfxDevice& Device() { return m_Client ? static_cast<GfxDevice&>(*m_Client) : real; }
    GfxDeviceClient* Client() { return m_Client; }
    // Ends the client (the render thread has performed everything when this returns).
    void Finish()
    {
        // Deleting null does nothing, so a test may call Finish() itself and the destructor may
        // call it again. Once the pointer is null, Device() falls back to the recording device.
        delete m_Client;
        m_Client = nullptr;
    }

    // Public so that a test can read the recorded calls. With a render thread that thread appends
    // to them, so they may be read only after Finish() or after a call that waits for it.
    RecordingGfxDevice real;

private:
    GfxDeviceClient* m_Client = nullptr;
};

// Gives each of the 16 elements its own value, so a swapped or dropped element changes the trace:
// with seed 1 element 4 is 2.0 and element 15 is 4.75. Quarters are exact in a float, so rounding
// cannot make two routes differ.
Matrix4x4f ScriptMatrix(float seed)
{
    Matrix4x4f matrix;
    for (int i = 0; i < 16; ++i)
        matrix.m_Data[i] = seed + float(i) * 0.25f;
    return matrix;
}

// Byte i is i * 13 + seed, cut to 8 bits: with seed 1 the bytes run 1, 14, 27, and byte 20 is 261
// - 256 = 5. The seed tells blocks apart and the step reveals data that arrives shifted.
std::vector<uint8_t> ScriptBytes(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(i * 13 + seed);
    return bytes;
}

// One frame's worth of every kind of call: states, transforms, fixed function, surfaces,
// buffers and draws, textures (one upload larger than half of a small ring), immediate mode,
// the dynamic buffer, compute and names, read-back and presents.
void RunDeviceScript(GfxDevice& device)
{
    device.InvalidateState();
    device.SetMaxBufferedFrames(2);
    device.BeginFrame();
    device.SetViewport(RectInt(1, 2, 300, 200));
    device.SetScissorRect(RectInt(4, 5, 60, 70));
    device.DisableScissor();
    device.SetWireframe(true);
    device.SetSRGBWrite(true);
    device.SetUserBackfaceMode(true);
    device.SetForceCullMode(kCullFront);
    device.SetInvertProjectionMatrix(true);

    GfxBlendState blendDescription;
    blendDescription.srcBlend = kBlendSrcAlpha;
    GfxDepthState depthDescription;
    depthDescription.depthWrite = false;
    GfxStencilState stencilDescription;
    stencilDescription.stencilEnable = true;
    GfxRasterState rasterDescription;
    rasterDescription.depthBias = 3;
    // The state objects go straight from creation into use. Behind the client they are its own
    // proxies, which have to be turned into the real device's states before the call gets there.
    device.SetBlendState(device.CreateBlendState(blendDescription), 0.5f);
    device.SetDepthState(device.CreateDepthState(depthDescription));
    device.SetStencilState(device.CreateStencilState(stencilDescription), 7);
    device.SetRasterState(device.CreateRasterState(rasterDescription));

    device.SetWorldMatrix(ScriptMatrix(1.0f));
    device.SetViewMatrix(ScriptMatrix(2.0f));
    device.SetProjectionMatrix(ScriptMatrix(3.0f));
    device.SetLODFade(0.75f);
    device.SetLightmapST(Vector4f(1.0f, 2.0f, 3.0f, 4.0f));
    device.SetBackfaceMode(true);
    device.SetFFLighting(true, false, 3);
    GfxMaterialParams material;
    material.diffuse[1] = 0.5f;
    material.shininess = 8.0f;
    device.SetMaterial(material);
    const float color[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    device.SetColor(color);
    device.SetAmbient(color);
    GfxFogParams fog;
    fog.mode = 2;
    fog.density = 0.25f;
    device.EnableFog(fog);
    device.DisableFog();
    GfxVertexLight light;
    light.color[0] = 1.0f;
    light.type = 1;
    device.SetLight(2, light);
    device.DisableLights(3);
    device.SetGlobalDepthBias(1.5f, 2.5f);
    device.Clear(kGfxClearAll, ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f), 1.0f, 9);

    RenderSurfaceHandle color0 = device.CreateRenderColorSurface(21, 64, 32, 1, 24, kTexDim2D, 4, 0);
    RenderSurfaceHandle depth0 = device.CreateRenderDepthSurface(22, 64, 32, 1, kTexDim2D, 2, 0);
    GfxRenderTargetSetup setup;
    setup.color[0] = color0;
    setup.colorCount = 1;
    setup.depth = depth0;
    device.SetRenderTargets(setup);
    device.SetSurfaceFlags(color0, 4, 4);
    device.DiscardContents(depth0);
    GfxRenderTargetSetup backBuffer;
    backBuffer.color[0] = device.GetBackBufferColorSurface();
    backBuffer.colorCount = 1;
    backBuffer.depth = device.GetBackBufferDepthSurface();
    // The back buffer is bound again before the two surfaces are destroyed, so neither is a
    // current target when it goes. The grab has to come between the two steps, as it writes into
    // color0.
    device.SetRenderTargets(backBuffer);
    device.GrabIntoRenderTexture(color0, RenderSurfaceHandle(), 1, 2, 3, 4);
    device.DestroyRenderSurface(color0);
    device.DestroyRenderSurface(depth0);

    const std::vector<uint8_t> vertexBytes = ScriptBytes(96, 1);
    const uint16_t indexValues[6] = {0, 1, 2, 2, 1, 3};
    VertexBuffer* vertices = device.CreateVertexBuffer();
    device.UpdateVertexBuffer(*vertices, kGfxBufferModeDynamic, vertexBytes.size(), vertexBytes.data());
    IndexBuffer* indices = device.CreateIndexBuffer();
    device.UpdateIndexBuffer(*indices, kGfxBufferModeStatic, sizeof(indexValues), indexValues);
    // Covers bytes 24 to 47 of the 96. EndWriteVertices belongs to a successful begin only, which
    // is why it sits inside the condition.
    if (void* written = device.BeginWriteVertices(*vertices, 24, 24))
    {
        memset(written, 0x3c, 24);
        device.EndWriteVertices(*vertices, 24);
    }
    const VertexChannelsLayout layout = VertexChannelsLayout::FromChannelMask(1);
    VertexDeclaration* declaration = device.GetVertexDeclaration(layout);
    // Both streams read the same buffer with different strides. At 24 bytes per vertex the 96
    // bytes hold the 4 vertices the range names.
    const VertexStreamSource streams[2] = {{vertices, 24}, {vertices, 12}};
    DrawBuffersRange range;
    range.indexCount = 6;
    range.vertexCount = 4;
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, 0);
    device.DrawBuffers(indices, streams, 2, &range, 1, declaration, channels);
    device.SetVertexBufferName(vertices, "script vertices");
    // The buffers are deleted right after the draw that uses them. Behind a render thread the draw
    // may still be waiting in the queue at this point, so the deletion has to be queued behind it
    // and not take effect at once.
    device.DeleteVertexBuffer(vertices);
    device.DeleteIndexBuffer(indices);

    const std::vector<uint8_t> smallTexture = ScriptBytes(64, 2);
    // 50 * 50 texels of 4 bytes make the 10000. On the 12 KiB ring such an upload cannot wait for
    // the whole block to fit beside other commands, so it exercises the path that passes data in
    // pieces.
    const std::vector<uint8_t> largeTexture = ScriptBytes(10000, 3);
    device.UploadTexture2D(31, kTexDim2D, smallTexture.data(), int(smallTexture.size()), 4, 4, 4, 1, 0, 0, 0);
    device.UploadTexture2D(32, kTexDim2D, largeTexture.data(), int(largeTexture.size()), 50, 50, 4, 1, 0, 0, 0);
    device.SetTexture(0, 1, 1, 31, kTexDim2D, 0.5f);
    device.SetTextureParams(31, kTexDim2D, 1, 0, 2, true, 0);
    device.SetTextureName(31, "script texture");
    device.DeleteTexture(32);

    device.ImmediateBegin(kPrimitiveTriangles, nullptr);
    device.ImmediateColor(1.0f, 0.0f, 0.0f, 1.0f);
    device.ImmediateVertex(0.0f, 0.0f, 0.0f);
    device.ImmediateVertex(1.0f, 0.0f, 0.0f);
    device.ImmediateVertex(0.0f, 1.0f, 0.0f);
    device.ImmediateEnd();

    void* chunkVertices = nullptr;
    uint16_t* chunkIndices = nullptr;
    // Room for 3 vertices of 12 bytes, the 36 bytes filled below, and 3 indices. The order
    // matters: the chunk is filled while it is held, released with the counts really used, and
    // drawn only after that.
    if (device.GetDynamicVBO().GetChunk(12, 3, 3, kPrimitiveTriangles, &chunkVertices, &chunkIndices))
    {
        memset(chunkVertices, 0x11, 36);
        const uint16_t chunk[3] = {0, 1, 2};
        memcpy(chunkIndices, chunk, sizeof(chunk));
        device.GetDynamicVBO().ReleaseChunk(3, 3);
        device.GetDynamicVBO().DrawChunk(channels, declaration);
    }

    // A pass's programs with their values: the values travel with the call.
    GpuProgram* stagePrograms[kShaderStageCount] = {};
    const GpuProgramParameters* stageParameters[kShaderStageCount] = {};
    const uint8_t* stageValues[kShaderStageCount] = {};
    uint32_t stageSizes[kShaderStageCount] = {};
    const std::vector<uint8_t> vertexValues = ScriptBytes(48, 4), fragmentValues = ScriptBytes(20, 5);
    stageValues[kShaderStageVertex] = vertexValues.data();
    stageSizes[kShaderStageVertex] = uint32_t(vertexValues.size());
    stageValues[kShaderStageFragment] = fragmentValues.data();
    stageSizes[kShaderStageFragment] = uint32_t(fragmentValues.size());
    device.SetShadersThreadable(stagePrograms, stageParameters, stageValues, stageSizes);
    // The sizes stay at 48 and 20 while the pointers become null, so this second call brings
    // stages that name a size but have no values to copy.
    stageValues[kShaderStageVertex] = stageValues[kShaderStageFragment] = nullptr;
    device.SetShadersThreadable(stagePrograms, stageParameters, stageValues, stageSizes);

    device.DrawNullGeometry(kPrimitivePoints, 5, 2);
    device.SetStereoTarget(1);
    device.InsertCustomMarker(77);
    uint8_t pixels[2 * 2 * 4] = {};
    // A read-back has to wait for its result: the pixels are checked on the next line with no
    // other call in between. Index 15 is the last of the 2 * 2 * 4 bytes, so the whole block must
    // have been filled.
    EXPECT_TRUE(device.CaptureScreenshot(0, 0, 2, 2, pixels));
    EXPECT_EQ(pixels[15], 0x5a);
    device.EndFrame();
    device.PresentBackBuffer();
    // A second, nearly empty frame. Its start follows a present, which takes the client through
    // its wait for the frame before.
    device.BeginFrame();
    device.SetViewport(RectInt(0, 0, 10, 10));
    device.EndFrame();
    device.PresentBackBuffer();
    device.FinishRendering();
}

std::vector<std::string> TraceOfRoute(const ClientRouteCase& route)
{
    DeviceOnRoute run(route);
    RunDeviceScript(run.Device());
    // Ends the render thread before the calls are copied, so the trace is complete and nobody is
    // still appending to it.
    run.Finish();
    return run.real.calls;
}

const ClientRouteCase kClientRoutes[] = {
    {"client without render thread", kRouteClient, kGfxCommandQueueSize},
    {"client with render thread", kRouteRenderThread, kGfxCommandQueueSize},
    {"render thread on a 12 KiB ring", kRouteRenderThread, 12 * 1024},
};

TEST(GfxDeviceClientThreads, EveryRouteGivesTheDeviceTheSameCalls)
{
    const std::vector<std::string> direct = TraceOfRoute({"direct", kRouteDirect, 0});
    // Guards the comparison below: if the script recorded nothing, empty traces would agree on
    // every route and the test would pass without showing anything.
    ASSERT_GT(direct.size(), 60u);
    for (const ClientRouteCase& route : kClientRoutes)
    {
        const std::vector<std::string> trace = TraceOfRoute(route);
        EXPECT_EQ(trace, direct) << route.name;
    }
}

TEST(GfxDeviceClientThreads, ARingOfAFewKiBWrapsOftenAndBothSidesWait)
{
    // Many small commands and a streamed upload on a ring that holds two chunks and a little:
    // the writer waits for room and the reader for commands, many times over.
    const ClientRouteCase direct{"direct", kRouteDirect, 0};
    const ClientRouteCase tiny{"tiny ring", kRouteRenderThread, 9 * 1024};
    std::vector<std::string> traces[2];
    const ClientRouteCase* routes[2] = {&direct, &tiny};
    for (int i = 0; i < 2; ++i)
    {
        DeviceOnRoute run(*routes[i]);
        GfxDevice& device = run.Device();
        const std::vector<uint8_t> texture = ScriptBytes(30000, 9);
        for (int step = 0; step < 2000; ++step)
        {
            device.SetWorldMatrix(ScriptMatrix(float(step)));
            device.SetViewport(RectInt(step, 0, 4, 4));
            // True at steps 0, 500, 1000 and 1500, so there are four uploads. Each is 100 * 75 * 4
            // = 30000 bytes, more than three times the whole ring, and can get through only while
            // the reader is emptying it.
            if (step % 500 == 0)
                device.UploadTexture2D(40, kTexDim2D, texture.data(), int(texture.size()), 100, 75, 4, 1, 0, 0, 0);
        }
        device.FinishRendering();
        run.Finish();
        traces[i] = run.real.calls;
    }
    // Two calls for each of the 2000 steps, four uploads and the closing FinishRendering: 4005.
    // Checking the direct trace first makes sure that the comparison is made against a full one.
    ASSERT_EQ(traces[0].size(), 2000u * 2 + 4 + 1);
    EXPECT_EQ(traces[1], traces[0]);
}

// Both modes go through GfxDeviceClient. Without the render thread its work is done on the calling
// thread, so the same expectations can be checked with and without concurrency.
struct ClientModeCase
{
    const char* name;
    bool threaded;
};
const ClientModeCase kClientModes[] = {{"without render thread", false}, {"with render thread", true}};

// Counts the calls whose text starts with `prefix`. A prefix match leaves the arguments out of
// account, but it would also count a longer call name with the same beginning.
size_t CountCalls(const std::vector<std::string>& calls, const std::string& prefix)
{
    size_t count = 0;
    for (const std::string& call : calls)
        count += call.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
    return count;
}

TEST(GfxDeviceClientThreads, EachDescriptionIsCreatedOnceAndSharesItsProxy)
{
    for (const ClientModeCase& mode : kClientModes)
    {
        RecordingGfxDevice real;
        {
            // The inner scope ends the client, and with it the render thread, before the recorded
            // calls are read. `real` is declared outside because the client keeps using it until
            // then.
            GfxDeviceClient client(mode.threaded, false, 64 * 1024);
            client.AdoptRealDevice(real, mode.threaded);
            GfxBlendState opaque;
            GfxBlendState blended;
            blended.dstBlend = kBlendOneMinusSrcAlpha;
            const DeviceBlendState* first = client.CreateBlendState(opaque);
            // The client looks the description up by its contents, so an equal one yields the very
            // same pointer. Code holding such a pointer can compare states by address.
            EXPECT_EQ(client.CreateBlendState(opaque), first) << mode.name;
            EXPECT_NE(client.CreateBlendState(blended), first) << mode.name;
            GfxRasterState raster;
            EXPECT_EQ(client.CreateRasterState(raster), client.CreateRasterState(raster)) << mode.name;
            client.SetBlendState(first, 0.0f);
            client.FinishRendering();
        }
        EXPECT_EQ(CountCalls(real.calls, "CreateBlendState"), 2u) << mode.name;
        // Two requests with one raster description reached the device as a single creation; the
        // blend count is 2 because two different descriptions were used.
        EXPECT_EQ(CountCalls(real.calls, "CreateRasterState"), 1u) << mode.name;
        EXPECT_EQ(real.calls.back(), "FinishRendering") << mode.name;
        // The device was given its own first blend state and not the client's proxy.
        // FinishRendering being the last entry also shows that ending the client sends no further
        // call.
        EXPECT_EQ(real.calls[real.calls.size() - 2], "SetBlendState blend#1 0") << mode.name;
    }
}

TEST(GfxDeviceClientThreads, CallsThatChangeNothingWriteNothing)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing. A failed
        // ASSERT inside one leaves that lambda only, and the loop still finishes and compares the
        // case.
        void (*run)(GfxDevice& client);
        std::vector<std::string> expected; // before the closing FinishRendering
    };
    const Case cases[] = {
        {"a write of 0 bytes",
         [](GfxDevice& client) {
             VertexBuffer* buffer = client.CreateVertexBuffer();
             client.UpdateVertexBuffer(*buffer, kGfxBufferModeDynamic, 32, nullptr);
             // A size of 0 asks for the whole buffer when the write begins, but at the end it
             // means that nothing was written. The expected trace therefore has no write between
             // the update and the deletion.
             EXPECT_NE(client.BeginWriteVertices(*buffer, 0, 0), nullptr) << "the whole buffer";
             client.EndWriteVertices(*buffer, 0);
             client.DeleteVertexBuffer(buffer);
         },
         {"CreateVertexBuffer vb#1", "UpdateVertexBuffer vb#1 1 32 nodata", "DeleteVertexBuffer vb#1"}},
        {"a dynamic chunk without the indices it asked for",
         [](GfxDevice& client) {
             void* vertices = nullptr;
             uint16_t* indices = nullptr;
             ASSERT_TRUE(client.GetDynamicVBO().GetChunk(12, 3, 3, kPrimitiveTriangles, &vertices, &indices));
             memset(vertices, 0, 36);
             // Three indices were asked for and none were used. An indexed chunk without indices
             // has nothing to draw, so neither the chunk nor the draw may reach the device.
             client.GetDynamicVBO().ReleaseChunk(3, 0);
             client.GetDynamicVBO().DrawChunk(ChannelAssigns(), nullptr);
         },
         {}},
        {"null objects deleted",
         [](GfxDevice& client) {
             RenderSurfaceHandle surface;
             client.DestroyRenderSurface(surface);
             TextureCombinersHandle combiners = nullptr;
             client.DeleteTextureCombiners(combiners);
             ComputeProgramHandle program = nullptr;
             client.DestroyComputeProgram(program);
             client.DeleteVertexBuffer(nullptr);
         },
         {}},
        {"more combiner stages than texture units",
         [](GfxDevice& client) {
             // One more than the limit in force, whatever that is. The client answers null itself,
             // before it looks at the stages, which are null here.
             EXPECT_EQ(client.CreateTextureCombiners(GetGraphicsCaps().maxTexUnits + 1, nullptr, nullptr, false, false),
                       nullptr);
         },
         {}},
        {"the projection flip set to what it is",
         [](GfxDevice& client) { client.SetInvertProjectionMatrix(client.GetInvertProjectionMatrix()); },
         {}},
        {"a light beyond the eighth", [](GfxDevice& client) { client.SetLight(8, GfxVertexLight()); }, {}},
        {"a frame start without a present pending (no wait)",
         [](GfxDevice& client) { client.BeginFrame(); },
         {"BeginFrame"}},
    };
    for (const Case& c : cases)
    {
        RecordingGfxDevice real;
        {
            GfxDeviceClient client(true, false, 64 * 1024);
            client.AdoptRealDevice(real, true);
            c.run(client);
            client.FinishRendering();
        }
        // The cases are const, so the closing call is appended to a copy. It also serves as the
        // marker: for a case that expects nothing it must be the only call that arrived.
        std::vector<std::string> expected = c.expected;
        expected.push_back("FinishRendering");
        EXPECT_EQ(real.calls, expected) << c.name;
    }
}

// A recording device that also writes down each compute resource update with its arrays.
class ComputeResourceRecorder : public RecordingGfxDevice
{
public:
    void UpdateComputeResources(unsigned textureCount, const TextureID* textures, const int* textureBindPoints,
                                unsigned samplerCount, const uint32_t* samplers, unsigned inputCount,
                                const ComputeBufferID* inputBuffers, const int* inputBindPoints, unsigned outputCount,
                                const ComputeBufferID* outputBuffers, const TextureID* outputTextures,
                                const uint32_t* outputBindPoints) override
    {
        std::string line = "UpdateComputeResources";
        // Appends the count and then, for each index, one value from every array passed. Counts
        // and elements are written together, so an array that arrives short, shifted or paired
        // with the wrong one changes the line: three textures with their bind points give " 3: 11
        // 0 12 1 13 2".
        auto add = [&line](unsigned count, auto... arrays) {
            line += " " + std::to_string(count) + ":";
            for (unsigned i = 0; i < count; ++i)
                ((line += " " + std::to_string(arrays[i])), ...);
        };
        add(textureCount, textures, textureBindPoints);
        add(samplerCount, samplers);
        add(inputCount, inputBuffers, inputBindPoints);
        add(outputCount, outputBuffers, outputTextures, outputBindPoints);
        calls.push_back(line);
    }
};

TEST(GfxDeviceClientThreads, ComputeResourcesReachTheDeviceElementByElement)
{
    // The values differ across the arrays, so one array delivered in place of another cannot go
    // unnoticed. The four counts also differ where they can, 3, 1, 2 and 1.
    const TextureID textures[3] = {11, 12, 13};
    const int textureBinds[3] = {0, 1, 2};
    const uint32_t samplers[1] = {7};
    const ComputeBufferID inputs[2] = {21, 22};
    const int inputBinds[2] = {3, 4};
    const ComputeBufferID outputs[1] = {31};
    const TextureID outputTextures[1] = {32};
    const uint32_t outputBinds[1] = {5};
    const std::vector<std::string> expected = {"UpdateComputeResources 3: 11 0 12 1 13 2 1: 7 2: 21 3 22 4 1: 31 32 5"};
    for (const ClientModeCase& mode : kClientModes)
    {
        ComputeResourceRecorder real;
        {
            GfxDeviceClient client(mode.threaded, false, 64 * 1024);
            client.AdoptRealDevice(real, mode.threaded);
            client.UpdateComputeResources(3, textures, textureBinds, 1, samplers, 2, inputs, inputBinds, 1, outputs,
                                          outputTextures, outputBinds);
            client.FinishRendering();
        }
        EXPECT_EQ(real.CallsOf({"UpdateComputeResources"}), expected) << mode.name;
    }
}

// Stands in for the skinning work. outVertices points to a pointer because the buffer is mapped
// after the request is filled in, so the address is read when the job runs; where the mapping gave
// none, there is nothing to write.
void MarkSkinnedVertices(void* data)
{
    const SkinMeshInfo& info = *static_cast<const SkinMeshInfo*>(data);
    if (*info.outVertices != nullptr)
        std::memset(*info.outVertices, 0x5A, info.byteSize);
}

TEST(GfxDeviceClientThreads, ASkinningJobOfTheClientsHandleEndsOnTheRealDeviceAndFreesTheHandle)
{
    for (const ClientModeCase& mode : kClientModes)
    {
        RecordingGfxDevice real;
        {
            GfxDeviceClient client(mode.threaded, false, 64 * 1024);
            client.AdoptRealDevice(real, mode.threaded);
            VertexBuffer* buffer = client.CreateVertexBuffer();
            const uint8_t zeros[64] = {};
            client.UpdateVertexBuffer(*buffer, kGfxBufferModeDynamic, 64, zeros);
            void* mapped = nullptr;
            SkinMeshInfo info;
            // The handle comes from the client and not from the real device, so the client has to
            // connect it with the job that the real device ends, and take it back afterwards.
            info.skinHandle = client.AllocateSkinHandle();
            info.outVertices = &mapped;
            info.vertexBuffer = buffer;
            info.byteSize = 64;
            const VersionedHandle first = info.skinHandle;
            client.BeginSkinningJobs(&MarkSkinnedVertices, &info, 1);
            client.EndSkinningJob(first);
            client.FinishRendering();
            // The ended job's slot is free again: a frame's handle does not stay taken.
            const VersionedHandle next = client.AllocateSkinHandle();
            // Compares the slot index and not the whole handle. A reused slot may carry a new
            // version, so that an old handle to it can be told from the new one.
            EXPECT_EQ(VersionedHandleAllocator::GetIndex(next), VersionedHandleAllocator::GetIndex(first)) << mode.name;
            // No job was begun for this second handle; ending it hands the slot back before the
            // client goes.
            client.EndSkinningJob(next);
            client.DeleteVertexBuffer(buffer);
        }
        // The vertices are unmapped (and so may be drawn) before anything that follows the end.
        const auto unmapped = std::find_if(real.calls.begin(), real.calls.end(), [](const std::string& call) {
            return call.compare(0, 16, "EndWriteVertices") == 0;
        });
        const auto finished = std::find(real.calls.begin(), real.calls.end(), "FinishRendering");
        EXPECT_EQ(1u, CountCalls(real.calls, "EndWriteVertices")) << mode.name;
        EXPECT_TRUE(unmapped < finished) << mode.name;
    }
}

// A device that skins on the GPU and keeps what each skinning request named.
class GpuSkinningRecorder : public RecordingGfxDevice
{
public:
    // Remembers the real buffers in the order of creation. The client returns proxies to the test,
    // so this list is how the test learns which real buffer stands behind each of them.
    VertexBuffer* CreateVertexBuffer() override
    {
        created.push_back(RecordingGfxDevice::CreateVertexBuffer());
        return created.back();
    }
    // The address of `pose` is just a recognisable token. It can be compared but must not be read
    // through, because no GpuSkinningBuffer lives there; deleting it accordingly does nothing.
    GpuSkinningBuffer* CreateGpuSkinningBuffer() override { return reinterpret_cast<GpuSkinningBuffer*>(&pose); }
    void DeleteGpuSkinningBuffer(GpuSkinningBuffer*) override {}
    void SkinOnGpu(VertexBuffer* source, VertexBuffer* influences, int vertexCount, uint32_t channelMask,
                   int bonesPerVertex, VertexBuffer* destination, GpuSkinningBuffer* skinPose, uint32_t flags) override
    {
        // The request may come from a thread other than the test's, so the list is guarded. The
        // test reads it without the lock, after the client and its threads have ended.
        std::lock_guard<std::mutex> lock(mutex);
        requests.push_back(
            {source, influences, destination, skinPose, vertexCount, channelMask, bonesPerVertex, flags});
    }
    struct Request
    {
        VertexBuffer *source, *influences, *destination;
        GpuSkinningBuffer* pose;
        int vertexCount;
        uint32_t channelMask;
        int bonesPerVertex;
        uint32_t flags;
    };
    int pose = 0;
    std::vector<VertexBuffer*> created;
    std::vector<Request> requests;
    std::mutex mutex;
};

TEST(GfxDeviceClientThreads, AGpuSkinningRequestReachesTheDeviceWithItsOwnBuffers)
{
    for (const ClientModeCase& mode : kClientModes)
    {
        SCOPED_TRACE(mode.name);
        GpuSkinningRecorder real;
        {
            GfxDeviceClient client(mode.threaded, false, 64 * 1024);
            client.AdoptRealDevice(real, mode.threaded);
            VertexBuffer* source = client.CreateVertexBuffer();
            VertexBuffer* influences = client.CreateVertexBuffer();
            VertexBuffer* destination = client.CreateVertexBuffer();
            GpuSkinningBuffer* pose = client.CreateGpuSkinningBuffer();
            client.SkinOnGpu(source, influences, 7, 0x83u, 4, destination, pose, GfxDevice::kGpuSkinFlush);
            // Everything the request names has to stay alive until it has been performed, so the
            // deletions come after this wait.
            client.FinishRendering();
            client.DeleteGpuSkinningBuffer(pose);
            for (VertexBuffer* buffer : {source, influences, destination})
                client.DeleteVertexBuffer(buffer);
        }
        ASSERT_EQ(3u, real.created.size());
        ASSERT_EQ(1u, real.requests.size());
        const GpuSkinningRecorder::Request& request = real.requests[0];
        // Creation order ties the two sides together: the first buffer made was the source, the
        // second the influences, the third the destination. A proxy passed on untranslated would
        // match none of them.
        EXPECT_EQ(real.created[0], request.source);
        EXPECT_EQ(real.created[1], request.influences) << "the mesh's influence buffer, not the client's proxy";
        EXPECT_EQ(real.created[2], request.destination);
        EXPECT_EQ(reinterpret_cast<GpuSkinningBuffer*>(&real.pose), request.pose);
        EXPECT_EQ(7, request.vertexCount);
        EXPECT_EQ(0x83u, request.channelMask);
        EXPECT_EQ(4, request.bonesPerVertex);
        EXPECT_EQ(uint32_t(GfxDevice::kGpuSkinFlush), request.flags);
    }
}

TEST(GfxDeviceClientThreads, TwoPresentsWithoutAFrameStartSignalOnce)
{
    RecordingGfxDevice real;
    GfxDeviceClient client(true, false, 64 * 1024);
    client.AdoptRealDevice(real, true);
    client.PresentBackBuffer();
    client.PresentBackBuffer();
    client.FinishRendering();
    // The presents are counted one by one, giving 2, but the signal is a single flag: the first
    // attempt to take it succeeds and the second finds it gone. Counting signals as well would let
    // a later frame start pass without waiting for its own present.
    GfxCommandHandshake& handshake = client.GetWorker()->GetHandshake();
    EXPECT_EQ(handshake.GetLastPresentedFrame(), 2u);
    EXPECT_TRUE(handshake.TryWaitForPresent());
    EXPECT_FALSE(handshake.TryWaitForPresent());
}

TEST(GfxDeviceClientThreads, AFenceIsPassedOnceTheRenderThreadReadsIt)
{
    RecordingGfxDevice real;
    GfxDeviceClient client(true, false, 64 * 1024);
    client.AdoptRealDevice(real, true);
    // Reading the next fence number does not use it up: the insertion below still gets 1.
    EXPECT_EQ(client.GetNextCPUFence(), 1u);
    client.SetViewport(RectInt(0, 0, 1, 1));
    const uint32_t fence = client.InsertCPUFence();
    EXPECT_EQ(fence, 1u);
    // The fence is written behind the viewport command, so returning from this wait means that the
    // render thread has read past both. Asking for HasPassedFence without the wait would be a race
    // with that thread.
    client.WaitOnCPUFence(fence);
    EXPECT_TRUE(client.GetWorker()->GetHandshake().HasPassedFence(fence));
}

// A pass context the lists never look into (this layer has no properties to look up).
const Tintral::ShaderPassContext& NoPassContext()
{
    static const char s_Unused = 0;
    // The address of a static byte gives a valid reference to pass along. It holds no context, so
    // anything that read a member through it would read unrelated memory.
    return *reinterpret_cast<const Tintral::ShaderPassContext*>(&s_Unused);
}

TEST(GfxDeviceClientThreads, AFailedRecordingIsPerformedOnceAndGivesNoList)
{
    for (const ClientModeCase& mode : kClientModes)
    {
        RecordingGfxDevice real;
        {
            GfxDeviceClient client(mode.threaded, false, 64 * 1024);
            client.AdoptRealDevice(real, mode.threaded);
            const std::vector<uint8_t> texture = ScriptBytes(16, 4);
            ASSERT_TRUE(client.BeginRecording());
            client.SetViewport(RectInt(1, 1, 2, 2));
            client.UploadTexture2D(50, kTexDim2D, texture.data(), 16, 2, 2, 4, 1, 0, 0, 0);
            client.DisableScissor();
            // Read without waiting for the render thread. That works because commands written
            // during a recording are held back, even the ones that could not be kept in a list.
            EXPECT_TRUE(real.calls.empty()) << mode.name << ": nothing is performed while recording";
            // Starts as a non-null pointer that is no list, so the null found afterwards must have
            // been stored by EndRecording. It must not be called or released.
            GfxDisplayList* list = reinterpret_cast<GfxDisplayList*>(&client);
            // The texture upload is what cannot be recorded. It spoils the recording as a whole,
            // yet the calls before and after it still have to be performed, in their order.
            EXPECT_FALSE(client.EndRecording(&list, NoPassContext())) << mode.name;
            EXPECT_EQ(list, nullptr) << mode.name;
            EXPECT_FALSE(client.IsRecording()) << mode.name;
            client.FinishRendering();
        }
        // Viewport, upload, scissor and FinishRendering. A fifth call would mean that part of the
        // failed recording was performed twice.
        ASSERT_EQ(real.calls.size(), 4u) << mode.name;
        EXPECT_EQ(real.calls[0], "SetViewport (1 1 2 2)") << mode.name;
        // 19 is the length of "UploadTexture2D 50 ", trailing space included, so a texture ID that
        // merely starts with 50 would not match.
        EXPECT_EQ(real.calls[1].compare(0, 19, "UploadTexture2D 50 "), 0) << mode.name << ": " << real.calls[1];
        EXPECT_EQ(real.calls[2], "DisableScissor") << mode.name;
    }
}

// The properties of a pass whose sheet holds none of the names: a recording keeps every name
// bound. Resolving is the shader layer's; nothing here resolves.
class KeepEveryName : public GfxPropertyResolver
{
public:
    float Resolve(const ShaderPropertyBoundFloat& value) const override { return value.value; }
    Vector4f Resolve(const ShaderPropertyBoundVector& value) const override
    {
        return Vector4f(value.x.value, value.y.value, value.z.value, value.w.value);
    }
    ShaderPropertyBoundFloat Bind(const ShaderPropertyBoundFloat& value) const override { return value; }
    ShaderPropertyBoundVector Bind(const ShaderPropertyBoundVector& value) const override { return value; }
};

TEST(GfxDeviceClientThreads, ARecordedMaterialPlaysAsSetMaterialWithNamedValuesRefreshed)
{
    // Literal values play as recorded; a value bound to a property name is a patch site that
    // every call refreshes (to the default here, where no property can be looked up).
    const KeepEveryName properties;
    ShaderPropertyBoundVector ambient, diffuse, specular, emission;
    ambient.x.value = 0.25f;
    diffuse.y.value = 0.5f;
    specular.z.value = 2.0f;
    specular.z.name = 17; // named: refreshed at each call
    emission.w.value = 1.0f;
    ShaderPropertyBoundFloat shininess;
    shininess.value = 8.0f;
    shininess.name = 18;
    for (const ClientModeCase& mode : kClientModes)
    {
        RecordingGfxDevice direct;
        // Specular and shininess are not set here, although 2 and 8 are recorded for them: both
        // carry a name, so a play puts the looked-up value in their place.
        GfxMaterialParams expected;
        expected.ambient[0] = 0.25f;
        expected.diffuse[1] = 0.5f;
        expected.emissive[3] = 1.0f;
        direct.SetMaterial(expected);

        RecordingGfxDevice real;
        {
            GfxDeviceClient client(mode.threaded, false, 64 * 1024);
            client.AdoptRealDevice(real, mode.threaded);
            ASSERT_TRUE(client.BeginRecording());
            client.SetMaterialFromProperties(ambient, diffuse, specular, emission, shininess, properties);
            GfxDisplayList* list = nullptr;
            ASSERT_TRUE(client.EndRecording(&list, NoPassContext())) << mode.name;
            list->Call(NoPassContext());
            client.FinishRendering();
            list->Release();
        }
        // Ending the recording already performs it once, and Call performs it again, hence the
        // same line twice. The first play refreshes the named values too, so the two do not
        // differ.
        EXPECT_EQ(real.calls, (std::vector<std::string>{direct.calls[0], direct.calls[0], "FinishRendering"}))
            << mode.name;
    }
}

// Notes the set-ups that read the caller's property sheet: whether they get the sheet.
class SheetNotingDevice : public RecordingGfxDevice
{
public:
    void SetShadersMainThread(GpuProgram* const*, const Tintral::PropertySheet* properties) override
    {
        calls.push_back(std::string("SetShadersMainThread") +
                        (properties == sheet ? " with the sheet" : " with another sheet"));
    }
    const Tintral::PropertySheet* sheet = nullptr;
};

TEST(GfxDeviceClientThreads, ProgramsBoundWithTheCallersSheetWhileRecordingReachTheDeviceBeforeTheRecordingEnds)
{
    // Programs whose values the device reads from the sheet are bound with it: performed, that
    // reads the caller's sheet, so the recording is performed once, waited for, and not kept.
    static const char s_SheetStandIn = 0;
    const Tintral::PropertySheet& sheet = *reinterpret_cast<const Tintral::PropertySheet*>(&s_SheetStandIn);
    for (const ClientModeCase& mode : kClientModes)
    {
        SCOPED_TRACE(mode.name);
        SheetNotingDevice real;
        real.sheet = &sheet;
        GfxDeviceClient client(mode.threaded, false, 64 * 1024);
        client.AdoptRealDevice(real, mode.threaded);
        // The second round checks that a recording that gave no list leaves the client able to
        // start a new one.
        for (int setUp = 0; setUp < 2; ++setUp)
        {
            ASSERT_TRUE(client.BeginRecording());
            GpuProgram* const programs[kShaderStageCount] = {};
            client.SetShadersMainThread(programs, &sheet);
            GfxDisplayList* list = nullptr;
            EXPECT_FALSE(client.EndRecording(&list, NoPassContext()));
            EXPECT_EQ(list, nullptr);
            // Read before any other wait: the end of the recording waited for the play.
            EXPECT_EQ(real.calls, std::vector<std::string>{"SetShadersMainThread with the sheet"}) << setUp;
            // The recorded calls may be changed from this thread because the failed recording was
            // waited for and nothing has been sent since.
            real.calls.clear();
        }
    }
}

// Combiner set-ups: stage records name a texture and say where the shader layer would find it.
// The stand-in resolution gives each stage the texture currently bound to its name, a
// scale-offset and a colour of its own; a texture found outside the sheet is named for a patch,
// one found nowhere makes the set-up unrecordable.
enum CombinerTextureSource
{
    kFromSheet,
    kFromGlobals,
    kFoundNowhere
};
struct CombinerStageStandIn
{
    int32_t name;
    CombinerTextureSource source;
};
// Indexed by the texture name, so names must lie between 0 and 3. Changing an entry between two
// plays imitates a property that has been given another texture.
TextureID g_TextureOfName[4] = {};

// Answers for the shader layer while it exists: the combiner stages and texture patches.
class CombinerStandInServices final : public GfxShaderServices
{
public:
    // Takes the place of the registered services and remembers them; the destructor puts them
    // back. An instance therefore has to outlive the client calls that rely on it, which is why
    // the tests declare it first.
    CombinerStandInServices() : m_Previous(GetGfxShaderServices()) { RegisterGfxShaderServices(this); }
    ~CombinerStandInServices() { RegisterGfxShaderServices(&m_Previous); }
    CombinerStandInServices(const CombinerStandInServices&) = delete;
    CombinerStandInServices& operator=(const CombinerStandInServices&) = delete;

    size_t GetCombinerStageSize() const override { return sizeof(CombinerStageStandIn); }

    bool ResolveCombinerStages(const void* stages, int count, const Tintral::PropertySheet&,
                               GfxTextureBinding* bindings, float (*scaleOffsets)[4], float (*colors)[4],
                               int32_t* patchNames) override
    {
        const CombinerStageStandIn* records = static_cast<const CombinerStageStandIn*>(stages);
        bool refreshable = true;
        // Each stage gets values that name its index. Stage 1 has the scale-offset 2, 3, 0.5, 1
        // and the red value 0.25 * 2 = 0.5, so stages that arrive in the wrong order show in the
        // trace.
        for (int i = 0; i < count; ++i)
        {
            bindings[i].texture = g_TextureOfName[records[i].name];
            bindings[i].dimension = 2;
            const float scaleOffset[4] = {2.0f, 3.0f, 0.5f, float(i)};
            const float color[4] = {0.25f * float(i + 1), 0.0f, 0.0f, 1.0f};
            memcpy(scaleOffsets[i], scaleOffset, sizeof(scaleOffset));
            memcpy(colors[i], color, sizeof(color));
            // The caller may pass null when it has no use for patch names. -1 marks a stage whose
            // texture is kept as resolved; another value is the name to look up again at each
            // play.
            if (patchNames)
                patchNames[i] = records[i].source == kFromGlobals ? records[i].name : -1;
            // One stage that cannot be refreshed decides the result, but the loop still fills in
            // the rest: the set-up is performed once with these values even when it cannot be
            // recorded.
            refreshable = refreshable && records[i].source != kFoundNowhere;
        }
        return refreshable;
    }

    bool LookUpPatchTexture(int32_t name, int32_t, int dimension, const Tintral::ShaderPassContext&,
                            GfxTextureBinding& binding) override
    {
        binding.texture = g_TextureOfName[name];
        // A patch that leaves the dimension open gets 2, the same value ResolveCombinerStages
        // writes, so a refreshed binding prints like a resolved one.
        binding.dimension = dimension == kTexDimAny ? 2 : dimension;
        return true;
    }

private:
    GfxShaderServices& m_Previous;
};

// Writes down each threadable combiner set-up with the values it got.
class CombinerNotingDevice : public RecordingGfxDevice
{
public:
    TextureCombinersHandle CreateTextureCombiners(int stageCount, const void*, const Tintral::PropertySheet* properties,
                                                  bool, bool) override
    {
        // The threadable call brings arrays without a count, so the count is kept from the
        // creation. The handle is the address of this one member, which limits the device to a
        // single set of combiners at a time.
        m_StageCount = stageCount;
        calls.push_back(std::string("CreateTextureCombiners") + (properties ? " with a sheet" : ""));
        return &m_StageCount;
    }
    void DeleteTextureCombiners(TextureCombinersHandle& combiners) override { combiners = nullptr; }
    void SetTextureCombiners(TextureCombinersHandle, const Tintral::PropertySheet&) override
    {
        calls.push_back("SetTextureCombiners with the sheet");
    }
    void SetTextureCombinersThreadable(TextureCombinersHandle combiners, const GfxTextureBinding* bindings,
                                       const float (*scaleOffsets)[4], const float (*colors)[4]) override
    {
        // Null combiners switch the stages off. The arrays may not be read in that case, so the
        // call is noted before they are touched.
        if (combiners == nullptr)
            return calls.push_back("SetTextureCombinersThreadable none");
        std::string line = "SetTextureCombinersThreadable";
        for (int i = 0; i < m_StageCount; ++i)
            line += " " + std::to_string(bindings[i].texture) + "/" + std::to_string(bindings[i].dimension) + " " +
                    FormatFloats(scaleOffsets[i]) + " " + FormatFloats(colors[i]);
        calls.push_back(line);
    }

private:
    static std::string FormatFloats(const float* values)
    {
        char text[64];
        snprintf(text, sizeof(text), "%g,%g,%g,%g", values[0], values[1], values[2], values[3]);
        return text;
    }
    int m_StageCount = 0;
};

TEST(GfxDeviceClientThreads, CombinerSetUpsCarryResolvedValuesAndRefreshTexturesFoundOutsideTheSheet)
{
    // Serialized, the client resolves the stages' values and the device gets them as plain
    // values, never the sheet. Recorded, a texture found outside the sheet is looked up again at
    // every call of the list; one found nowhere could not be, so that recording gives no list.
    CombinerStandInServices shaderLayer;
    const int units = GetGraphicsCaps().maxTexUnits;
    // The limit is a global, so it is set to the two stages used here and put back at the end for
    // the tests that follow.
    GetGraphicsCaps().maxTexUnits = 2;
    static const char s_SheetStandIn = 0;
    const Tintral::PropertySheet& sheet = *reinterpret_cast<const Tintral::PropertySheet*>(&s_SheetStandIn);
    // What ResolveCombinerStages produces for stages 0 and 1, in the "%g" form of FormatFloats:
    // the scale-offset, then the colour. The texture and its dimension are written in front of it
    // for each play.
    const std::string stage0 = " 2,3,0.5,0 0.25,0,0,1";
    const std::string stage1 = " 2,3,0.5,1 0.5,0,0,1";
    struct Case
    {
        const char* what;
        CombinerTextureSource second;
        bool recorded;
        std::vector<std::string> performed; // each play, after the textures are rebound
    };
    const Case cases[] = {
        {"not recorded", kFromGlobals, false, {"SetTextureCombinersThreadable 11/2" + stage0 + " 12/2" + stage1}},
        {"recorded, second texture from the globals",
         kFromGlobals,
         true,
         {"SetTextureCombinersThreadable 11/2" + stage0 + " 12/2" + stage1,
          "SetTextureCombinersThreadable 11/2" + stage0 + " 22/2" + stage1}},
        {"recorded, second texture from the sheet",
         kFromSheet,
         true,
         {"SetTextureCombinersThreadable 11/2" + stage0 + " 12/2" + stage1,
          "SetTextureCombinersThreadable 11/2" + stage0 + " 12/2" + stage1}},
        {"recorded, second texture found nowhere",
         kFoundNowhere,
         true,
         {"SetTextureCombinersThreadable 11/2" + stage0 + " 12/2" + stage1}},
    };
    for (const Case& c : cases)
        for (const ClientModeCase& mode : kClientModes)
        {
            SCOPED_TRACE(std::string(c.what) + ", " + mode.name);
            // Set again for each run because the run before ended with 21 and 22 in these entries.
            g_TextureOfName[1] = 11;
            g_TextureOfName[2] = 12;
            const CombinerStageStandIn stages[2] = {{1, kFromSheet}, {2, c.second}};
            CombinerNotingDevice real;
            std::vector<std::string> expected = {"CreateTextureCombiners"};
            {
                GfxDeviceClient client(mode.threaded, false, 64 * 1024);
                client.AdoptRealDevice(real, mode.threaded);
                TextureCombinersHandle combiners = client.CreateTextureCombiners(2, stages, nullptr, false, false);
                if (c.recorded)
                {
                    ASSERT_TRUE(client.BeginRecording());
                }
                client.SetTextureCombiners(combiners, sheet);
                client.SetTextureCombiners(nullptr, sheet);
                GfxDisplayList* list = nullptr;
                if (c.recorded)
                {
                    // The recording is performed here for the first time, still with textures 11
                    // and 12. It gives no list when the second texture was found nowhere, which is
                    // why that case expects a single play.
                    EXPECT_EQ(client.EndRecording(&list, NoPassContext()), c.second != kFoundNowhere);
                }
                // Rebound after the first play. The second play must show 22 for a stage found in
                // the globals, while stage 0, resolved from the sheet, keeps 11.
                g_TextureOfName[1] = 21;
                g_TextureOfName[2] = 22;
                if (list != nullptr)
                {
                    list->Call(NoPassContext());
                    list->Release();
                }
                client.DeleteTextureCombiners(combiners);
                client.FinishRendering();
            }
            const bool direct = !mode.threaded && !c.recorded; // the real device resolves the sheet itself
            // Each play holds two calls, the set-up and the null one that switches the combiners
            // off. On the direct path the device sees both in the sheet form, so the prepared line
            // is replaced there.
            for (const std::string& play : c.performed)
            {
                expected.push_back(direct ? "SetTextureCombiners with the sheet" : play);
                expected.push_back(direct ? "SetTextureCombiners with the sheet"
                                          : "SetTextureCombinersThreadable none");
            }
            expected.push_back("FinishRendering");
            EXPECT_EQ(real.CallsOf({"CreateTextureCombiners", "SetTextureCombiners", "SetTextureCombinersThreadable",
                                    "FinishRendering"}),
                      expected);
        }
    GetGraphicsCaps().maxTexUnits = units;
}

TEST(GfxDeviceClientThreads, CombinersKeepACopyOfTheStagesTheirCreationIsPerformedFrom)
{
    // A creation written into a recording is performed when the recording ends, after the pass
    // that owned the stage records may have changed or gone: the device must get the records as
    // they were at the call.
    struct StageNamingDevice : RecordingGfxDevice
    {
        TextureCombinersHandle CreateTextureCombiners(int stageCount, const void* stages, const Tintral::PropertySheet*,
                                                      bool, bool) override
        {
            std::string line = "CreateTextureCombiners";
            for (int i = 0; i < stageCount; ++i)
                line += " " + std::to_string(static_cast<const CombinerStageStandIn*>(stages)[i].name);
            calls.push_back(line);
            return &m_Made;
        }
        void DeleteTextureCombiners(TextureCombinersHandle& combiners) override { combiners = nullptr; }
        int m_Made = 0;
    };
    CombinerStandInServices shaderLayer;
    const int units = GetGraphicsCaps().maxTexUnits;
    GetGraphicsCaps().maxTexUnits = 2;
    for (const ClientModeCase& mode : kClientModes)
    {
        SCOPED_TRACE(mode.name);
        StageNamingDevice real;
        {
            GfxDeviceClient client(mode.threaded, false, 64 * 1024);
            client.AdoptRealDevice(real, mode.threaded);
            std::vector<CombinerStageStandIn> stages = {{1, kFromSheet}, {2, kFromSheet}};
            ASSERT_TRUE(client.BeginRecording());
            TextureCombinersHandle combiners = client.CreateTextureCombiners(2, stages.data(), nullptr, false, false);
            ASSERT_NE(combiners, nullptr);
            // Overwrites both records in place: the size is unchanged, so the vector keeps its
            // storage and the pointer passed to the client now leads to name 3. A client that had
            // kept only the pointer would make the device log "3 3" in place of "1 2".
            stages.assign(2, CombinerStageStandIn{3, kFromSheet});
            GfxDisplayList* list = nullptr;
            EXPECT_FALSE(client.EndRecording(&list, NoPassContext())) << "a creation is not recorded";
            client.DeleteTextureCombiners(combiners);
            client.FinishRendering();
        }
        EXPECT_EQ(real.CallsOf({"CreateTextureCombiners"}), std::vector<std::string>{"CreateTextureCombiners 1 2"});
    }
    GetGraphicsCaps().maxTexUnits = units;
}

TEST(GfxDeviceClientThreads, CombinersTheRealDeviceRefusesAreRefusedAtTheCall)
{
    // The real device refuses any stage that reads texture name 3 (as a device refuses a combine
    // mode or a texture dimension it cannot do); behind a render thread its own creation would
    // come too late for the pass to hear of it.
    struct RefusingDevice : RecordingGfxDevice
    {
        bool AcceptsTextureCombiners(int stageCount, const void* stages, const Tintral::PropertySheet*) const override
        {
            for (int i = 0; i < stageCount; ++i)
                if (static_cast<const CombinerStageStandIn*>(stages)[i].name == 3)
                    return false;
            return true;
        }
        TextureCombinersHandle CreateTextureCombiners(int stageCount, const void* stages,
                                                      const Tintral::PropertySheet* properties, bool, bool) override
        {
            calls.push_back("CreateTextureCombiners");
            // Creation applies the same test as the question asked beforehand, so the two cannot
            // disagree. The call is noted even when it is refused, which would expose a client
            // that passes such a request on.
            return AcceptsTextureCombiners(stageCount, stages, properties) ? &m_Made : nullptr;
        }
        void DeleteTextureCombiners(TextureCombinersHandle& combiners) override { combiners = nullptr; }
        int m_Made = 0;
    };
    CombinerStandInServices shaderLayer;
    const int units = GetGraphicsCaps().maxTexUnits;
    GetGraphicsCaps().maxTexUnits = 2;
    struct Case
    {
        const char* what;
        std::vector<CombinerStageStandIn> stages;
        bool made;
    };
    // The third case names no texture the device objects to; it fails on the limit of two units
    // set above. That check is the client's own and has to hold for the question as well as for
    // the creation.
    const Case cases[] = {
        {"stages the device takes", {{1, kFromSheet}, {2, kFromSheet}}, true},
        {"a stage it refuses", {{1, kFromSheet}, {3, kFromSheet}}, false},
        {"more stages than texture units", {{1, kFromSheet}, {2, kFromSheet}, {1, kFromSheet}}, false},
    };
    for (const ClientModeCase& mode : kClientModes)
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(mode.name) + ", " + c.what);
            RefusingDevice real;
            {
                GfxDeviceClient client(mode.threaded, false, 64 * 1024);
                client.AdoptRealDevice(real, mode.threaded);
                EXPECT_EQ(client.AcceptsTextureCombiners(int(c.stages.size()), c.stages.data(), nullptr), c.made);
                TextureCombinersHandle combiners =
                    client.CreateTextureCombiners(int(c.stages.size()), c.stages.data(), nullptr, false, false);
                EXPECT_EQ(combiners != nullptr, c.made);
                // In the refused cases the handle is null, and deleting it has to pass without
                // effect.
                client.DeleteTextureCombiners(combiners);
                client.FinishRendering();
            }
            // A refused creation writes nothing: the real device never hears of it.
            EXPECT_EQ(real.CallsOf({"CreateTextureCombiners"}).size(), c.made ? 1u : 0u);
        }
    GetGraphicsCaps().maxTexUnits = units;
}

TEST(GfxDeviceClientThreads, ProgramValuesWithPatchSitesAreRecordedAndRefreshedAtEveryCall)
{
    // The fragment stage's buffer holds two vectors: the first a literal, the second found
    // outside the pass's sheet (a patch site reading `live`). Without patch sites values would
    // replay stale, so such a recording fails.
    struct Case
    {
        const char* what;
        bool withPatches;
    };
    const Case cases[] = {{"with patch sites", true}, {"without", false}};
    for (const Case& c : cases)
        for (const ClientModeCase& mode : kClientModes)
        {
            SCOPED_TRACE(std::string(c.what) + ", " + mode.name);
            RecordingGfxDevice real;
            // Set before the device is adopted, so the client finds a threadable device and lets
            // the threadable shader form through.
            real.SetThreadable(true);
            GfxDeviceClient client(mode.threaded, false, 64 * 1024);
            client.AdoptRealDevice(real, mode.threaded);
            // The patch keeps the address of this array, and each play reads it there. It
            // therefore has to outlive the list, and must not change while a play is still under
            // way.
            float live[4] = {5, 6, 7, 8};
            const float recorded[8] = {1, 2, 3, 4, 5, 6, 7, 8};
            GpuProgram* const programs[kShaderStageCount] = {};
            const GpuProgramParameters* const parameters[kShaderStageCount] = {};
            const uint8_t* buffers[kShaderStageCount] = {};
            uint32_t sizes[kShaderStageCount] = {};
            buffers[kShaderStageFragment] = reinterpret_cast<const uint8_t*>(recorded);
            sizes[kShaderStageFragment] = sizeof(recorded);
            GfxPatchTables fragmentPatches;
            // The final 16 places the patch at the second vector: four floats of 4 bytes come
            // before it. The source is the address of `live`, stored as an integer.
            fragmentPatches.tables[kGfxPatchVector].push_back(
                GfxPatch{42, uint64_t(reinterpret_cast<uintptr_t>(live)), 16});
            const GfxPatchTables* patches[kShaderStageCount] = {};
            if (c.withPatches)
                patches[kShaderStageFragment] = &fragmentPatches;

            ASSERT_TRUE(client.BeginRecording());
            client.SetShadersThreadableRecorded(programs, parameters, buffers, sizes, patches);
            GfxDisplayList* list = nullptr;
            EXPECT_EQ(client.EndRecording(&list, NoPassContext()), c.withPatches);
            client.FinishRendering();
            // Copies the bytes into floats instead of casting the pointer, as a byte vector
            // promises no float alignment. The values are the last ones the device received, so it
            // is called after FinishRendering.
            auto played = [&real] {
                const std::vector<uint8_t>& bytes = real.LastShaderValues(kShaderStageFragment);
                std::vector<float> values(bytes.size() / sizeof(float));
                memcpy(values.data(), bytes.data(), bytes.size());
                return values;
            };
            EXPECT_EQ(played(), (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8}));
            // Without patch sites there is no list to replay. The check above has already shown
            // that the values were still performed once.
            if (list == nullptr)
                continue;
            live[0] = 50;
            live[3] = 80;
            list->Call(NoPassContext());
            client.FinishRendering();
            // The literal first vector stays as recorded. The second follows `live`: its first and
            // last values change to 50 and 80, and 6 and 7 are read again unchanged.
            EXPECT_EQ(played(), (std::vector<float>{1, 2, 3, 4, 50, 6, 7, 80}));
            list->Release();
        }
}

TEST(GfxDeviceClientThreads, AFenceInsertedWhileRecordingIsCountedOnceWhateverTheListsPlays)
{
    RecordingGfxDevice real;
    GfxDeviceClient client(true, false, 64 * 1024);
    client.AdoptRealDevice(real, true);
    struct Case
    {
        const char* what;
        int plays;
    };
    const Case cases[] = {{"a list never played", 0}, {"a list played twice", 2}};
    uint32_t expected = 0;
    for (const Case& c : cases)
    {
        ASSERT_TRUE(client.BeginRecording());
        client.SetViewport(RectInt(1, 1, 1, 1));
        const uint32_t fence = client.InsertCPUFence();
        // The number is given out at the call, although the commands around it are being held back
        // for the list.
        EXPECT_EQ(fence, ++expected) << c.what;
        GfxDisplayList* list = nullptr;
        ASSERT_TRUE(client.EndRecording(&list, NoPassContext())) << c.what;
        for (int i = 0; i < c.plays; ++i)
            list->Call(NoPassContext());
        // Returns: the render thread has counted the fence without the list being played.
        client.WaitOnCPUFence(fence);
        client.FinishRendering();
        // In the second case the fence is 2 and the count must be 2. Had the fence been stored in
        // the list, the play at the end of the recording and the two calls would have counted it
        // three times, taking the count from 1 to 4.
        EXPECT_EQ(client.GetWorker()->GetHandshake().GetFenceCount(), fence) << c.what;
        EXPECT_EQ(client.GetNextCPUFence(), fence + 1) << c.what;
        list->Release();
    }
}

TEST(GfxDeviceClientThreads, AListThatCallsAListPlaysBothEveryTime)
{
    for (const ClientModeCase& mode : kClientModes)
    {
        RecordingGfxDevice real;
        GfxDisplayList* inner = nullptr;
        GfxDisplayList* outer = nullptr;
        {
            GfxDeviceClient client(mode.threaded, false, 64 * 1024);
            client.AdoptRealDevice(real, mode.threaded);
            ASSERT_TRUE(client.BeginRecording());
            client.SetViewport(RectInt(1, 1, 1, 1));
            ASSERT_TRUE(client.EndRecording(&inner, NoPassContext())) << mode.name;
            ASSERT_TRUE(client.BeginRecording());
            client.SetScissorRect(RectInt(2, 2, 2, 2));
            // Called during a recording, the inner list becomes part of the outer one, between the
            // scissor and the second viewport. The outer list takes a reference, since its owner
            // may release the inner list before the outer one is played.
            inner->Call(NoPassContext());
            client.SetViewport(RectInt(3, 3, 3, 3));
            ASSERT_TRUE(client.EndRecording(&outer, NoPassContext())) << mode.name;
            outer->Call(NoPassContext());
            outer->Call(NoPassContext());
            client.FinishRendering();
            // Each play raises the depth and has to lower it again, nested plays included. A value
            // left above 0 would mean that the worker still believes it is inside a list.
            EXPECT_EQ(client.GetWorker()->GetPlaybackDepth(), 0) << mode.name;
            EXPECT_EQ(inner->GetRefCount(), 2) << mode.name << ": its owner's and the outer list's";
            EXPECT_EQ(outer->GetRefCount(), 1) << mode.name;
        }
        // Both lists outlive the client that recorded them. Releasing the outer one destroys it
        // and drops its reference, which brings the inner count back to 1.
        outer->Release();
        EXPECT_EQ(inner->GetRefCount(), 1) << mode.name;
        inner->Release();
        const std::string innerCall = "SetViewport (1 1 1 1)";
        const std::vector<std::string> outerCalls = {"SetScissorRect (2 2 2 2)", innerCall, "SetViewport (3 3 3 3)"};
        // The inner list is performed once when its own recording ends. The outer sequence follows
        // three times, once at the end of its recording and once for each of the two calls, making
        // 11 calls with FinishRendering.
        std::vector<std::string> expected = {innerCall};
        for (int played = 0; played < 3; ++played)
            expected.insert(expected.end(), outerCalls.begin(), outerCalls.end());
        expected.push_back("FinishRendering");
        EXPECT_EQ(real.calls, expected) << mode.name;
    }
}

TEST(GfxDeviceClientThreads, OnlyTheOuterOwnershipPairHandsTheDeviceOver)
{
    RecordingGfxDevice real;
    GfxDeviceClient client(true, false, 64 * 1024);
    client.AdoptRealDevice(real, true);
    EXPECT_TRUE(client.IsSerializing());
    // Takes the device over from the render thread, so calls are performed directly from here on.
    // The pairs nest: the second acquire only adds a level, and the release that matches it must
    // not hand the device back.
    client.AcquireThreadOwnership();
    EXPECT_FALSE(client.IsSerializing());
    client.AcquireThreadOwnership();
    client.SetViewport(RectInt(5, 5, 5, 5)); // performed here, on the main thread
    // Read with no wait in between. This holds only because the call ran on this thread; a queued
    // one might not have arrived yet.
    EXPECT_EQ(real.calls, std::vector<std::string>{"SetViewport (5 5 5 5)"});
    client.ReleaseThreadOwnership();
    EXPECT_FALSE(client.IsSerializing());
    client.ReleaseThreadOwnership();
    EXPECT_TRUE(client.IsSerializing());
    // After the outer release the commands are queued again, so this one needs the FinishRendering
    // below before the trace can be compared.
    client.DisableScissor();
    client.FinishRendering();
    EXPECT_EQ(real.calls, (std::vector<std::string>{"SetViewport (5 5 5 5)", "DisableScissor", "FinishRendering"}));
}

namespace
{
// Notes which thread holds the device and whether one took it while another still held it (an
// OpenGL context cannot be made current on a thread while it is current on another).
class OwnershipCheckingDevice : public RecordingGfxDevice
{
public:
    void AcquireThreadOwnership() override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // A default-constructed thread id stands for no holder. Taking the device again on the
        // thread that already has it is allowed; taking it while another thread has it is what
        // gets counted.
        if (m_Holder != std::thread::id() && m_Holder != std::this_thread::get_id())
            ++takenWhileHeld;
        m_Holder = std::this_thread::get_id();
    }
    void ReleaseThreadOwnership() override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // Only the holder can give the device up. A release from another thread leaves the holder
        // in place, so the overlap is still noticed at the next acquire.
        if (m_Holder == std::this_thread::get_id())
            m_Holder = std::thread::id();
    }
    int takenWhileHeld = 0;

private:
    std::mutex m_Lock;
    std::thread::id m_Holder;
};
}

TEST(GfxDeviceClientThreads, TheRenderThreadGivesTheDeviceUpBeforeTheMainThreadTakesItBack)
{
    OwnershipCheckingDevice real;
    {
        GfxDeviceClient client(true, false, 64 * 1024);
        client.AdoptRealDevice(real, true);
        // Gives the render thread work to do, so that it is active with the device when the main
        // thread asks for it.
        client.SetViewport(RectInt(1, 1, 1, 1));
        client.AcquireThreadOwnership();
        client.ReleaseThreadOwnership();
        client.FinishRendering();
    }
    // Read after the client has ended, so the take-overs at start-up and shutdown count as well as
    // the explicit pair.
    EXPECT_EQ(real.takenWhileHeld, 0);
}

// In front of a threadable device the client is threadable too: binding programs from the main
// thread is the misuse the refusal names (nothing reaches the device), the threadable form
// passes.
TEST(GfxDeviceClientThreads, InFrontOfAThreadableDeviceOnlyTheThreadableShaderFormPasses)
{
    for (bool threaded : {false, true})
    {
        SCOPED_TRACE(threaded ? "render thread" : "no render thread");
        ConsoleCapture console;
        RecordingGfxDevice real;
        real.SetThreadable(true);
        GfxDeviceClient client(threaded, false, 64 * 1024);
        client.AdoptRealDevice(real, threaded);
        EXPECT_TRUE(client.IsThreadable());
        GpuProgram* const programs[kShaderStageCount] = {};
        const GpuProgramParameters* const parameters[kShaderStageCount] = {};
        const uint8_t* const buffers[kShaderStageCount] = {};
        const uint32_t sizes[kShaderStageCount] = {};
        // Refused with a console message and without a queued command, so the device's trace
        // starts with the threadable call that follows. No sheet is needed, as the refusal comes
        // before it would be used.
        client.SetShadersMainThread(programs, nullptr);
        client.SetShadersThreadable(programs, parameters, buffers, sizes);
        client.FinishRendering();
        EXPECT_EQ(real.calls,
                  (std::vector<std::string>{"SetShadersThreadable 000000 0/0,0/0,0/0,0/0,0/0,0/0", "FinishRendering"}));
        EXPECT_TRUE(console.Contains("Don't call SetShadersMainThread on threadable device!"));
    }
}

TEST(GfxDeviceClientThreads, TheNullDeviceRunsBehindTheClient)
{
    GfxDevice* client = CreateGfxDeviceClient(kGfxRendererNull, kGfxCreateThreaded);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->GetRenderer(), kGfxRendererNull);
    EXPECT_TRUE(client->IsThreaded());
    // Creation also registers the device behind the client as the global real device, and both
    // ways of asking must lead to the same object.
    EXPECT_EQ(&GetRealGfxDevice(), static_cast<GfxDeviceClient*>(client)->GetRealDevice());
    client->SetViewport(RectInt(1, 2, 3, 4));
    client->Clear(kGfxClearColor, ColorRGBAf(), 1.0f, 0);
    uint8_t pixels[4] = {};
    // The result comes from the device behind the client, so the call has to wait for the answer,
    // and a failed read-back is passed on as false.
    EXPECT_FALSE(client->CaptureScreenshot(0, 0, 1, 1, pixels)) << "the null device reads nothing back";
    RectInt viewport;
    client->GetViewport(viewport);
    EXPECT_EQ(viewport.width, 3);
    // Deleted with the same memory label under which devices are kept. The client takes the
    // registered device with it, so afterwards no device is set.
    KAVRI_DELETE(client, kMemGfxDevice);
    EXPECT_FALSE(IsGfxDevice());
}
}

namespace
{
TEST(GfxDeviceClientThreads, TheWorkerReportsACommandItCannotDecodeAndGoesOnAtTheNextOne)
{
    // Gaps in the table and numbers outside it: the worker names the number once and performs
    // the next listed command.
    const uint32_t undecodable[] = {10002, 10120, 10166, 7};
    for (const uint32_t identifier : undecodable)
    {
        // A valid command, the undecodable number, a word that looks like its payload and a second
        // valid command. 12345 is no listed command either, so the worker skips it without a
        // second report until it meets DisableScissor again.
        const uint32_t words[4] = {kGfxCmd_DisableScissor, identifier, 12345, kGfxCmd_DisableScissor};
        ThreadedStreamBuffer stream;
        stream.CreateReadOnly(words, sizeof(words));
        RecordingGfxDevice real;
        GfxDeviceWorker worker(nullptr);
        // Started without a thread, the worker does nothing by itself: each RunCommand below
        // performs one step on this thread.
        worker.StartupWithDevice(real, false);
        ConsoleCapture console;
        worker.RunCommand(stream);
        // The first call performed the leading DisableScissor. This one meets the undecodable
        // number, reports it together with the last command performed, skips ahead and carries out
        // the closing DisableScissor within the same call.
        worker.RunCommand(stream);
        EXPECT_EQ(console.Count("Gfx command not handled"), 1) << identifier;
        EXPECT_TRUE(
            console.Contains("Gfx command not handled: " + std::to_string(identifier) + " (Last command: 10029)"))
            << identifier;
        EXPECT_EQ(real.calls, (std::vector<std::string>{"DisableScissor", "DisableScissor"})) << identifier;
    }
}

TEST(GfxDeviceClientThreads, AListWithAnUndecodableCommandPlaysOnFromTheNextOneOrEnds)
{
    // A recorded viewport and scissor; the word spoiled is the viewport's identifier (its
    // payload words are then skipped) or the list's end command (the bytes run out first).
    struct Case
    {
        const char* what;
        bool spoilTheEnd;
        std::vector<std::string> played;
    };
    const Case cases[] = {
        {"the first command", false, {"DisableScissor"}},
        {"the end command", true, {"SetViewport (1 2 3 4)", "DisableScissor"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RecordingGfxDevice real;
        GfxDeviceClient client(false, false, 64 * 1024);
        client.AdoptRealDevice(real, false);
        ASSERT_TRUE(client.BeginRecording());
        client.SetViewport(RectInt(1, 2, 3, 4));
        client.DisableScissor();
        GfxDisplayList* list = nullptr;
        ASSERT_TRUE(client.EndRecording(&list, NoPassContext()));
        // Drops the play that came with the end of the recording, so that the trace holds only
        // what the spoiled list performs.
        real.calls.clear();
        const uint32_t spoiled = 10002;
        // The viewport's identifier is the first word of the list, at offset 0, and the end
        // command is its last word, 4 bytes before the end.
        const size_t at = c.spoilTheEnd ? list->GetSize() - sizeof(uint32_t) : 0;
        memcpy(list->GetWritableData() + at, &spoiled, sizeof(spoiled));
        ConsoleCapture console;
        list->Call(NoPassContext());
        EXPECT_EQ(console.Count("Gfx command not handled: 10002"), 1);
        // With the viewport spoiled, its four numbers 1 2 3 4 match no command and are passed over
        // until DisableScissor. With the end spoiled, both commands have already run, and the play
        // must stop where the bytes do.
        EXPECT_EQ(real.calls, c.played);
        EXPECT_EQ(client.GetWorker()->GetPlaybackDepth(), 0);
        EXPECT_EQ(list->GetRefCount(), 1) << "the playback's reference is dropped";
        list->Release();
    }
}
}
