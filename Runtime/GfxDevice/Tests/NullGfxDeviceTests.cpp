// The null device's answers: its capabilities, shared state objects and back buffer, render
// targets and read-backs.
#include <gtest/gtest.h>
#include <memory>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Tests/Support/ConsoleCapture.h"

namespace
{
// Lets unique_ptr own a device. The device is released through the engine's macro with its memory
// label, not with plain delete.
struct NullDeviceDeleter
{
    void operator()(GfxDevice* device) const { KAVRI_DELETE(device, kMemGfxDevice); }
};
typedef std::unique_ptr<GfxDevice, NullDeviceDeleter> DevicePtr;

// Each call also writes the global capabilities and resets the shared back buffer, so it affects
// devices that are still alive.
DevicePtr MakeNullDevice() { return DevicePtr(CreateNullGfxDevice()); }

TEST(NullGfxDevice, CreationWritesAndPrintsTheNullCapabilities)
{
    // Must exist before the device, since the text is printed during creation.
    ConsoleCapture console;
    DevicePtr device = MakeNullDevice();
    // The global capabilities, read after creation has filled them in.
    const GraphicsCaps& caps = GetGraphicsCaps();
    EXPECT_EQ(caps.rendererString, "Null Device");
    EXPECT_EQ(caps.vendorString, "Kavri Technologies");
    EXPECT_EQ(caps.fixedVersionString, "NULL 1.0 [1.0]");
    EXPECT_EQ(caps.driverLibraryString, "(null)");
    EXPECT_EQ(caps.videoMemoryMB, 64.0f);
    EXPECT_EQ(caps.maxTextureSize, 1024);
    EXPECT_EQ(caps.maxRenderTextureSize, 0);
    EXPECT_FALSE(caps.hasRenderToTexture);
    EXPECT_FALSE(caps.hasNativeQuad);
    for (bool supported : caps.supportsRenderTextureFormat)
        EXPECT_FALSE(supported);
    EXPECT_TRUE(console.Contains("NullGfxDevice:\n    Version:  NULL 1.0 [1.0]\n    Renderer: Null Device\n"
                                 "    Vendor:   Kavri Technologies\n"));
    EXPECT_EQ(device->GetRenderer(), kGfxRendererNull);
    EXPECT_FALSE(device->IsThreadable());
    EXPECT_FALSE(device->IsThreaded());
    EXPECT_EQ(device->GetMaxBufferedFrames(), -1);
}

TEST(NullGfxDevice, RenderTargetsOfNoSizeAreSupported)
{
    DevicePtr device = MakeNullDevice();
    // Even a single pixel is refused, in keeping with the maximum render texture size of 0.
    EXPECT_FALSE(device->IsRenderTargetSizeSupported(1, 1, 0, 0));
    EXPECT_FALSE(device->IsRenderTargetSizeSupported(256, 256, 0, 0));
    EXPECT_TRUE(device->IsRenderTargetSizeSupported(0, 0, 0, 0));
}

TEST(NullGfxDevice, HandsOutOneStateObjectPerKindWhateverIsDescribed)
{
    DevicePtr device = MakeNullDevice();
    GfxBlendState additive;
    additive.dstBlend = kBlendOne;
    const DeviceBlendState* blend = device->CreateBlendState(additive);
    // Two different descriptions give the same pointer, so a state object cannot be used to tell
    // descriptions apart.
    EXPECT_EQ(blend, device->CreateBlendState(GfxBlendState()));
    // The shared object keeps the default description: the kBlendOne asked for above is not
    // stored, and kBlendZero is reported.
    EXPECT_EQ(blend->sourceState.dstBlend, kBlendZero);
    GfxRasterState frontCulling;
    frontCulling.cullMode = kCullFront;
    EXPECT_EQ(device->CreateRasterState(frontCulling)->sourceState.cullMode, kCullBack);
    EXPECT_EQ(device->CreateDepthState(GfxDepthState())->sourceState.depthFunc, kFuncLess);
    EXPECT_EQ(device->CreateStencilState(GfxStencilState())->sourceState.stencilFuncFront, kFuncAlways);
}

TEST(NullGfxDevice, BoundSurfacesFallBackToTheSharedBackBuffer)
{
    DevicePtr first = MakeNullDevice();
    RenderSurfaceHandle backColor = first->GetBackBufferColorSurface();
    ASSERT_TRUE(backColor.IsValid());
    EXPECT_TRUE(backColor.object->colorSurface && backColor.object->backBuffer);
    EXPECT_FALSE(first->GetBackBufferDepthSurface().object->colorSurface);
    // Marks the shared object, so that the second creation can be seen to reset it.
    backColor.object->width = 99;

    // Created while the first device is still alive, so the same address cannot come from freed
    // memory being used again.
    DevicePtr second = MakeNullDevice();
    EXPECT_EQ(second->GetBackBufferColorSurface().object, backColor.object) << "one process-wide back buffer";
    EXPECT_EQ(backColor.object->width, 0) << "reset by the second creation";

    RenderSurfaceHandle color = second->CreateRenderColorSurface(20, 64, 32, 4, 0, kTexDim2D, 0, 0);
    RenderSurfaceHandle depth = second->CreateRenderDepthSurface(20, 64, 32, 4, kTexDim2D, 0, 0);
    // Created with 4 as the fourth argument, yet the surface reports one sample.
    EXPECT_EQ(color.object->samples, 1);
    EXPECT_TRUE(color.object->colorSurface);
    EXPECT_FALSE(depth.object->colorSurface);
    GfxRenderTargetSetup setup;
    setup.color[0] = color;
    setup.colorCount = 1;
    setup.depth = depth;
    second->SetRenderTargets(setup);
    EXPECT_EQ(second->GetActiveRenderColorSurface(0).object, color.object);
    EXPECT_EQ(second->GetActiveRenderDepthSurface().object, depth.object);

    // The colour handle stays in the setup; the count alone decides that slot 0 is unbound and
    // answers with the back buffer. The depth surface remains bound for the next step.
    setup.colorCount = 0;
    second->SetRenderTargets(setup);
    EXPECT_EQ(second->GetActiveRenderTargetCount(), 0);
    EXPECT_EQ(second->GetActiveRenderColorSurface(0).object, backColor.object);

    // Destroying a bound surface must not leave it active; back buffers are never freed.
    second->DestroyRenderSurface(depth);
    // The call clears the handle passed to it. The copy in setup is not cleared, so setup must not
    // be bound again after this.
    EXPECT_FALSE(depth.IsValid());
    EXPECT_EQ(second->GetActiveRenderDepthSurface().object, second->GetBackBufferDepthSurface().object);
    second->DestroyRenderSurface(color);
    // A named copy, because the call takes a handle it can change. Asking the device again
    // afterwards shows that the object is still there.
    RenderSurfaceHandle back = second->GetBackBufferColorSurface();
    second->DestroyRenderSurface(back);
    EXPECT_TRUE(second->GetBackBufferColorSurface().object->backBuffer);
}

TEST(NullGfxDevice, AnswersQueriesWithFixedValues)
{
    DevicePtr device = MakeNullDevice();
    device->SetWorldMatrix(Matrix4x4f().SetScale(Vector3f(2.0f, 2.0f, 2.0f)));
    // The matrix set just before is dropped and identity is returned.
    EXPECT_TRUE(device->GetWorldMatrix().IsIdentity());
    // Compares addresses, not values: both getters return the same matrix object.
    EXPECT_EQ(&device->GetDeviceProjectionMatrix(), &device->GetProjectionMatrix());
    RectInt viewport;
    device->SetViewport(RectInt(5, 5, 100, 100));
    device->GetViewport(viewport);
    // The viewport set as 100 by 100 is not kept; the answer is 1 by 1.
    EXPECT_EQ(viewport.width, 1);
    EXPECT_EQ(viewport.height, 1);
    uint8_t pixel[4] = {7, 7, 7, 7};
    EXPECT_FALSE(device->CaptureScreenshot(0, 0, 1, 1, pixel)) << "nothing was read back";
    EXPECT_EQ(pixel[0], 7) << "the destination is not touched";
    TextureCombinersHandle combiners = device->CreateTextureCombiners(1, nullptr, nullptr, false, false);
    // Non-null, so callers that take null for failure carry on. Deleting sets the caller's handle
    // to null.
    EXPECT_NE(combiners, nullptr);
    device->DeleteTextureCombiners(combiners);
    EXPECT_EQ(combiners, nullptr);
    // The backface mode and the frame flag are the exceptions here: they are stored and read back.
    device->SetUserBackfaceMode(true);
    EXPECT_TRUE(device->GetUserBackfaceMode());
    device->BeginFrame();
    EXPECT_TRUE(device->IsInsideFrame());
    device->EndFrame();
    EXPECT_FALSE(device->IsInsideFrame());
}

TEST(NullGfxDevice, DynamicBufferKeepsChunksInMemory)
{
    DevicePtr device = MakeNullDevice();
    DynamicVBO& vbo = device->GetDynamicVBO();
    void* vertices = nullptr;
    uint16_t* indices = nullptr;
    // The order is get, fill, release, draw: the pointers are for writing between GetChunk and
    // ReleaseChunk.
    ASSERT_TRUE(vbo.GetChunk(16, 10, 6, kPrimitiveTriangles, &vertices, &indices));
    std::memset(vertices, 1, 160);
    for (int i = 0; i < 6; ++i)
        indices[i] = uint16_t(i);
    vbo.ReleaseChunk(10, 6);
    // 10 vertices of 16 bytes are 160, and 6 indices of 2 bytes are 12 below.
    EXPECT_EQ(vbo.GetVertexCapacity(), 160u) << "re-sized exactly";
    EXPECT_EQ(vbo.GetIndexCapacity(), 12u);
    // Has no result to check; it shows that drawing the released chunk without a declaration runs
    // through.
    vbo.DrawChunk(ChannelAssigns(), nullptr);
}
}
