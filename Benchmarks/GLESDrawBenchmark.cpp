// The OpenGL ES device on Mesa's software renderer (ES 3.0, surfaceless EGL): a frame of 10,000
// draws through the device against a raw loop of the same ES calls on the same context, and the
// creation of a GLSL program with a warm program binary cache against compiling it from source.
//
// Draws: a small indexed quad drawn 10,000 times into a 16 x 16 render texture with a state change
// between draws (the blend state alternates between opaque and alpha blending, every draw has its
// own world matrix) through a GLSL program that reads the model-view-projection matrix. The device
// path calls SetBlendState, SetWorldMatrix and DrawBuffers; the raw loop sends what a hand-written
// renderer would (GL_BLEND on or off, the matrix product uploaded with glUniformMatrix4fv,
// glDrawElements) with the attributes set up once. Both end with glFinish and draw everything once
// untimed first. Goal: the device within 1.2x of the raw loop in CPU time of the calling thread.
//
// Programs: each iteration creates and destroys one program of a lit shader's size; warm, the
// program comes from its cached binary (written once before timing); cold, the cache is off and
// the program is compiled and linked from a program the driver has not seen before (Mesa keeps
// translated shaders in caches of its own, which would make a repeated program a cache load too).
// The same with a first draw, timed by the clock (the driver translates on threads of its own).
// Goal: warm at least 5x faster.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include "Benchmarks/Support/BenchmarkMain.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDeviceGLES/GLESCaps.h"
#include "Runtime/GfxDeviceGLES/GLESFunctions.h"
#include "Runtime/GfxDeviceGLES/GLESPrograms.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/Shaders/GpuProgramFactory.h"

namespace
{
const int kGLESDrawCount = 10000;
const int kGLESTargetSize = 16;

const char* const kDrawProgram = "!!GLES3"
                                 "#ifdef VERTEX\n#version 300 es\n"
                                 "uniform highp mat4 glstate_matrix_mvp;\n"
                                 "in highp vec4 _glesVertex;\nin lowp vec4 _glesColor;\nout lowp vec4 color;\n"
                                 "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = _glesColor; }\n"
                                 "#endif\n#ifdef FRAGMENT\n#version 300 es\n"
                                 "in lowp vec4 color;\nout lowp vec4 fragColor;\n"
                                 "void main() { fragColor = color; }\n#endif\n";

// A lit, textured, fogged program: what a typical pass compiles. Each variant differs in a
// constant, so the driver's own shader caches cannot know it.
std::string LitProgramText(int variant)
{
    const std::string bias = std::to_string(1.0 + variant * 1e-6);
    return "!!GLES3"
           "#ifdef VERTEX\n#version 300 es\n"
           "uniform highp mat4 glstate_matrix_mvp;\nuniform highp mat4 _Object2World;\n"
           "uniform highp vec4 _MainTex_ST;\nuniform highp vec4 kavri_LightPosition0;\n"
           "in highp vec4 _glesVertex;\nin mediump vec3 _glesNormal;\nin highp vec4 _glesMultiTexCoord0;\n"
           "out highp vec2 uv;\nout mediump vec3 normal;\nout highp vec3 toLight;\nout highp float fog;\n"
           "void main() {\n"
           "  highp vec4 world = _Object2World * _glesVertex;\n"
           "  gl_Position = glstate_matrix_mvp * _glesVertex;\n"
           "  uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;\n"
           "  normal = normalize(mat3(_Object2World) * _glesNormal);\n"
           "  toLight = kavri_LightPosition0.xyz - world.xyz * kavri_LightPosition0.w;\n"
           "  fog = clamp(gl_Position.z * 0.1, 0.0, 1.0);\n}\n"
           "#endif\n#ifdef FRAGMENT\n#version 300 es\n"
           "uniform sampler2D _MainTex;\nuniform lowp vec4 _Color;\nuniform lowp vec4 kavri_LightColor0;\n"
           "uniform lowp vec4 kavri_FogColor;\nuniform mediump float _Shininess;\n"
           "in highp vec2 uv;\nin mediump vec3 normal;\nin highp vec3 toLight;\nin highp float fog;\n"
           "out lowp vec4 fragColor;\n"
           "void main() {\n"
           "  lowp vec4 albedo = texture(_MainTex, uv) * _Color;\n"
           "  mediump vec3 n = normalize(normal);\n  mediump vec3 l = normalize(toLight);\n"
           "  mediump float diffuse = max(dot(n, l), 0.0);\n"
           "  mediump vec3 h = normalize(l + vec3(0.0, 0.0, 1.0));\n"
           "  mediump float specular = pow(max(dot(n, h), 0.0), _Shininess * 128.0) * " +
           bias +
           ";\n"
           "  lowp vec3 lit = albedo.rgb * kavri_LightColor0.rgb * diffuse + kavri_LightColor0.rgb * specular;\n"
           "  fragColor = vec4(mix(lit, kavri_FogColor.rgb, fog), albedo.a);\n}\n#endif\n";
}

struct GLESBenchVertex
{
    float position[3];
    uint8_t color[4];
};

struct GLESDrawScene
{
    GfxDeviceGLES* device = nullptr;
    RenderSurfaceHandle color, depth;
    VertexBuffer* vertices = nullptr;
    IndexBuffer* indices = nullptr;
    VertexDeclaration* decl = nullptr;
    GpuProgram* program = nullptr;
    GpuProgramCreation creation;
    const DeviceBlendState* blend[2] = {};
    std::vector<Matrix4x4f> worlds;
    std::string cacheBase;

    bool Start()
    {
        device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES30());
        if (device == nullptr)
            return false;
        cacheBase = (std::filesystem::temp_directory_path() / "kavri-gles-benchmark-cache").string();
        std::filesystem::remove_all(cacheBase);
        GetGraphicsCapsGLES().hasProgramBinary =
            GetGraphicsCapsGLES().hasProgramBinary && InitShaderBinaryCacheGLES(cacheBase);
        color = device->CreateRenderColorSurface(device->CreateTextureID(), kGLESTargetSize, kGLESTargetSize, 1, 0,
                                                 kTexDim2D, 0, 0);
        depth = device->CreateRenderDepthSurface(0, kGLESTargetSize, kGLESTargetSize, 1, kTexDim2D, 2, 0);
        GfxRenderTargetSetup setup;
        setup.color[0] = color;
        setup.colorCount = 1;
        setup.depth = depth;
        device->SetRenderTargets(setup);
        device->SetViewport(RectInt(0, 0, kGLESTargetSize, kGLESTargetSize));
        device->SetProjectionMatrix(Matrix4x4f());
        device->SetViewMatrix(Matrix4x4f());

        const GLESBenchVertex quad[4] = {{{-0.1f, -0.1f, 0.0f}, {255, 0, 0, 255}},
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
        program = CreateGpuProgramGLES(kDrawProgram, creation);
        if (program == nullptr || !program->IsSupported())
            return false;

        GfxBlendState opaque;
        GfxBlendState alpha;
        alpha.srcBlend = alpha.srcBlendAlpha = 5;  // source alpha
        alpha.dstBlend = alpha.dstBlendAlpha = 10; // one minus source alpha
        blend[0] = device->CreateBlendState(opaque);
        blend[1] = device->CreateBlendState(alpha);
        worlds.resize(kGLESDrawCount);
        for (int i = 0; i < kGLESDrawCount; ++i)
            worlds[size_t(i)].SetTranslate(Vector3f(float(i % 9) * 0.1f - 0.4f, float(i % 7) * 0.1f - 0.3f, 0.0f));
        return true;
    }

    void BindProgram()
    {
        creation.parameters.EnsureReady();
        GpuProgram* programs[kShaderStageCount] = {program, program};
        const GpuProgramParameters* parameters[kShaderStageCount] = {&creation.parameters, &creation.parameters};
        static const uint8_t noValues[16] = {};
        const uint8_t* buffers[kShaderStageCount] = {noValues, noValues};
        device->SetShadersThreadable(programs, parameters, buffers);
    }

    void Stop()
    {
        if (device == nullptr)
            return;
        if (program != nullptr)
            device->DestroyGpuProgram(program);
        device->DeleteVertexBuffer(vertices);
        device->DeleteIndexBuffer(indices);
        device->DestroyRenderSurface(color);
        device->DestroyRenderSurface(depth);
        KAVRI_DELETE(device, kMemGfxDevice);
        device = nullptr;
        std::filesystem::remove_all(cacheBase);
    }
};

GLESDrawScene& Scene()
{
    static GLESDrawScene s_Scene;
    return s_Scene;
}

void BM_GLESDraw_Device(benchmark::State& state)
{
    GLESDrawScene& scene = Scene();
    if (scene.device == nullptr)
    {
        state.SkipWithError("no OpenGL ES 3.0 context here");
        return;
    }
    GfxDeviceGLES& device = *scene.device;
    scene.BindProgram();
    VertexStreamSource stream{scene.vertices, sizeof(GLESBenchVertex)};
    DrawBuffersRange range;
    range.indexCount = 6;
    range.vertexCount = 4;
    auto drawAll = [&]() {
        for (int i = 0; i < kGLESDrawCount; ++i)
        {
            device.SetBlendState(scene.blend[i & 1], 0.0f);
            device.SetWorldMatrix(scene.worlds[size_t(i)]);
            device.DrawBuffers(scene.indices, &stream, 1, &range, 1, scene.decl, scene.creation.channels);
        }
        device.FinishRendering();
    };
    drawAll(); // the driver's first pass grows its memory; not timed
    for (auto _ : state)
        drawAll();
    state.SetItemsProcessed(state.iterations() * kGLESDrawCount);
}

void BM_GLESDraw_RawGLES(benchmark::State& state)
{
    GLESDrawScene& scene = Scene();
    if (scene.device == nullptr)
    {
        state.SkipWithError("no OpenGL ES 3.0 context here");
        return;
    }
    // The program and attributes as the device leaves them after one draw; then raw calls only.
    GfxDeviceGLES& device = *scene.device;
    scene.BindProgram();
    VertexStreamSource stream{scene.vertices, sizeof(GLESBenchVertex)};
    DrawBuffersRange range;
    range.indexCount = 6;
    range.vertexCount = 4;
    device.SetBlendState(scene.blend[1], 0.0f);
    device.DrawBuffers(scene.indices, &stream, 1, &range, 1, scene.decl, scene.creation.channels);
    const GLESFunctions& gles = GetGLESFunctions();
    const GLint mvp = gles.GetUniformLocation(GetCurrentProgramGLES(), "glstate_matrix_mvp");
    Matrix4x4f viewProjection;
    MultiplyMatrices4x4(device.GetProjectionMatrix(), device.GetViewMatrix(), viewProjection);
    auto drawAll = [&]() {
        for (int i = 0; i < kGLESDrawCount; ++i)
        {
            if (i & 1)
                gles.Enable(GL_BLEND);
            else
                gles.Disable(GL_BLEND);
            Matrix4x4f matrix;
            MultiplyMatrices4x4(viewProjection, scene.worlds[size_t(i)], matrix);
            gles.UniformMatrix4fv(mvp, 1, GL_FALSE, matrix.GetPtr());
            gles.DrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        }
        gles.Finish();
    };
    drawAll(); // not timed, as for the device
    for (auto _ : state)
        drawAll();
    state.SetItemsProcessed(state.iterations() * kGLESDrawCount);
    device.InvalidateState();
}

// Creates and destroys the lit program once per iteration; with firstDraw it also draws the quad
// with it once (drivers may finish translating a program only when it is first used).
void CreateLitProgram(benchmark::State& state, bool warm, bool firstDraw)
{
    GLESDrawScene& scene = Scene();
    if (scene.device == nullptr)
    {
        state.SkipWithError("no OpenGL ES 3.0 context here");
        return;
    }
    GraphicsCapsGLES& caps = GetGraphicsCapsGLES();
    const bool cacheAvailable = caps.hasProgramBinary;
    if (warm && !cacheAvailable)
    {
        state.SkipWithError("the driver offers no program binary format");
        return;
    }
    caps.hasProgramBinary = warm;
    const std::string text = LitProgramText(0);
    // Mesa keeps translated shaders in caches of its own: compiling from source means a program
    // the driver has not seen, so each cold iteration's program differs in a constant.
    static int s_Variant = 0;
    auto createOnce = [&]() {
        GpuProgramCreation creation;
        const std::string source = warm ? text : LitProgramText(++s_Variant);
        GpuProgram* program = CreateGpuProgramGLES(source.c_str(), creation);
        const bool fromCache = static_cast<GlslGpuProgramGLES*>(program)->CameFromBinaryCache();
        if (firstDraw)
        {
            creation.parameters.EnsureReady();
            std::vector<uint8_t> values(creation.parameters.GetValuesSize() + 64, 0);
            GpuProgram* programs[kShaderStageCount] = {program, program};
            const GpuProgramParameters* parameters[kShaderStageCount] = {&creation.parameters, &creation.parameters};
            const uint8_t* buffers[kShaderStageCount] = {values.data(), values.data()};
            scene.device->SetShadersThreadable(programs, parameters, buffers);
            VertexStreamSource stream{scene.vertices, sizeof(GLESBenchVertex)};
            DrawBuffersRange range;
            range.indexCount = 6;
            range.vertexCount = 4;
            scene.device->DrawBuffers(scene.indices, &stream, 1, &range, 1, scene.decl, creation.channels);
            scene.device->FinishRendering();
        }
        scene.device->DestroyGpuProgram(program);
        return fromCache;
    };
    createOnce(); // warm: writes the cache file; cold: the driver's first compile
    bool allCached = true;
    for (auto _ : state)
        allCached &= createOnce() == warm;
    caps.hasProgramBinary = cacheAvailable;
    if (!allCached)
        state.SkipWithError(warm ? "a program did not come from the cache" : "a program came from the cache");
}

void BM_GLESProgram_WarmBinaryCache(benchmark::State& state) { CreateLitProgram(state, true, false); }
void BM_GLESProgram_CompileFromSource(benchmark::State& state) { CreateLitProgram(state, false, false); }
void BM_GLESProgram_WarmBinaryCacheAndFirstDraw(benchmark::State& state) { CreateLitProgram(state, true, true); }
void BM_GLESProgram_CompileFromSourceAndFirstDraw(benchmark::State& state) { CreateLitProgram(state, false, true); }
}

BENCHMARK(BM_GLESDraw_Device)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GLESDraw_RawGLES)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GLESProgram_WarmBinaryCache)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_GLESProgram_CompileFromSource)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_GLESProgram_WarmBinaryCacheAndFirstDraw)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_GLESProgram_CompileFromSourceAndFirstDraw)->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char** argv)
{
    BenchmarkMainThread mainThread;
    RunStaticInitializers();
    if (!Scene().Start())
        fprintf(stderr, "GLESDrawBenchmark: no OpenGL ES 3.0 context (libEGL/libGLESv2 or EGL missing)\n");
    const int result = RunSelectedBenchmarks(argc, argv);
    Scene().Stop();
    return result;
}
