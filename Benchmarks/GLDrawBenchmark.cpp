// Draws through the OpenGL device against a raw loop of the same GL calls on the same context
// (Mesa's software renderer, into a 16 x 16 render texture so that rasterising costs little).
//
// Each iteration draws a small indexed quad 10,000 times with a state change between draws:
// the blend state alternates between opaque and alpha blending and every draw has its own
// world matrix. The device path calls SetBlendState, SetWorldMatrix and DrawBuffers; the raw
// loop sends what the device sends for that (GL_BLEND on or off, the modelview matrix as view
// times world, glDrawElements) with the vertex arrays set up once. Both end with glFinish, and
// both draw everything once untimed first (the software renderer's first pass allocates).
// Goal: the device within 1.2x of the raw loop in CPU time of the calling thread.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>
#include "Benchmarks/Support/BenchmarkMain.h"
#include "External/WGL/WGL.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDeviceOpenGL/GfxDeviceGL.h"

namespace
{
const int kDrawCount = 10000;
const int kTargetSize = 16;

struct BenchVertex
{
    float position[3];
    uint8_t color[4];
};

struct DrawScene
{
    GfxDeviceGL* device = nullptr;
    RenderSurfaceHandle color, depth;
    VertexBuffer* vertices = nullptr;
    IndexBuffer* indices = nullptr;
    VertexDeclaration* decl = nullptr;
    ChannelAssigns channels;
    const DeviceBlendState* blend[2] = {};
    std::vector<Matrix4x4f> worlds;

    bool Start()
    {
        if (!IsWGLAvailable())
            return false;
        device = static_cast<GfxDeviceGL*>(CreateGfxDeviceGL());
        if (device == nullptr)
            return false;
        color = device->CreateRenderColorSurface(device->CreateTextureID(), kTargetSize, kTargetSize, 1, 0, kTexDim2D,
                                                 0, 0);
        depth = device->CreateRenderDepthSurface(0, kTargetSize, kTargetSize, 1, kTexDim2D, 2, 0);
        GfxRenderTargetSetup setup;
        setup.color[0] = color;
        setup.colorCount = 1;
        setup.depth = depth;
        device->SetRenderTargets(setup);
        device->SetViewport(RectInt(0, 0, kTargetSize, kTargetSize));
        device->SetProjectionMatrix(Matrix4x4f());
        device->SetViewMatrix(Matrix4x4f());

        const BenchVertex quad[4] = {{{-0.1f, -0.1f, 0.0f}, {255, 0, 0, 255}},
                                     {{0.1f, -0.1f, 0.0f}, {0, 255, 0, 255}},
                                     {{0.1f, 0.1f, 0.0f}, {0, 0, 255, 255}},
                                     {{-0.1f, 0.1f, 0.0f}, {255, 255, 255, 128}}};
        const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
        vertices = device->CreateVertexBuffer();
        device->UpdateVertexBuffer(*vertices, kGfxBufferModeStatic, sizeof(quad), quad);
        indices = device->CreateIndexBuffer();
        device->UpdateIndexBuffer(*indices, kGfxBufferModeStatic, sizeof(triangles), triangles);
        VertexChannelsLayout layout;
        layout.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        layout.channels[kShaderChannelColor] = {0, 12, kChannelFormatColor, 4};
        decl = device->GetVertexDeclaration(layout);
        channels.Bind(kShaderChannelVertex, kGLTargetVertex);
        channels.Bind(kShaderChannelColor, kGLTargetColor);

        GfxBlendState opaque;
        GfxBlendState alpha;
        alpha.srcBlend = alpha.srcBlendAlpha = 5;  // source alpha
        alpha.dstBlend = alpha.dstBlendAlpha = 10; // one minus source alpha
        blend[0] = device->CreateBlendState(opaque);
        blend[1] = device->CreateBlendState(alpha);

        worlds.resize(kDrawCount);
        for (int i = 0; i < kDrawCount; ++i)
            worlds[size_t(i)].SetTranslate(Vector3f(float(i % 9) * 0.1f - 0.4f, float(i % 7) * 0.1f - 0.3f, 0.0f));
        return true;
    }

    void Stop()
    {
        if (device == nullptr)
            return;
        device->DeleteVertexBuffer(vertices);
        device->DeleteIndexBuffer(indices);
        device->DestroyRenderSurface(color);
        device->DestroyRenderSurface(depth);
        KAVRI_DELETE(device, kMemGfxDevice);
        device = nullptr;
    }
};

DrawScene& Scene()
{
    static DrawScene s_Scene;
    return s_Scene;
}

void BM_Draw_Device(benchmark::State& state)
{
    DrawScene& scene = Scene();
    if (scene.device == nullptr)
    {
        state.SkipWithError("no EGL with desktop OpenGL here");
        return;
    }
    GfxDeviceGL& device = *scene.device;
    VertexStreamSource stream{scene.vertices, sizeof(BenchVertex)};
    DrawBuffersRange range;
    range.indexCount = 6;
    range.vertexCount = 4;
    auto drawAll = [&]() {
        for (int i = 0; i < kDrawCount; ++i)
        {
            device.SetBlendState(scene.blend[i & 1], 0.0f);
            device.SetWorldMatrix(scene.worlds[size_t(i)]);
            device.DrawBuffers(scene.indices, &stream, 1, &range, 1, scene.decl, scene.channels);
        }
        device.FinishRendering();
    };
    drawAll(); // the driver's first pass grows its memory; not timed
    for (auto _ : state)
        drawAll();
    state.SetItemsProcessed(state.iterations() * kDrawCount);
}

void BM_Draw_RawGL(benchmark::State& state)
{
    DrawScene& scene = Scene();
    if (scene.device == nullptr)
    {
        state.SkipWithError("no EGL with desktop OpenGL here");
        return;
    }
    // The arrays as the device leaves them after one draw; from here on only raw calls.
    GfxDeviceGL& device = *scene.device;
    VertexStreamSource stream{scene.vertices, sizeof(BenchVertex)};
    DrawBuffersRange range;
    range.indexCount = 6;
    range.vertexCount = 4;
    device.SetBlendState(scene.blend[1], 0.0f);
    device.DrawBuffers(scene.indices, &stream, 1, &range, 1, scene.decl, scene.channels);
    const GLFunctions& gl = GetGLFunctions();
    const Matrix4x4f view = device.GetViewMatrix();
    auto drawAll = [&]() {
        for (int i = 0; i < kDrawCount; ++i)
        {
            if (i & 1)
                gl.Enable(GL_BLEND);
            else
                gl.Disable(GL_BLEND);
            gl.LoadMatrixf(view.GetPtr());
            gl.MultMatrixf(scene.worlds[size_t(i)].GetPtr());
            gl.DrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        }
        gl.Finish();
    };
    drawAll(); // not timed, as for the device
    for (auto _ : state)
        drawAll();
    state.SetItemsProcessed(state.iterations() * kDrawCount);
    device.InvalidateState();
}
}

BENCHMARK(BM_Draw_Device)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Draw_RawGL)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    BenchmarkMainThread mainThread;
    RunStaticInitializers();
    if (!Scene().Start())
        fprintf(stderr, "GLDrawBenchmark: no EGL display with desktop OpenGL (%s)\n", GetLastWGLErrorText());
    const int result = RunSelectedBenchmarks(argc, argv);
    Scene().Stop();
    return result;
}
