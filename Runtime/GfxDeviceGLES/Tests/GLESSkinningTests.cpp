// Skinning on the GPU through transform feedback, against the CPU skinning kernels on the same
// vertices, bones and influences (llvmpipe, ES 3.0), for 1, 2 and 4 bones per vertex, each bone
// storage and each channel set; and the storage choice and its texture ring over the recording
// table.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <vector>
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceGLES/GLESBuffers.h"
#include "Runtime/GfxDeviceGLES/GLESCaps.h"
#include "Runtime/GfxDeviceGLES/GLESFunctions.h"
#include "Runtime/GfxDeviceGLES/GLESLibraries.h"
#include "Runtime/GfxDeviceGLES/GLESSkinning.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceOpenGLES.h"
#include "Runtime/GfxDeviceGLCommon/Tests/GLSkinningTestSupport.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESTestTables.h"
#include "Runtime/Meshes/SkinningKernels.h"

using namespace GLSkinningTesting;

// Runs each combination of storage, bone count and channel mask twice, once through
// SkinVerticesScalar and once through SkinOnGpu, and compares the two outputs float by float. The
// second half checks when queued jobs run and when they are dropped.
TEST(GLESSkinningPixels, TransformFeedbackSkinningEqualsTheCPUKernels)
{
    // Copied before the device is created and put back at the very end, so that later tests see
    // the caps as they were.
    const GraphicsCaps previousCaps = GetGraphicsCaps();
    SetGLESLibraryOpener(nullptr);
    GfxDeviceGLES* device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES30());
    if (device == nullptr)
        GTEST_SKIP() << "no OpenGL ES 3.0 context (libEGL/libGLESv2 or EGL missing)";
    // A copy, because the loops overwrite the live caps to steer the storage choice.
    const GraphicsCapsGLES realCaps = GetGraphicsCapsGLES();
    const std::vector<Matrix4x4f> bones = SkinTestBones();
    const std::vector<SkinTestVertex> source = SkinTestSource();
    // One row per storage kind, with the two caps that make the device choose it.
    struct Storage
    {
        const char* what;
        int kind;
        int uniformComponents;
        bool uniformBuffers;
    };
    // With 40 components there are 40 / 4 = 10 vectors, and (10 - 10) / 3 = 0 bones fit a uniform
    // array. The uniform buffer flag then decides between the buffer and the texture.
    const Storage storages[] = {
        {"uniform array", kBoneStorageUniformArrayGLES, realCaps.maxVertexUniformComponents, true},
        {"uniform buffer", kBoneStorageUniformBufferGLES, 40, true},
        {"bone texture", kBoneStorageTextureGLES, 40, false},
    };
    // Bit 0x2 adds normals and bit 0x80 adds tangents, as the hasNormals and hasTangents lines
    // below read them. The three masks are therefore positions alone, with normals, and with both.
    const uint32_t masks[] = {0x1u, 0x3u, 0x83u};
    for (const Storage& storage : storages)
        for (int bonesPerVertex : {1, 2, 4})
            for (uint32_t mask : masks)
            {
                // The caps have to be in place before UpdateGpuSkinningPose, after which the
                // chosen storage is checked.
                GetGraphicsCapsGLES().maxVertexUniformComponents = storage.uniformComponents;
                GetGraphicsCapsGLES().useUniformBuffersForBuiltins = storage.uniformBuffers;
                const std::string what = std::string(storage.what) + ", " + std::to_string(bonesPerVertex) +
                                         " bones, mask " + std::to_string(mask);
                const std::vector<float> packed = PackSkinTestStream(source, mask);
                const std::vector<uint8_t> influences = SkinTestInfluences(bonesPerVertex);
                // Bytes per vertex: the floats of the whole stream divided by the vertices, times
                // 4. Six floats per vertex give 24.
                const uint32_t stride = uint32_t(packed.size() / kSkinTestVertices * 4);

                // The CPU kernels' result; the GPU normalises the skinned directions.
                std::vector<float> expected(packed.size());
                CpuSkinningInfo info;
                info.bonesPerVertex = bonesPerVertex;
                info.influences = influences.data();
                info.boneCount = kSkinTestBones;
                info.inVertices = packed.data();
                info.outVertices = expected.data();
                info.inStride = info.outStride = stride;
                // The offsets stay the same for each mask; the two flags below say whether the
                // channel is present at all.
                info.normalOffset = 12;
                info.tangentOffset = 24;
                info.hasNormals = (mask & 2u) != 0;
                info.hasTangents = (mask & 0x80u) != 0;
                info.vertexCount = kSkinTestVertices;
                info.matrices = bones.data();
                SkinVerticesScalar(info);
                const size_t floatsPerVertex = stride / 4;
                for (int v = 0; v < kSkinTestVertices; ++v)
                {
                    // Indexes in floats, not bytes: the normal at byte 12 is out + 3 and the
                    // tangent at byte 24 is out + 6.
                    float* out = &expected[size_t(v) * floatsPerVertex];
                    if (mask & 2u)
                        NormalizeSkinTestDirection(out + 3);
                    if (mask & 0x80u)
                        NormalizeSkinTestDirection(out + 6);
                }

                VertexBuffer* input = device->CreateVertexBuffer();
                device->UpdateVertexBuffer(*input, kGfxBufferModeStatic, packed.size() * 4, packed.data());
                VertexBuffer* influenceBuffer = device->CreateVertexBuffer();
                device->UpdateVertexBuffer(*influenceBuffer, kGfxBufferModeStatic, influences.size(),
                                           influences.data());
                VertexBuffer* output = device->CreateVertexBuffer();
                // The pose is created anew for each combination, so no storage carries over from
                // the previous caps.
                GpuSkinningBuffer* pose = device->CreateGpuSkinningBuffer();
                ASSERT_NE(pose, nullptr);
                device->UpdateGpuSkinningPose(pose, bones.data(), kSkinTestBones);
                EXPECT_EQ(reinterpret_cast<GpuSkinningGLES*>(pose)->storage->GetKind(), storage.kind) << what;
                // The output is read back straight afterwards, so this job must run now and not
                // stay in the queue.
                device->SkinOnGpu(input, influenceBuffer, kSkinTestVertices, mask, bonesPerVertex, output, pose, 1);

                KAVRI_GLES_CALLS;
                // The test never uploads data to the output, so a buffer found here comes from the
                // skinning job.
                DataBufferGLES* written = static_cast<VertexBufferGLES*>(output)->State().buffer;
                ASSERT_NE(written, nullptr) << what;
                // MapBufferRange works on whatever is bound to the target, so the output has to be
                // bound first.
                gles.BindBuffer(GL_ARRAY_BUFFER, written->GetName());
                const float* gpu = static_cast<const float*>(
                    gles.MapBufferRange(GL_ARRAY_BUFFER, 0, GLsizeiptr(packed.size() * 4), kGLES_MAP_READ_BIT));
                ASSERT_NE(gpu, nullptr) << what;
                // The tolerance is absolute, since the shader and the CPU may round differently in
                // the last digits.
                for (size_t i = 0; i < expected.size(); ++i)
                    EXPECT_NEAR(gpu[i], expected[i], 1e-4f) << what << ", float " << i;
                // The gpu pointer is invalid from here on, so the comparison has to be finished.
                gles.UnmapBuffer(GL_ARRAY_BUFFER);

                device->DeleteGpuSkinningBuffer(pose);
                device->DeleteVertexBuffer(input);
                device->DeleteVertexBuffer(influenceBuffer);
                device->DeleteVertexBuffer(output);
            }
    // The queue checks below run with the context's real limits again.
    GetGraphicsCapsGLES() = realCaps;

    // Jobs wait for a request that carries the flush flag.
    const std::vector<float> packed = PackSkinTestStream(source, 1u);
    const std::vector<uint8_t> influences = SkinTestInfluences(1);
    VertexBuffer* input = device->CreateVertexBuffer();
    device->UpdateVertexBuffer(*input, kGfxBufferModeStatic, packed.size() * 4, packed.data());
    VertexBuffer* influenceBuffer = device->CreateVertexBuffer();
    device->UpdateVertexBuffer(*influenceBuffer, kGfxBufferModeStatic, influences.size(), influences.data());
    // Two outputs, so that the result of the first job can be told apart from that of the second.
    VertexBuffer* outputs[2] = {device->CreateVertexBuffer(), device->CreateVertexBuffer()};
    GpuSkinningBuffer* pose = device->CreateGpuSkinningBuffer();
    device->UpdateGpuSkinningPose(pose, bones.data(), kSkinTestBones);
    // Flags of 0 leave the job queued, hence the count of 1.
    device->SkinOnGpu(input, influenceBuffer, kSkinTestVertices, 1u, 1, outputs[0], pose, 0);
    EXPECT_EQ(GetQueuedSkinningJobCountGLES(), 1u);
    // The flush runs the waiting job along with this one, so the count drops to 0 and not back to
    // 1.
    device->SkinOnGpu(input, influenceBuffer, kSkinTestVertices, 1u, 1, outputs[1], pose, GfxDevice::kGpuSkinFlush);
    EXPECT_EQ(GetQueuedSkinningJobCountGLES(), 0u);
    EXPECT_NE(static_cast<VertexBufferGLES*>(outputs[0])->State().buffer, nullptr) << "the first job ran too";

    // A queued job whose influence buffer goes away is dropped, not run on a deleted buffer.
    device->SkinOnGpu(input, influenceBuffer, kSkinTestVertices, 1u, 1, outputs[0], pose, 0);
    EXPECT_EQ(GetQueuedSkinningJobCountGLES(), 1u);
    // Deleted while the job still refers to it; the pose, input and output stay alive, so this
    // buffer alone causes the drop.
    device->DeleteVertexBuffer(influenceBuffer);
    EXPECT_EQ(GetQueuedSkinningJobCountGLES(), 0u);
    device->DeleteGpuSkinningBuffer(pose);
    device->DeleteVertexBuffer(input);
    device->DeleteVertexBuffer(outputs[0]);
    device->DeleteVertexBuffer(outputs[1]);

    // Deleted after the buffers and the pose, which are released through the device.
    KAVRI_DELETE(device, kMemGfxDevice);
    GetGraphicsCaps() = previousCaps;
}

// Uses the recording function table in place of a real context, so the limits can be set freely.
TEST(GLESSkinningScripted, BoneCountsRoundUpAndPickTheirStorage)
{
    GLESTestTables::RecordingGLES recording;
    GetGraphicsCaps().maxTextureSize = 4096;
    struct Case
    {
        const char* what;
        int bones;
        // Matters only once the bones no longer fit a uniform array, as with the 88 in the last
        // two cases.
        bool uniformBuffers;
        // The count rounded up to a multiple of 8: 1 becomes 8 and 9 becomes 16, while 80 and 88
        // stay.
        int expectedCount;
        int kind;
    };
    // 1024 components: (256 - 10) / 3 = 82 bones fit a uniform array.
    const Case cases[] = {
        {"1 bone", 1, true, 8, kBoneStorageUniformArrayGLES},
        {"9 bones", 9, true, 16, kBoneStorageUniformArrayGLES},
        {"80 bones", 80, true, 80, kBoneStorageUniformArrayGLES},
        {"88 bones with uniform buffers", 88, true, 88, kBoneStorageUniformBufferGLES},
        {"88 bones without", 88, false, 88, kBoneStorageTextureGLES},
    };
    // Sized for the largest case, since each update reads c.bones matrices from it.
    std::vector<Matrix4x4f> matrices(88);
    for (const Case& c : cases)
    {
        GetGraphicsCapsGLES().maxVertexUniformComponents = 1024;
        // Roomy enough for the largest case: even at 64 bytes per matrix, 88 bones take 5632
        // bytes.
        GetGraphicsCapsGLES().maxUniformBlockSize = 16384;
        GetGraphicsCapsGLES().useUniformBuffersForBuiltins = c.uniformBuffers;
        // A fresh object per case, so the choice starts without an existing storage.
        GpuSkinningGLES skin;
        UpdateSkinBonePosesGLES(skin, matrices.data(), c.bones);
        EXPECT_EQ(skin.boneCount, c.expectedCount) << c.what;
        ASSERT_NE(skin.storage, nullptr) << c.what;
        EXPECT_EQ(skin.storage->GetKind(), c.kind) << c.what;
        DestroySkinningGLES(skin);
    }
    // Growing from 9 to 15 bones keeps the storage.
    GpuSkinningGLES skin;
    UpdateSkinBonePosesGLES(skin, matrices.data(), 9);
    const BonePoseStorageGLES* first = skin.storage;
    // Both 9 and 15 round up to 16, so the storage already has the right size and the pointer must
    // not change.
    UpdateSkinBonePosesGLES(skin, matrices.data(), 15);
    EXPECT_EQ(skin.storage, first);
    DestroySkinningGLES(skin);
}

// Sends four poses of the same size and follows which texture each one binds and whether it is
// allocated or only refilled.
TEST(GLESSkinningScripted, BoneTexturesTakeTurnsAndReallocateOnlyToGrow)
{
    GLESTestTables::RecordingGLES recording;
    GetGraphicsCaps().maxTextureSize = 4096;
    // Leaves room for 0 bones in a uniform array, and with uniform buffers off the texture is what
    // remains.
    GetGraphicsCapsGLES().maxVertexUniformComponents = 40;
    GetGraphicsCapsGLES().useUniformBuffersForBuiltins = false;
    std::vector<Matrix4x4f> matrices(8);
    GpuSkinningGLES skin;
    // Holds texture names as doubles, the type in which the recording keeps call arguments.
    std::vector<double> bound;
    for (int pose = 0; pose < 4; ++pose)
    {
        // Cleared for each pose, so the counts below cover a single update.
        recording.ClearCalls();
        UpdateSkinBonePosesGLES(skin, matrices.data(), 8);
        ASSERT_EQ(skin.storage->GetKind(), kBoneStorageTextureGLES);
        // The first three poses each allocate a texture with TexImage2D. The fourth finds one that
        // is large enough and only replaces its contents with TexSubImage2D.
        EXPECT_EQ(recording.CountOf("TexImage2D"), pose < 3 ? 1 : 0) << "pose " << pose;
        EXPECT_EQ(recording.CountOf("TexSubImage2D"), pose < 3 ? 0 : 1) << "pose " << pose;
        // The second argument of BindTexture is the texture name; the last bind of the update is
        // the one kept.
        bound.push_back(recording.CallsOf("BindTexture").back().args[1]);
        skin.storage->AfterDraw();
    }
    EXPECT_NE(bound[0], bound[1]);
    EXPECT_NE(bound[1], bound[2]);
    // Needed beside the two checks above, which two textures used in alternation would also pass.
    EXPECT_NE(bound[0], bound[2]);
    EXPECT_EQ(bound[3], bound[0]) << "the fourth pose reuses the first texture";
    DestroySkinningGLES(skin);
}
