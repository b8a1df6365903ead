#pragma once
// Pixel-test helpers both GL device test programs use on Mesa's software renderer: a pixel read
// back from the active target and its comparison with a colour the test computes, a quad over the
// whole target in static buffers, channel assignments, programs owned by the test, and a stand-in
// for the texture layer's read-back hook.
#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceHooks.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/Shaders/GpuProgramFactory.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/PropertySheet.h"

namespace GLPixelTesting
{
struct Pixel
{
    int r, g, b, a;
};

// The pixel at (x, y) of the active size x size target, rows counted from the bottom.
inline Pixel ReadPixel(GfxDevice& device, int size, int x, int y)
{
    std::vector<uint8_t> pixels(size_t(size) * size_t(size) * 4);
    EXPECT_TRUE(device.CaptureScreenshot(0, 0, size, size, pixels.data()));
    const uint8_t* p = pixels.data() + (size_t(y) * size_t(size) + size_t(x)) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Red, green and blue within 2 of the colour's bytes (alpha is not compared).
inline void ExpectPixelNear(const Pixel& seen, float r, float g, float b, const std::string& what)
{
    const float expected[3] = {r * 255.0f, g * 255.0f, b * 255.0f};
    const int got[3] = {seen.r, seen.g, seen.b};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], expected[i], 2.0) << what << ", channel " << i;
}

// A quad over the whole target at depth z, with normal (0, 0, 1), texture coordinates from 0 to 1
// and one colour, drawn from static buffers.
struct QuadMesh
{
    struct Vertex
    {
        float position[3];
        float normal[3];
        uint8_t color[4];
        float uv[2];
    };
    GfxDevice& device;
    VertexBuffer* vertices;
    IndexBuffer* indices;
    VertexDeclaration* decl;

    QuadMesh(GfxDevice& d, const uint8_t color[4], float z) : device(d)
    {
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        Vertex data[4];
        for (int i = 0; i < 4; ++i)
            data[i] = Vertex{{corners[i][0], corners[i][1], z},
                             {0.0f, 0.0f, 1.0f},
                             {color[0], color[1], color[2], color[3]},
                             {corners[i][0] * 0.5f + 0.5f, corners[i][1] * 0.5f + 0.5f}};
        const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
        vertices = d.CreateVertexBuffer();
        d.UpdateVertexBuffer(*vertices, kGfxBufferModeStatic, sizeof(data), data);
        indices = d.CreateIndexBuffer();
        d.UpdateIndexBuffer(*indices, kGfxBufferModeStatic, sizeof(triangles), triangles);
        VertexChannelsLayout layout;
        layout.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        layout.channels[kShaderChannelNormal] = {0, 12, kChannelFormatFloat, 3};
        layout.channels[kShaderChannelColor] = {0, 24, kChannelFormatColor, 4};
        layout.channels[kShaderChannelTexCoord0] = {0, 28, kChannelFormatFloat, 2};
        decl = d.GetVertexDeclaration(layout);
    }
    ~QuadMesh()
    {
        device.DeleteVertexBuffer(vertices);
        device.DeleteIndexBuffer(indices);
    }
    QuadMesh(const QuadMesh&) = delete;
    QuadMesh& operator=(const QuadMesh&) = delete;

    void Draw(const ChannelAssigns& channels)
    {
        VertexStreamSource stream{vertices, sizeof(Vertex)};
        DrawBuffersRange range;
        range.indexCount = 6;
        range.vertexCount = 4;
        device.DrawBuffers(indices, &stream, 1, &range, 1, decl, channels);
    }
};

// Each channel bound to the device's vertex-input target or slot.
inline ChannelAssigns AssignChannels(std::initializer_list<std::pair<ShaderChannel, int>> pairs)
{
    ChannelAssigns channels;
    for (const auto& [channel, target] : pairs)
        channels.Bind(channel, target);
    return channels;
}

// Binds the program for both stages with a value buffer in its parameters' order: every float
// parameter (a _Scale) 0.5, every vector (a _Tint) (0.4, 1.0, 0.8, 1.0). The buffer must outlive
// the draws: the device reads it when it applies the program.
inline void BindTintTimesScaleProgram(GfxDevice& device, GpuProgram* program, GpuProgramCreation& output,
                                      std::vector<float>& buffer)
{
    output.parameters.EnsureReady();
    buffer.clear();
    for (const GpuProgramParameters::ValueParameter& value : output.parameters.GetValueParams())
        if (value.isFloat)
            buffer.insert(buffer.end(), {0.5f, 0.0f, 0.0f, 0.0f});
        else
            buffer.insert(buffer.end(), {0.4f, 1.0f, 0.8f, 1.0f});
    GpuProgram* programs[kShaderStageCount] = {program, program};
    const GpuProgramParameters* parameters[kShaderStageCount] = {&output.parameters, &output.parameters};
    const uint8_t* values = reinterpret_cast<const uint8_t*>(buffer.data());
    const uint8_t* buffers[kShaderStageCount] = {values, values};
    const uint32_t size = uint32_t(buffer.size() * sizeof(float));
    const uint32_t sizes[kShaderStageCount] = {size, size};
    device.SetShadersThreadable(programs, parameters, buffers, sizes);
}

// One fixed-function stage that multiplies a 2 x 2 texture of one texel colour by the primary
// colour, bound on the device for the scene's life.
struct ModulateCombinerScene
{
    GfxDevice& device;
    TextureID texture;
    RuntimeTextureStage stage;
    Tintral::PropertySheet properties;
    TextureCombinersHandle combiners = nullptr;

    ModulateCombinerScene(GfxDevice& d, const uint8_t texel[4]) : device(d), texture(d.CreateTextureID())
    {
        uint8_t texels[16];
        for (int i = 0; i < 4; ++i)
            memcpy(texels + 4 * i, texel, 4);
        d.UploadTexture2D(texture, kTexDim2D, texels, sizeof(texels), 2, 2, kTexFormatRGBA32, 1, 0, 0, 0);
        d.SetTextureParams(texture, kTexDim2D, 0, 0, 1, false, 0);
        stage.texture = 0;
        stage.colorCombiner = 0x01010103u; // texture x primary colour
        stage.alphaCombiner = 0x01010103u;
        properties.SetTextureWithTexel(Tintral::FastPropertyName::FromIndex(stage.texture), texture, 2, 2, 0.5f, 0.5f,
                                       1.0f, 1.0f);
        combiners = d.CreateTextureCombiners(1, &stage, &properties, false, false);
        EXPECT_NE(combiners, nullptr);
        if (combiners != nullptr)
            d.SetTextureCombiners(combiners, properties);
    }
    ~ModulateCombinerScene()
    {
        device.DeleteTextureCombiners(combiners);
        device.DeleteTexture(texture);
    }
    ModulateCombinerScene(const ModulateCombinerScene&) = delete;
    ModulateCombinerScene& operator=(const ModulateCombinerScene&) = delete;
};

// Stands in for the texture layer's read-back hook: asks the device for the formats it is told
// to, keeps what it got. The image the device passes on is never touched.
struct ReadbackRecorder
{
    static inline std::vector<int> asked;
    static inline int refusals = 0;
    static inline std::vector<uint8_t> bytes;
    static inline std::vector<float> floats;
    static inline int width = 0, height = 0;
    static inline bool askFloatsFirst = false;

    static bool Read(ImageReference&, int, int, int w, int h, void* context, bool (*read)(void*, int, void*))
    {
        width = w;
        height = h;
        if (askFloatsFirst)
        {
            floats.assign(size_t(w) * size_t(h) * 4, -1.0f);
            asked.push_back(kTexFormatRGBAFloat);
            if (read(context, kTexFormatRGBAFloat, floats.data()))
                return true;
            ++refusals;
        }
        bytes.assign(size_t(w) * size_t(h) * 4, 0xCD);
        asked.push_back(kTexFormatRGBA32);
        return read(context, kTexFormatRGBA32, bytes.data());
    }
    static void Reset(bool floatsFirst)
    {
        asked.clear();
        refusals = 0;
        bytes.clear();
        floats.clear();
        askFloatsFirst = floatsFirst;
    }
};

// Installs the recorder as the read-back hook for a test's life.
struct ReadbackHookScope
{
    decltype(GfxDeviceHooks::readPixelsIntoImage) previous = GetGfxDeviceHooks().readPixelsIntoImage;
    explicit ReadbackHookScope(bool floatsFirst)
    {
        ReadbackRecorder::Reset(floatsFirst);
        GetGfxDeviceHooks().readPixelsIntoImage = &ReadbackRecorder::Read;
    }
    ~ReadbackHookScope() { GetGfxDeviceHooks().readPixelsIntoImage = previous; }
};

inline ImageReference& UntouchedImage()
{
    static uint64_t storage[8] = {};
    return *reinterpret_cast<ImageReference*>(storage);
}

// Programs are made with the engine's allocator: they go back to it.
struct ProgramDeleter
{
    void operator()(GpuProgram* program) const { KAVRI_DELETE(program, kMemShader); }
};
typedef std::unique_ptr<GpuProgram, ProgramDeleter> ProgramPointer;
} // namespace GLPixelTesting
