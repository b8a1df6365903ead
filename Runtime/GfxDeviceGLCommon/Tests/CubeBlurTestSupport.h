#pragma once
// The cube blur's program drawn on a real device and compared with the blur the test works out:
// a small hand-made cube (each face its own red, a green checker of one-texel cells, a blue ramp
// across, on two levels of different patterns) blurred into a target face by face, the values
// reaching the program through a property block as the reflection filter sends them. The
// expected texel follows the program's rule (a tent-weighted 6 x 6 grid of taps, _Texel x _Scale
// apart, half a tap off the pixel's direction, reaching into neighbouring faces) on the cube as
// the test addresses it: the face of the largest axis and its coordinates as the OpenGL cube
// table gives them, nearest texel. Where a tap falls on a face's edge or a texel's border the
// device may pick either side: such taps count with every value they may read, and the device's
// texel must lie within what they span.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDeviceGLCommon/Tests/GLPixelTestSupport.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GpuProgramParameters.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"

namespace CubeBlurTesting
{
// The built-in program's text, as the shader file includes it.
inline std::string ReadBuiltinProgram(const char* file)
{
    std::ifstream in(std::string(KAVRI_BUILTIN_SHADERS_DIR) + "/" + file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The lookup directions of the corners of each face's quad, as the reflection filter draws them:
// corner 0 at the target's (0, 0), 1 at (1, 0), 2 at (1, 1), 3 at (0, 1).
constexpr float kFaceCorners[6][4][3] = {
    {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}}, {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}},
    {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}}, {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}},
    {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}}, {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}},
};

// An 8 x 8 cube of four levels, RGBA bytes, faces one after another with their levels.
struct HandMadeCube
{
    static constexpr int kSize = 8;
    static constexpr int kLevels = 4;
    std::vector<uint8_t> bytes;
    int faceBytes = 0;

    HandMadeCube()
    {
        for (int level = 0; level < kLevels; ++level)
            faceBytes += (kSize >> level) * (kSize >> level) * 4;
        bytes.resize(size_t(faceBytes) * 6);
        for (int face = 0; face < 6; ++face)
            for (int level = 0, offset = 0; level < kLevels; offset += (kSize >> level) * (kSize >> level) * 4, ++level)
            {
                const int n = kSize >> level;
                for (int y = 0; y < n; ++y)
                    for (int x = 0; x < n; ++x)
                    {
                        uint8_t* texel = &bytes[size_t(face * faceBytes + offset + (y * n + x) * 4)];
                        texel[0] = uint8_t(20 + 40 * face);
                        texel[1] = ((x + y + level) & 1) != 0 ? 240 : 10;
                        texel[2] = uint8_t(level == 0 ? 30 * x : 200 - 50 * y);
                        texel[3] = 255;
                    }
            }
    }

    // The texel of the level along the direction: the cube face of its largest axis and the
    // nearest texel of that face (the OpenGL cube-map table).
    const uint8_t* Texel(int level, const double d[3]) const
    {
        const double ax = std::fabs(d[0]), ay = std::fabs(d[1]), az = std::fabs(d[2]);
        int face;
        double sc, tc, ma;
        if (ax >= ay && ax >= az)
            face = d[0] > 0 ? 0 : 1, sc = d[0] > 0 ? -d[2] : d[2], tc = -d[1], ma = ax;
        else if (ay >= az)
            face = d[1] > 0 ? 2 : 3, sc = d[0], tc = d[1] > 0 ? d[2] : -d[2], ma = ay;
        else
            face = d[2] > 0 ? 4 : 5, sc = d[2] > 0 ? d[0] : -d[0], tc = -d[1], ma = az;
        const int n = kSize >> level;
        const int x = std::clamp(int(std::floor((sc / ma + 1.0) * 0.5 * n)), 0, n - 1);
        const int y = std::clamp(int(std::floor((tc / ma + 1.0) * 0.5 * n)), 0, n - 1);
        int offset = 0;
        for (int l = 0; l < level; ++l)
            offset += (kSize >> l) * (kSize >> l) * 4;
        return &bytes[size_t(face * faceBytes + offset + (y * n + x) * 4)];
    }
};

// What the blur's values are for one case.
struct BlurCase
{
    const char* name;
    int targetSize; // the size drawn into (the level below the source)
    float level;    // the source level read (_Level)
    float radius;   // taps each side (_Radius)
    float scale;    // _Scale
};

// The lowest and highest value of channel c the device may give the target's texel (x, y) of the
// face (rows from the bottom), in bytes.
inline void ExpectedRange(const HandMadeCube& cube, const BlurCase& c, int face, int x, int y, int channel, double& low,
                          double& high)
{
    const double u = (x + 0.5) / c.targetSize, v = (y + 0.5) / c.targetSize;
    double d[3];
    for (int i = 0; i < 3; ++i)
        d[i] = kFaceCorners[face][0][i] * (1 - u) * (1 - v) + kFaceCorners[face][1][i] * u * (1 - v) +
               kFaceCorners[face][2][i] * u * v + kFaceCorners[face][3][i] * (1 - u) * v;
    const double size[3] = {std::fabs(d[0]), std::fabs(d[1]), std::fabs(d[2])};
    double across[3] = {1, 0, 0}, along[3] = {0, 1, 0};
    if (size[0] >= size[1] && size[0] >= size[2])
        across[0] = 0, across[2] = 1;
    else if (size[1] >= size[2])
        along[1] = 0, along[2] = 1;
    const double step = double(c.scale) / c.targetSize;
    const int level = int(c.level);
    double sumLow = 0, sumHigh = 0, total = 0;
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
        {
            const double oi = i - 2.5, oj = j - 2.5;
            const double weight =
                std::max(c.radius + 0.5 - std::fabs(oi), 0.0) * std::max(c.radius + 0.5 - std::fabs(oj), 0.0);
            if (weight == 0)
                continue;
            double tap[3];
            for (int k = 0; k < 3; ++k)
                tap[k] = d[k] + (oi * across[k] + oj * along[k]) * step;
            double lowest = 255, highest = 0;
            for (int nudge = 0; nudge < 7; ++nudge)
            {
                double moved[3] = {tap[0], tap[1], tap[2]};
                if (nudge > 0)
                    moved[(nudge - 1) / 2] += ((nudge & 1) != 0 ? 1e-4 : -1e-4);
                const double value = cube.Texel(level, moved)[channel];
                lowest = std::min(lowest, value);
                highest = std::max(highest, value);
            }
            sumLow += weight * lowest;
            sumHigh += weight * highest;
            total += weight;
        }
    low = sumLow / total;
    high = sumHigh / total;
}

// Draws every face of the case with the program into a targetSize square and compares each texel
// with its range; returns how many texels had a single expected value (the rest lie where a tap
// meets an edge). The program is bound with zeros for its values and the cube on its sampler;
// the case's values come in a property block.
inline int DrawAndCompareFaces(GfxDevice& device, GpuProgram& program, GpuProgramCreation& output,
                               const HandMadeCube& cube, TextureID cubeTexture, const BlurCase& c)
{
    RenderSurfaceHandle color =
        device.CreateRenderColorSurface(device.CreateTextureID(), c.targetSize, c.targetSize, 1, 0, kTexDim2D, 0, 0);
    GfxRenderTargetSetup setup;
    setup.color[0] = color;
    setup.colorCount = 1;
    setup.depth = device.GetBackBufferDepthSurface();
    device.SetRenderTargets(setup);
    GfxRasterState noCulling;
    noCulling.cullMode = kCullOff;
    device.SetRasterState(device.CreateRasterState(noCulling));
    device.SetViewport(RectInt(0, 0, c.targetSize, c.targetSize));
    device.SetProjectionMatrix(Matrix4x4f());
    device.SetViewMatrix(Matrix4x4f());
    device.SetWorldMatrix(Matrix4x4f());

    output.parameters.EnsureReady();
    std::vector<uint8_t> buffer(output.parameters.GetValueParams().size() * 16, 0);
    for (size_t sampler = 0; sampler < output.parameters.GetTextureParams().size(); ++sampler)
    {
        const uint8_t* id = reinterpret_cast<const uint8_t*>(&cubeTexture);
        buffer.insert(buffer.end(), id, id + sizeof(cubeTexture));
    }
    GpuProgram* programs[kShaderStageCount] = {&program, &program};
    const GpuProgramParameters* parameters[kShaderStageCount] = {&output.parameters, &output.parameters};
    const uint8_t* buffers[kShaderStageCount] = {buffer.data(), buffer.data()};
    const uint32_t sizes[kShaderStageCount] = {uint32_t(buffer.size()), uint32_t(buffer.size())};

    int certain = 0;
    for (int face = 0; face < 6; ++face)
    {
        device.Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(1, 0, 1, 1), 1.0f, 0);
        device.SetShadersThreadable(programs, parameters, buffers, sizes);
        MaterialPropertyBlock block(kMemTempAlloc);
        block.AddPropertyFloat(Tintral::FastPropertyName("_Texel"), 1.0f / float(c.targetSize));
        block.AddPropertyFloat(Tintral::FastPropertyName("_Scale"), c.scale);
        block.AddPropertyFloat(Tintral::FastPropertyName("_Radius"), c.radius);
        block.AddPropertyFloat(Tintral::FastPropertyName("_Level"), c.level);
        block.ComputeHash();
        device.SetMaterialProperties(block);
        const int order[4] = {0, 1, 2, 3};
        const float positions[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        device.ImmediateBegin(kPrimitiveQuads, &output.channels);
        for (int corner : order)
        {
            device.ImmediateTexCoordAll(kFaceCorners[face][corner][0], kFaceCorners[face][corner][1],
                                        kFaceCorners[face][corner][2]);
            device.ImmediateVertex(positions[corner][0], positions[corner][1], 0.0f);
        }
        device.ImmediateEnd();
        std::vector<uint8_t> pixels(size_t(c.targetSize) * size_t(c.targetSize) * 4);
        EXPECT_TRUE(device.CaptureScreenshot(0, 0, c.targetSize, c.targetSize, pixels.data()));
        for (int y = 0; y < c.targetSize; ++y)
            for (int x = 0; x < c.targetSize; ++x)
                for (int channel = 0; channel < 3; ++channel)
                {
                    double low = 0, high = 0;
                    ExpectedRange(cube, c, face, x, y, channel, low, high);
                    const int seen = pixels[size_t((y * c.targetSize + x) * 4 + channel)];
                    EXPECT_GE(seen, low - 2.0) << c.name << ": face " << face << " texel (" << x << ", " << y
                                               << ") channel " << channel << " within " << low << ".." << high;
                    EXPECT_LE(seen, high + 2.0) << c.name << ": face " << face << " texel (" << x << ", " << y
                                                << ") channel " << channel << " within " << low << ".." << high;
                    certain += channel == 1 && high - low < 0.5 ? 1 : 0;
                }
    }
    GpuProgram* none[kShaderStageCount] = {};
    const GpuProgramParameters* noParameters[kShaderStageCount] = {};
    const uint8_t* noBuffers[kShaderStageCount] = {};
    const uint32_t noSizes[kShaderStageCount] = {};
    device.SetShadersThreadable(none, noParameters, noBuffers, noSizes);
    device.DestroyRenderSurface(color);
    return certain;
}

// Uploads the cube with point sampling between its texels and its levels.
inline TextureID UploadHandMadeCube(GfxDevice& device, const HandMadeCube& cube)
{
    const TextureID texture = device.CreateTextureID();
    device.UploadTextureCube(texture, cube.bytes.data(), int(cube.bytes.size()), cube.faceBytes, HandMadeCube::kSize,
                             kTexFormatRGBA32, HandMadeCube::kLevels, 0, 0);
    device.SetTextureParams(texture, kTexDimCube, 0, 1, 1, true, 0);
    return texture;
}
} // namespace CubeBlurTesting
