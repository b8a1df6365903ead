// Skinning on the GPU by transform feedback on Mesa's software renderer, against the CPU skinning
// kernels on the same vertices, bones and influences for 1, 2 and 4 bones per vertex and each
// channel set; a draw after skinning still draws what it asks for; a skeleton too large for
// the vertex uniforms is read from a buffer texture instead.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceGLCommon/Tests/GLPixelTestSupport.h"
#include "Runtime/GfxDeviceGLCommon/Tests/GLSkinningTestSupport.h"
#include "Runtime/GfxDeviceOpenGL/Tests/GLTestTables.h"
#include "Runtime/Meshes/SkinningKernels.h"

using namespace GLSkinningTesting;
using GLTestTables::RealGLDevice;

namespace
{
// The CPU kernels' result; the GPU normalises the skinned directions.
std::vector<float> CpuSkinned(const std::vector<float>& packed, const std::vector<uint8_t>& influences,
                              const std::vector<Matrix4x4f>& bones, int bonesPerVertex, uint32_t mask)
{
    std::vector<float> expected(packed.size());
    // The stride in bytes: floats per vertex times 4. A stream of position and normal has 6 floats
    // per vertex, which gives 24.
    const uint32_t stride = uint32_t(packed.size() / kSkinTestVertices * 4);
    CpuSkinningInfo info;
    info.bonesPerVertex = bonesPerVertex;
    info.influences = influences.data();
    info.boneCount = int(bones.size());
    info.inVertices = packed.data();
    info.outVertices = expected.data();
    info.inStride = info.outStride = stride;
    // Offsets are in bytes and are set for every mask; the two flags below decide whether they are
    // used. They match the floats at 3 and 6 normalised further down.
    info.normalOffset = 12;
    info.tangentOffset = 24;
    // Bit 0x2 stands for the normal and 0x80 for the tangent, so mask 0x83 is position, normal and
    // tangent.
    info.hasNormals = (mask & 2u) != 0;
    info.hasTangents = (mask & 0x80u) != 0;
    info.vertexCount = kSkinTestVertices;
    info.matrices = bones.data();
    SkinVerticesScalar(info);
    for (int v = 0; v < kSkinTestVertices; ++v)
    {
        // The stride is in bytes but the vector is indexed in floats, hence the division: with a
        // stride of 24, vertex 2 starts at float 12.
        float* out = &expected[size_t(v) * stride / 4];
        if (mask & 2u)
            NormalizeSkinTestDirection(out + 3);
        if (mask & 0x80u)
            NormalizeSkinTestDirection(out + 6);
    }
    return expected;
}

// Copies a vertex buffer's contents back from the GPU as "count" floats. The buffer must hold at
// least count * 4 bytes.
std::vector<float> ReadBackFloats(GfxDeviceGL& device, VertexBuffer* buffer, size_t count)
{
    const GLFunctions& gl = GetGLFunctions();
    std::vector<float> floats(count);
    gl.BindBuffer(GL_ARRAY_BUFFER, static_cast<VertexBufferGL*>(buffer)->name);
    // Mapping returns null on failure. The floats then stay zero, and the caller's comparison
    // reports the mismatch.
    if (const void* mapped = gl.MapBufferRange(GL_ARRAY_BUFFER, 0, GLsizeiptr(count * 4), GL_MAP_READ_BIT))
    {
        std::memcpy(floats.data(), mapped, count * 4);
        // The buffer has to be unmapped before GL may use it again, as the second skinning pass of
        // the last test does.
        gl.UnmapBuffer(GL_ARRAY_BUFFER);
    }
    device.InvalidateState(); // the test bound a buffer behind the device's back
    return floats;
}

// Owns the three buffers of one skinning call and deletes them at the end of its scope, so the
// device must outlive it.
struct SkinBuffers
{
    GfxDevice& device;
    VertexBuffer* input;
    VertexBuffer* influences;
    VertexBuffer* output;
    SkinBuffers(GfxDevice& d, const std::vector<float>& packed, const std::vector<uint8_t>& records) : device(d)
    {
        input = d.CreateVertexBuffer();
        d.UpdateVertexBuffer(*input, kGfxBufferModeStatic, packed.size() * 4, packed.data());
        influences = d.CreateVertexBuffer();
        d.UpdateVertexBuffer(*influences, kGfxBufferModeStatic, records.size(), records.data());
        output = d.CreateVertexBuffer();
        // No data, only storage: the output is as large as the input, since skinning keeps the
        // vertex layout.
        d.UpdateVertexBuffer(*output, GfxDevice::kGpuSkinnedBufferMode, packed.size() * 4, nullptr);
    }
    ~SkinBuffers()
    {
        device.DeleteVertexBuffer(input);
        device.DeleteVertexBuffer(influences);
        device.DeleteVertexBuffer(output);
    }
};
} // namespace

TEST(GLSkinningPixels, TransformFeedbackSkinningEqualsTheCPUKernels)
{
    RealGLDevice real;
    KAVRI_REQUIRE_OPENGL(real);
    GfxDeviceGL& device = *real.Get();
    ASSERT_TRUE(GetGraphicsCaps().hasGPUSkinning) << "GL " << GetGraphicsCaps().gl.glVersion;
    const std::vector<Matrix4x4f> bones = SkinTestBones();
    const std::vector<SkinTestVertex> source = SkinTestSource();
    GpuSkinningBuffer* pose = device.CreateGpuSkinningBuffer();
    ASSERT_NE(pose, nullptr);
    // The pose does not depend on the influences or channels, so one upload serves all nine
    // combinations.
    device.UpdateGpuSkinningPose(pose, bones.data(), kSkinTestBones);
    for (int bonesPerVertex : {1, 2, 4})
        // The channel sets the CPU kernels skin: position, with the normal, with the tangent too.
        for (uint32_t mask : {0x1u, 0x3u, 0x83u})
        {
            SCOPED_TRACE(testing::Message() << bonesPerVertex << " bones, mask " << mask);
            const std::vector<float> packed = PackSkinTestStream(source, mask);
            const std::vector<uint8_t> influences = SkinTestInfluences(bonesPerVertex);
            // Made anew for each combination, because the size of the vertex stream changes with
            // the mask and the influences with the number of bones.
            SkinBuffers buffers(device, packed, influences);
            device.SkinOnGpu(buffers.input, buffers.influences, kSkinTestVertices, mask, bonesPerVertex, buffers.output,
                             pose, GfxDevice::kGpuSkinFlush);
            const std::vector<float> gpu = ReadBackFloats(device, buffers.output, packed.size());
            // The CPU gets the very same stream, influences and bones, so any difference comes
            // from the skinning itself.
            const std::vector<float> expected = CpuSkinned(packed, influences, bones, bonesPerVertex, mask);
            for (size_t i = 0; i < expected.size(); ++i)
                EXPECT_NEAR(gpu[i], expected[i], 1e-4f) << "float " << i;
        }
    device.DeleteGpuSkinningBuffer(pose);
}

TEST(GLSkinningPixels, ADrawAfterSkinningUsesItsOwnArraysAndProgram)
{
    RealGLDevice real;
    KAVRI_REQUIRE_OPENGL(real);
    GfxDeviceGL& device = *real.Get();
    const int size = 8;
    RenderSurfaceHandle color =
        device.CreateRenderColorSurface(device.CreateTextureID(), size, size, 1, 0, kTexDim2D, 0, 0);
    GfxRenderTargetSetup setup;
    setup.color[0] = color;
    setup.colorCount = 1;
    device.SetRenderTargets(setup);
    device.SetViewport(RectInt(0, 0, size, size));
    device.SetProjectionMatrix(Matrix4x4f());
    device.SetViewMatrix(Matrix4x4f());
    device.Clear(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    // Chosen to give round values: 51, 102 and 153 of 255 are the 0.2, 0.4 and 0.6 expected at the
    // end.
    const uint8_t quadColor[4] = {51, 102, 153, 255};
    GLPixelTesting::QuadMesh quad(device, quadColor, -0.5f);
    const ChannelAssigns channels = GLPixelTesting::AssignChannels(
        {{kShaderChannelVertex, kGLTargetVertex}, {kShaderChannelColor, kGLTargetColor}});
    quad.Draw(channels); // the arrays are set once: the next draw finds them set

    const std::vector<Matrix4x4f> bones = SkinTestBones();
    GpuSkinningBuffer* pose = device.CreateGpuSkinningBuffer();
    device.UpdateGpuSkinningPose(pose, bones.data(), kSkinTestBones);
    const std::vector<float> packed = PackSkinTestStream(SkinTestSource(), 0x83u);
    SkinBuffers buffers(device, packed, SkinTestInfluences(4));
    // Skinning binds its own program and arrays between two draws of the same quad. If the device
    // still believed the quad's arrays were set, the second draw would read the wrong ones.
    device.SkinOnGpu(buffers.input, buffers.influences, kSkinTestVertices, 0x83u, 4, buffers.output, pose,
                     GfxDevice::kGpuSkinFlush);

    // Wipes the first quad, so the pixel read below can only come from the draw after skinning.
    device.Clear(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    quad.Draw(channels);
    GLPixelTesting::ExpectPixelNear(GLPixelTesting::ReadPixel(device, size, 4, 4), 0.2f, 0.4f, 0.6f,
                                    "the quad's own colours from its own buffer, no skinning program");
    device.DeleteGpuSkinningBuffer(pose);
    device.DestroyRenderSurface(color);
}

TEST(GLSkinningPixels, ASkeletonBeyondTheVertexUniformsIsReadFromABufferTexture)
{
    RealGLDevice real;
    KAVRI_REQUIRE_OPENGL(real);
    GfxDeviceGL& device = *real.Get();
    GLint components = 0;
    // The limit is asked of the driver, so the skeleton is too large whatever the driver offers.
    GetGLFunctions().GetIntegerv(GL_MAX_VERTEX_UNIFORM_COMPONENTS, &components);
    // The test's five bones repeated past what the uniforms hold; the vertices use the last ones.
    const int boneCount = components / 12 + 8;
    const std::vector<Matrix4x4f> fiveBones = SkinTestBones();
    std::vector<Matrix4x4f> bones(size_t(boneCount), Matrix4x4f::identity);
    for (int i = 0; i < boneCount; ++i)
        bones[size_t(i)] = fiveBones[size_t(i % kSkinTestBones)];
    // Moves the indices to the end of the skeleton: with 349 bones and five in the test set the
    // shift is 344, so index 0 becomes 344 and index 4 becomes 348, the last bone. A pose cut off
    // at the uniform limit would then give wrong vertices.
    const int shift = boneCount - kSkinTestBones;
    std::vector<uint8_t> influences = SkinTestInfluences(4);
    // A record for four bones is 32 bytes, with its four 32-bit indices in the second half, at
    // bytes 16, 20, 24 and 28. The first 16 bytes are left as they are.
    for (size_t record = 0; record < influences.size(); record += 32)
        for (size_t k = 0; k < 4; ++k)
        {
            int32_t index;
            // Copied out and back because the records are plain bytes, which should not be read
            // through an int pointer.
            std::memcpy(&index, &influences[record + 16 + k * 4], 4);
            index += shift;
            std::memcpy(&influences[record + 16 + k * 4], &index, 4);
        }
    GpuSkinningBuffer* pose = device.CreateGpuSkinningBuffer();
    device.UpdateGpuSkinningPose(pose, bones.data(), boneCount);
    const std::vector<float> packed = PackSkinTestStream(SkinTestSource(), 0x83u);
    SkinBuffers buffers(device, packed, influences);
    for (int pass = 0; pass < 2; ++pass) // the second reuses the program and the texture
    {
        SCOPED_TRACE(pass);
        device.SkinOnGpu(buffers.input, buffers.influences, kSkinTestVertices, 0x83u, 4, buffers.output, pose,
                         GfxDevice::kGpuSkinFlush);
        const std::vector<float> gpu = ReadBackFloats(device, buffers.output, packed.size());
        // The CPU also gets the enlarged skeleton and the shifted indices. The five original bones
        // would not do: index 344 holds bone 344 % 5 = 4, not bone 0.
        const std::vector<float> expected = CpuSkinned(packed, influences, bones, 4, 0x83u);
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(gpu[i], expected[i], 1e-4f) << "float " << i;
    }
    device.DeleteGpuSkinningBuffer(pose);
}
