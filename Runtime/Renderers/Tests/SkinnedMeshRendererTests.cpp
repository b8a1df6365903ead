/*
 * Checks what a skinned mesh renderer draws, bounds and bakes from a mesh, its bone weights and
 * the bones' transforms. The first fixture builds a triangle small enough to work out by hand, and
 * a recording device keeps the draws from which the vertices are read back. Some tests skin
 * directly with SkinMeshImmediate; the pass tests make the renderer visible, run
 * UpdateAllSkinnedMeshes, render, and compare the last draw. The second fixture swaps in a device
 * that answers GPU requests with the scalar CPU kernels. Device, player settings and capabilities
 * are process-wide, so each tear-down has to put back what its set-up changed.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <vector>
#include "Runtime/Foundation/Jobs/JobQueue.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Meshes/SkinningKernels.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VertexChannelLayout.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/PlayerManagers/PlayerSettings.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Rendering/Culling/RendererScene.h"
#include "Runtime/Renderers/Tests/RenderersTestSupport.h"
#include "Tests/Support/LogCapture.h"

using namespace RenderersTests;
using Kavri::GameObject;

namespace
{
// Absolute, in mesh units. Moving bone 1 shifts vertices by 5 or 10, so a wrong bone or weight
// shows far above it.
const float kSkinTolerance = 1e-4f;

// Two bones bound at the origin (identity bind poses) and a triangle: vertex 0 follows bone 0,
// vertex 1 bone 1, vertex 2 both halves. Moving bone 1 by (10, 0, 0) therefore moves vertex 1
// by 10 and vertex 2 by 5.
class SkinnedMesh : public RenderersFixture
{
protected:
    // The device is set before the mesh and the renderer are made. The bones stand at the origin,
    // matching the bind poses, when the renderer gets them; bone 1 moves only afterwards, so a
    // test starts from a pose in which skinned and unskinned vertices differ.
    void SetUp() override
    {
        RenderersFixture::SetUp();
        SetGfxDevice(&device);
        mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
        mesh->Reset();
        const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
        const Vector3f normals[3] = {Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1)};
        mesh->SetVertices(positions, 3);
        mesh->SetNormals(normals, 3);
        const uint16_t triangle[3] = {0, 1, 2};
        mesh->SetIndices(triangle, 3, 0, kPrimitiveTriangles);
        const Matrix4x4f bindPoses[2] = {Matrix4x4f::identity, Matrix4x4f::identity};
        mesh->SetBindposes(bindPoses, 2);
        // Only the slots that matter are written, which relies on a new BoneInfluence being all
        // zeros: vertex 0 names no bone and so means bone 0. The weights of a vertex add up to 1.
        BoneInfluence weights[3];
        weights[0].weight[0] = 1.0f;
        weights[1].weight[0] = 1.0f;
        weights[1].boneIndex[0] = 1;
        weights[2].weight[0] = 0.5f;
        weights[2].weight[1] = 0.5f;
        weights[2].boneIndex[1] = 1;
        mesh->SetBoneWeights(weights, 3);
        mesh->RecalculateBounds();

        bones[0] = &MakeObject("bone0");
        bones[1] = &MakeObject("bone1");
        GameObject& body = MakeObject("body", {ClassID(SkinnedMeshRenderer)});
        renderer = static_cast<SkinnedMeshRenderer*>(body.QueryComponentImplementation(ClassID(SkinnedMeshRenderer)));
        // The order is that of the bind poses and of the bone indices in the weights: entry 1 is
        // the bone that vertex 1 follows.
        dynamic_array<PPtr<Transform>> boneList(kMemTempAlloc);
        boneList.push_back(&TransformOf(*bones[0]));
        boneList.push_back(&TransformOf(*bones[1]));
        // Quality 4 lets both influences of vertex 2 count; at quality 1 the second would be
        // dropped.
        renderer->SetQuality(4);
        renderer->Setup(mesh, boneList);
        TransformOf(*bones[1]).SetLocalPosition(Vector3f(10, 0, 0));
        channels.Bind(kShaderChannelVertex, 0);
        channels.Bind(kShaderChannelNormal, 1);
    }

    // The game objects go first, so the renderer is gone before the mesh it uses, and the device
    // is unset last, so it is still there while both are destroyed.
    void TearDown() override
    {
        RenderersFixture::TearDown();
        DestroySingleObject(mesh);
        SetGfxDevice(nullptr);
    }

    // The positions of the last draw's vertices.
    std::vector<Vector3f> DrawnPositions() const
    {
        // With no draw the list stays empty and the size check in ExpectPositions fails, instead
        // of back() being called on an empty vector.
        std::vector<Vector3f> positions;
        if (device.draws.empty())
            return positions;
        const RecordingGfxDevice::Draw& draw = device.draws.back();
        // Runs while a whole 12-byte position still fits. With positions and normals the stride is
        // 24 and three vertices take 72 bytes: vertex 2 ends its position at byte 60, vertex 3
        // would need 84 and stops the loop.
        for (size_t vertex = 0; vertex * draw.stride + 12 <= draw.vertices.size(); ++vertex)
            positions.push_back(RenderingTests::RecordedVertexPosition(draw, vertex));
        return positions;
    }

    static void ExpectPositions(const std::vector<Vector3f>& expected, const std::vector<Vector3f>& actual)
    {
        // Fatal because the loop indexes both vectors by the size of the first. It leaves only
        // this function; the calling test goes on.
        ASSERT_EQ(expected.size(), actual.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_NEAR(expected[i].x, actual[i].x, kSkinTolerance);
            EXPECT_NEAR(expected[i].y, actual[i].y, kSkinTolerance);
            EXPECT_NEAR(expected[i].z, actual[i].z, kSkinTolerance);
        }
    }

    // A member, so it outlives TearDown, where the renderer and the mesh are destroyed while it is
    // still the current device.
    RecordingGfxDevice device;
    // Destroyed by hand in TearDown: the base fixture keeps track only of its game objects and of
    // the meshes of its boxed renderers.
    Mesh* mesh = nullptr;
    GameObject* bones[2] = {};
    SkinnedMeshRenderer* renderer = nullptr;
    ChannelAssigns channels;
};

// The triangle in the set-up pose: vertex 1 goes from x 1 to 11 with bone 1, and vertex 2 lands
// halfway between (0, 1, 0) and (10, 1, 0).
const std::vector<Vector3f> kMovedTriangle = {Vector3f(0, 0, 0), Vector3f(11, 0, 0), Vector3f(5, 1, 0)};

TEST_F(SkinnedMesh, DrawsItsVerticesMovedByTheBonesAtEveryQuality)
{
    // Quality 1 takes each vertex's first bone alone; 2 and 4 blend vertex 2's two halves.
    const struct
    {
        int quality;
        // Vertex 2 tells the qualities apart: wholly on bone 0 it stays at (0, 1, 0), blended it
        // goes to (5, 1, 0).
        std::vector<Vector3f> expected;
    } cases[] = {
        {1, {Vector3f(0, 0, 0), Vector3f(11, 0, 0), Vector3f(0, 1, 0)}},
        {2, kMovedTriangle},
        {4, kMovedTriangle},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.quality);
        // The bones stand still between the rounds, so the change of quality alone has to lead to
        // new vertices.
        renderer->SetQuality(c.quality);
        ASSERT_TRUE(renderer->SkinMeshImmediate());
        renderer->Render(0, channels);
        ExpectPositions(c.expected, DrawnPositions());
    }
}

TEST_F(SkinnedMesh, BonesPerVertexComeFromTheQualityOrTheNextSupportedCount)
{
    // Pairs of quality and expected count. Only 1, 2 and 4 come out: 3 goes up to 4, 9 is held at
    // 4 and -1 is raised to 1.
    const int cases[][2] = {{1, 1}, {2, 2}, {3, 4}, {4, 4}, {9, 4}, {-1, 1}};
    for (const auto& c : cases)
    {
        renderer->SetQuality(c[0]);
        EXPECT_EQ(c[1], renderer->GetBonesPerVertexCount()) << "quality " << c[0];
    }
}

TEST_F(SkinnedMesh, InfluencesBeyondTheBonesOrAShortBoneListSkinNothing)
{
    // One log serves both halves, so the check that the message is absent has to come before the
    // step that causes it.
    KavriTestSupport::LogCapture log;
    dynamic_array<PPtr<Transform>> one(kMemTempAlloc);
    one.push_back(&TransformOf(*bones[0]));
    renderer->SetBones(one);
    // The counts already disagree here, and the skin is refused without the message about
    // influences.
    EXPECT_FALSE(renderer->SkinMeshImmediate()) << "one bone for two bind poses";
    EXPECT_FALSE(log.Contains("Bone influences do not match bones."));

    const Matrix4x4f bindPose = Matrix4x4f::identity;
    // One bone and one bind pose now agree in number, so the renderer gets as far as the weights,
    // where vertices 1 and 2 still name bone 1.
    mesh->SetBindposes(&bindPose, 1); // the weights name bone 1, which no longer exists
    EXPECT_FALSE(renderer->SkinMeshImmediate());
    EXPECT_TRUE(log.Contains("Bone influences do not match bones."));
    renderer->Render(0, channels);
    // After a refused skin nothing is drawn, not even the unskinned triangle.
    EXPECT_TRUE(device.draws.empty());
}

// Without bone transforms the bones are "optimized": they live in an Animator's skeleton, bound
// by the mesh's bone name hashes (one per bind pose). Unbound, the mesh draws as it is.
TEST_F(SkinnedMesh, OptimizedBonesWithoutAnAnimatorBindingDrawTheMeshUnskinned)
{
    // Bone 1 still stands at x 10, so getting the mesh's own positions shows that its transform is
    // no longer used.
    const std::vector<Vector3f> unskinned = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    renderer->SetBones(dynamic_array<PPtr<Transform>>(kMemTempAlloc));
    ASSERT_TRUE(renderer->IsOptimized());
    const struct
    {
        const char* what;
        size_t hashCount;
        // Whether the message about bones and bind poses is expected. Both cases draw the same
        // vertices; only the log tells them apart.
        bool mismatch;
    } cases[] = {{"a hash for each bind pose, no Animator above", 2, false}, {"one hash for two bind poses", 1, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The value 7 is arbitrary: only the number of hashes matters here, as there is no
        // Animator to look them up in.
        mesh->GetBoneNameHashes().assign(c.hashCount, 7u);
        // Made anew for each case, so that a message logged in one cannot satisfy or spoil the
        // check of the other.
        KavriTestSupport::LogCapture log;
        // Skinning counts as successful even though no bone is bound, which is what lets the draw
        // go ahead with the mesh as it is.
        ASSERT_TRUE(renderer->SkinMeshImmediate());
        renderer->Render(0, channels);
        ExpectPositions(unskinned, DrawnPositions());
        EXPECT_EQ(c.mismatch, log.Contains("Bones do not match bindpose."));
        EXPECT_TRUE(renderer->GetOptBones().skeletonIndices.empty());
        EXPECT_EQ(nullptr, renderer->GetAnimator());
    }

    // Bone transforms again: skinned by them.
    dynamic_array<PPtr<Transform>> boneList(kMemTempAlloc);
    boneList.push_back(&TransformOf(*bones[0]));
    boneList.push_back(&TransformOf(*bones[1]));
    renderer->SetBones(boneList);
    ASSERT_TRUE(renderer->SkinMeshImmediate());
    renderer->Render(0, channels);
    ExpectPositions(kMovedTriangle, DrawnPositions());
}

TEST_F(SkinnedMesh, BlendShapeWeightsCountUpToTheLastActiveOne)
{
    BlendShapeData shapes;
    shapes.channels.resize(3);
    mesh->SwapBlendShapeData(shapes);
    // The renderer works from cached facts about its mesh; without this call after the swap it
    // would not be told of the three channels.
    renderer->UpdateCachedMesh();

    KavriTestSupport::LogCapture log;
    // Index 5 is past the three channels, so it is refused and nothing grows. The size in the
    // message is that of the weight array, still empty at this point.
    renderer->SetBlendShapeWeight(5, 1.0f);
    EXPECT_TRUE(log.Contains("Array index (5) is out of bounds (size=0)"));
    EXPECT_TRUE(renderer->GetBlendShapeWeights().empty());
    // Even a weight of zero makes the array grow, and to all three channels at once.
    renderer->SetBlendShapeWeight(2, 0.0f);
    EXPECT_EQ(3u, renderer->GetBlendShapeWeights().size()) << "grows to the channel count with zeros";

    const struct
    {
        float weights[3];
        // One more than the index of the last active weight, not the number of active ones: {0, 0,
        // 0.00011} gives 3. Weights of 0.0001 and below, negative ones included, are inactive, so
        // {1, 2, -1} gives 2.
        int active;
    } cases[] = {
        {{0.0f, 0.0f, 0.0f}, 0}, {{0.0001f, 0.0f, 0.0f}, 0},  {{-5.0f, 0.0f, 0.0f}, 0},
        {{0.5f, 0.0f, 0.0f}, 1}, {{0.0f, 0.0f, 0.00011f}, 3}, {{1.0f, 2.0f, -1.0f}, 2},
    };
    for (const auto& c : cases)
    {
        for (uint32_t i = 0; i < 3; ++i)
            renderer->SetBlendShapeWeight(i, c.weights[i]);
        EXPECT_EQ(c.active, renderer->GetValidBlendShapeWeightCount())
            << c.weights[0] << " " << c.weights[1] << " " << c.weights[2];
    }

    // Weights beyond the mesh's channels are ignored by reads and by the active count.
    BlendShapeData fewer;
    fewer.channels.resize(1);
    mesh->SwapBlendShapeData(fewer);
    renderer->UpdateCachedMesh();
    // The last case left 2 at index 1, yet with a single channel it reads as 0. Only weight 0,
    // still 1, is counted.
    EXPECT_EQ(0.0f, renderer->GetBlendShapeWeight(1));
    EXPECT_EQ(1, renderer->GetValidBlendShapeWeightCount());
}

TEST_F(SkinnedMesh, EntersTheVisibleQueueOnlyWhileSeenAndActive)
{
    GameObject& owner = renderer->GetGameObject();
    EXPECT_FALSE(renderer->IsInVisibleSkinnedMeshQueue());
    renderer->BecameVisible();
    EXPECT_TRUE(renderer->IsInVisibleSkinnedMeshQueue());
    EXPECT_TRUE(renderer->GetSkinBeforeDraw()) << "seen after the pass: skinned at its first draw";
    renderer->BecameInvisible();
    EXPECT_FALSE(renderer->IsInVisibleSkinnedMeshQueue());

    // Visible again first, so that it is the deactivation that takes the renderer out of the queue
    // and not the earlier BecameInvisible.
    renderer->BecameVisible();
    owner.Deactivate(kDeactivateNormal);
    EXPECT_FALSE(renderer->IsInVisibleSkinnedMeshQueue()) << "deactivation leaves the queue";
    renderer->BecameVisible();
    EXPECT_FALSE(renderer->IsInVisibleSkinnedMeshQueue()) << "an inactive game object never enters";
}

TEST_F(SkinnedMesh, BoundsFollowTheBonesOnlyWhileMarkedDirty)
{
    AABB box;
    // The first query makes the box from the bones and clears the dirty mark. Bone 1 at x 10
    // carries vertex 1 from x 1 to 11, the largest x.
    renderer->GetSkinnedMeshLocalAABB(box);
    EXPECT_FALSE(renderer->IsAABBDirty());
    EXPECT_NEAR(11.0f, box.GetMax().x, kSkinTolerance);

    // Set bounds stand until something marks the renderer dirty; without update-when-off-screen
    // the stored box is not recomputed from the bones.
    const AABB set(Vector3f(1, 2, 3), Vector3f(1, 1, 1));
    renderer->SetLocalAABB(set);
    // Bone 1 at x 20 would stretch a recomputed box to x 21. The set box coming back unchanged
    // proves that a dirty transform alone does not replace it.
    TransformOf(*bones[1]).SetLocalPosition(Vector3f(20, 0, 0));
    renderer->SetTransformDirty();
    renderer->GetSkinnedMeshLocalAABB(box);
    EXPECT_EQ(set, box);

    renderer->SetUpdateWhenOffscreen(true);
    renderer->GetSkinnedMeshLocalAABB(box);
    EXPECT_NEAR(21.0f, box.GetMax().x, kSkinTolerance) << "update when off screen: from the bones every time";
}

TEST_F(SkinnedMesh, TheUpdatePassKeepsTheSceneBoundsOnTheBonesOfARootBoneOrUpdateWhenOffscreen)
{
    // The scene's bounds for the renderer after a frame's update pass and bounds refresh; the
    // bones move without telling the renderer.
    const auto sceneBounds = [&] {
        // The update pass has to run before the bounds refresh, so that a move it notices reaches
        // the scene in the same call. The box is returned by value and stays as it was when later
        // calls change the scene's array.
        Renderer::UpdateAllRenderersInternal();
        RendererScene& scene = GetRendererScene();
        scene.RecalculateDirtyBounds();
        return scene.GetBounds()[renderer->GetSceneHandle()];
    };
    struct Case
    {
        const char* what;
        bool rootBone;   // bone 0 is the root bone: the stored box moves with it
        bool offscreen;  // update when off-screen: the box is made from the bones every frame
        // With the root bone, the stored 11 is shifted by 100 to 111 and bone 1's own move goes
        // unnoticed. Made from the bones, vertex 0 at 100 lies beyond vertex 1 at 31 and vertex 2
        // at 65.
        float expectedX; // the box's largest x after bone 0 moved to x 100 and bone 1 to x 30
    };
    const Case cases[] = {
        {"root bone", true, false, 111.0f},
        {"update when off-screen", false, true, 100.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TransformOf(*bones[0]).SetLocalPosition(Vector3f(0, 0, 0));
        TransformOf(*bones[1]).SetLocalPosition(Vector3f(10, 0, 0));
        renderer->SetRootBone(c.rootBone ? &TransformOf(*bones[0]) : nullptr);
        renderer->SetUpdateWhenOffscreen(c.offscreen);
        // The only time in a round that the renderer is told of a change. The later moves have to
        // be found by the update pass itself.
        renderer->SetTransformDirty();
        EXPECT_NEAR(11.0f, sceneBounds().GetMax().x, kSkinTolerance);
        EXPECT_TRUE(renderer->IsInUpdateList()) << "it stays in the update list for the next frame";

        TransformOf(*bones[0]).SetLocalPosition(Vector3f(100, 0, 0));
        TransformOf(*bones[1]).SetLocalPosition(Vector3f(30, 0, 0));
        EXPECT_NEAR(c.expectedX, sceneBounds().GetMax().x, kSkinTolerance);
        // Moved back, it is found where it stands again.
        TransformOf(*bones[0]).SetLocalPosition(Vector3f(0, 0, 0));
        TransformOf(*bones[1]).SetLocalPosition(Vector3f(10, 0, 0));
        EXPECT_NEAR(11.0f, sceneBounds().GetMax().x, kSkinTolerance);
    }
    // Neither: the renderer leaves the update list after the pass.
    renderer->SetRootBone(nullptr);
    renderer->SetUpdateWhenOffscreen(false);
    Renderer::UpdateAllRenderersInternal();
    EXPECT_FALSE(renderer->IsInUpdateList());
}

TEST_F(SkinnedMesh, OnlyAnUnskinnedMeshDrawsWithTheRootsScale)
{
    Transform& own = TransformOf(renderer->GetGameObject());
    // Negative on one axis only, which mirrors the mesh, while the size of the scale stays uniform
    // at 2.
    own.SetLocalScale(Vector3f(-2, 2, 2));
    renderer->SetTransformDirty();
    const TransformInfo& skinned = renderer->GetTransformInfo();
    EXPECT_EQ(kScaleMirrored, skinned.transformType) << "a skinned mesh keeps only the mirroring bit";
    // The length of an axis hides its sign, so the mirroring is checked through the transform type
    // and the size through the matrix.
    EXPECT_NEAR(1.0f, Magnitude(skinned.worldMatrix.GetAxisX()), kSkinTolerance);

    // The bind poses stay; taking away the weights alone makes the renderer treat the mesh as
    // rigid and apply the full scale.
    mesh->SetBoneWeights(nullptr, 0);
    renderer->SetTransformDirty();
    const TransformInfo& rigid = renderer->GetTransformInfo();
    EXPECT_EQ(kScaleUniform | kScaleMirrored, rigid.transformType) << "mirrored: the winding still flips";
    EXPECT_NEAR(2.0f, Magnitude(rigid.worldMatrix.GetAxisX()), kSkinTolerance);
}
} // namespace

namespace
{
// A device that skins "on the GPU" by running the scalar kernels over its memory buffers, so that
// the GPU path's inputs (source stream, influences, pose matrices, channels) can be checked
// against the CPU path's output. Without GPU support it hands out no pose buffer.
class GpuSkinningDevice : public RecordingGfxDevice
{
public:
    // What a GpuSkinningBuffer pointer of this device really points to: the bone matrices of the
    // last pose update.
    struct PoseBuffer
    {
        std::vector<Matrix4x4f> matrices;
    };

    GpuSkinningBuffer* CreateGpuSkinningBuffer() override
    {
        if (!supportsGpuSkinning)
            return nullptr;
        // Held through unique_ptr, so the address given out stays valid when the vector grows.
        poses.push_back(std::make_unique<PoseBuffer>());
        return reinterpret_cast<GpuSkinningBuffer*>(poses.back().get());
    }
    // Does nothing because the device owns the pose buffers in its list until it is destroyed
    // itself.
    void DeleteGpuSkinningBuffer(GpuSkinningBuffer*) override {}
    void UpdateGpuSkinningPose(GpuSkinningBuffer* buffer, const Matrix4x4f* bones, int boneCount) override
    {
        reinterpret_cast<PoseBuffer*>(buffer)->matrices.assign(bones, bones + boneCount);
    }
    void SkinOnGpu(VertexBuffer* source, VertexBuffer* influences, int vertexCount, uint32_t channelMask,
                   int bonesPerVertex, VertexBuffer* destination, GpuSkinningBuffer* pose, uint32_t flags) override
    {
        // Counted and recorded for each request; tests compare these to tell which path skinned
        // and which request carried the flush flag.
        gpuSkins++;
        skinFlags.push_back(flags);
        PoseBuffer& matrices = *reinterpret_cast<PoseBuffer*>(pose);
        CpuSkinningInfo info;
        info.bonesPerVertex = bonesPerVertex;
        // The casts hold only for buffers kept in memory, as the recording device is expected to
        // create them.
        info.influences = static_cast<MemoryVertexBuffer*>(influences)->GetData();
        info.boneCount = int(matrices.matrices.size());
        info.matrices = matrices.matrices.data();
        info.vertexCount = uint32_t(vertexCount);
        info.inVertices = static_cast<MemoryVertexBuffer*>(source)->GetData();
        // The stride follows from the channels in the mask and serves both sides: the output has
        // the same layout as the source.
        info.inStride = GetVertexStride(channelMask);
        info.outStride = info.inStride;
        info.outVertices = static_cast<MemoryVertexBuffer*>(destination)->Map(0, destination->GetCapacity());
        info.hasNormals = (channelMask & (1u << kShaderChannelNormal)) != 0;
        info.hasTangents = (channelMask & (1u << kShaderChannelTangent)) != 0;
        // A position takes three floats, 12 bytes, and a normal another 12. Tangents therefore
        // start at byte 24 behind normals, or at 12 without them.
        info.normalOffset = 12;
        info.tangentOffset = info.hasNormals ? 24 : 12;
        SkinVerticesScalar(info);
    }

    // Read only when a pose buffer is asked for, so a change has no effect on a renderer until its
    // device resources are made again.
    bool supportsGpuSkinning = false;
    int gpuSkins = 0;
    std::vector<uint32_t> skinFlags;
    std::vector<std::unique_ptr<PoseBuffer>> poses;
};

// Baked with the body at (2, 0, 0) and a root bone elsewhere: the body's own space is the root.
// Vertex 0 follows bone 0 at the origin: (-2, 0, 0); vertex 1 follows bone 1 at (10, 0, 0):
// (9, 0, 0); vertex 2 halfway between (0, 1, 0) and (10, 1, 0): (3, 1, 0).
TEST_F(SkinnedMesh, BakingWritesThePoseInTheRenderersOwnSpaceIntoAPlainMesh)
{
    GameObject& root = MakeObject("root");
    TransformOf(root).SetLocalPosition(Vector3f(5, 5, 5));
    renderer->SetRootBone(&TransformOf(root));
    TransformOf(renderer->GetGameObject()).SetLocalPosition(Vector3f(2, 0, 0));
    Mesh* baked = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
    baked->Reset();
    renderer->BakeMesh(*baked);

    // The skinned positions less the body's 2 in x: vertex 1 from 11 to 9, vertex 2 from 5 to 3.
    // Baked relative to the root bone at (5, 5, 5), they would be off in y and z too.
    const Vector3f expected[3] = {Vector3f(-2, 0, 0), Vector3f(9, 0, 0), Vector3f(3, 1, 0)};
    ASSERT_EQ(3u, baked->GetVertexCount());
    const VertexData& vertices = baked->GetVertexData();
    for (uint32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        Vector3f position, normal;
        std::memcpy(&position, vertices.GetChannelPointer(kShaderChannelVertex, i), 12);
        std::memcpy(&normal, vertices.GetChannelPointer(kShaderChannelNormal, i), 12);
        EXPECT_NEAR(expected[i].x, position.x, kSkinTolerance);
        EXPECT_NEAR(expected[i].y, position.y, kSkinTolerance);
        EXPECT_NEAR(expected[i].z, position.z, kSkinTolerance);
        // The bones here only move and do not turn, so the normals keep pointing along z.
        EXPECT_NEAR(1.0f, normal.z, kSkinTolerance);
        // The baked box holds every baked vertex.
        const AABB& box = baked->GetLocalAABB();
        // The box may be larger than the vertices need, so it is checked to hold them and not to
        // fit exactly.
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_LE(box.GetMin()[axis], expected[i][axis] + kSkinTolerance);
            EXPECT_GE(box.GetMax()[axis], expected[i][axis] - kSkinTolerance);
        }
    }
    // Without weights the baked mesh cannot be skinned a second time.
    EXPECT_EQ(nullptr, baked->GetBoneWeights());
    EXPECT_EQ(3u, baked->GetTotalIndexCount());
    EXPECT_EQ(1u, baked->GetSubMeshCount());
    EXPECT_EQ(&TransformOf(root), renderer->GetRootBone()) << "the root bone is restored";
    // The source is untouched.
    Vector3f sourceVertex;
    std::memcpy(&sourceVertex, mesh->GetVertexData().GetChannelPointer(kShaderChannelVertex, 1), 12);
    EXPECT_EQ(Vector3f(1, 0, 0), sourceVertex);
    // The test made this mesh, and no fixture keeps track of it.
    DestroySingleObject(baked);
}

// The skinned mesh drawn on a device that may skin on the GPU, in a game whose player settings
// ask for GPU skinning, with bone 1 also turned a quarter around y so that normals move too.
class SkinningPasses : public SkinnedMesh
{
protected:
    void SetUp() override
    {
        // Mesh and renderer are made while the first fixture's device is current. UseGpuSkinning
        // then makes the renderer's resources again on the new one.
        SkinnedMesh::SetUp();
        SetGfxDevice(&gpuDevice);
        // The old pointer and capability are read before being overwritten, so that TearDown can
        // put them back.
        savedSettings = GetPlayerSettingsPtr();
        settings.gpuSkinning = true;
        SetPlayerSettings(&settings);
        savedCaps = GetGraphicsCaps().hasGPUSkinning;
        GetGraphicsCaps().hasGPUSkinning = true;
        // A quarter turn around y takes x to -z and z to x, so vertex 1's offset (1, 0, 0) becomes
        // (0, 0, -1).
        TransformOf(*bones[1]).SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.5707964f));
    }

    void TearDown() override
    {
        // Skips SkinnedMesh::TearDown and repeats its steps, so calling that as well would destroy
        // the mesh twice. The settings must be put back because the current ones are a member that
        // dies with the fixture.
        RenderersFixture::TearDown();
        DestroySingleObject(mesh);
        SetGfxDevice(nullptr);
        SetPlayerSettings(savedSettings);
        GetGraphicsCaps().hasGPUSkinning = savedCaps;
    }

    // Re-creates the renderer's device resources with or without GPU skinning support.
    void UseGpuSkinning(bool supported)
    {
        // Unload first, then switch, then reload: the device decides about the pose buffer at the
        // moment it is asked for one.
        renderer->UnloadFromGfxDevice();
        gpuDevice.supportsGpuSkinning = supported;
        renderer->ReloadToGfxDevice();
    }

    // Every float of the drawn skinned stream.
    std::vector<float> DrawnFloats()
    {
        // Cleared so that the last draw can only be the one made by this Render; if nothing is
        // drawn the result is empty.
        gpuDevice.draws.clear();
        renderer->Render(0, channels);
        std::vector<float> floats;
        if (gpuDevice.draws.empty())
            return floats;
        const std::vector<uint8_t>& bytes = gpuDevice.draws.back().vertices;
        floats.resize(bytes.size() / 4);
        std::memcpy(floats.data(), bytes.data(), floats.size() * 4);
        return floats;
    }

    GpuSkinningDevice gpuDevice;
    PlayerSettings settings;
    PlayerSettings* savedSettings = nullptr;
    bool savedCaps = false;
};

TEST_F(SkinningPasses, GpuAndCpuPathsGiveTheSameVertices)
{
    renderer->BecameVisible();
    std::vector<float> byPath[2];
    // The index doubles as the expected number of GPU requests: none after the CPU round, one
    // after the GPU round, as the counter is not reset between them.
    for (int gpu = 0; gpu < 2; ++gpu)
    {
        UseGpuSkinning(gpu == 1);
        dynamic_array<SkinnedMeshRenderer*> skinned(kMemTempAlloc);
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNonCloth, &skinned);
        ASSERT_EQ(1u, skinned.size());
        EXPECT_EQ(gpu, gpuDevice.gpuSkins);
        byPath[gpu] = DrawnFloats();
    }
    ASSERT_FALSE(byPath[0].empty());
    ASSERT_EQ(byPath[0].size(), byPath[1].size());
    for (size_t i = 0; i < byPath[0].size(); ++i)
        EXPECT_NEAR(byPath[0][i], byPath[1][i], kSkinTolerance) << "float " << i;
    // Vertex 1 sits on bone 1: (1, 0, 0) turned to (0, 0, -1) and moved by 10; its normal
    // (0, 0, 1) turned to (1, 0, 0).
    const size_t stride = gpuDevice.draws.back().stride / 4;
    EXPECT_NEAR(10.0f, byPath[1][stride + 0], kSkinTolerance);
    EXPECT_NEAR(-1.0f, byPath[1][stride + 2], kSkinTolerance);
    EXPECT_NEAR(1.0f, byPath[1][stride + 3], kSkinTolerance);
}

TEST_F(SkinningPasses, OnlyThePassesLastGpuRequestAndADrawsOwnSkinRunTheDevicesQueue)
{
    UseGpuSkinning(true);
    GameObject& otherBody = MakeObject("other body", {ClassID(SkinnedMeshRenderer)});
    SkinnedMeshRenderer* other =
        static_cast<SkinnedMeshRenderer*>(otherBody.QueryComponentImplementation(ClassID(SkinnedMeshRenderer)));
    // Same bones, quality and mesh, with both bodies at the origin, so the two renderers must end
    // up with identical vertices.
    other->SetBones(renderer->GetBones());
    other->SetQuality(4);
    other->SetMesh(mesh);
    other->ReloadToGfxDevice(); // its pose buffer
    renderer->BecameVisible();
    other->BecameVisible();

    // A device that queues requests runs the whole batch at the pass's last one, before the draws.
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNonCloth);
    // Requests of one pass form one batch: the first carries no flag and the last asks for the
    // flush. Flushing at each would break up the batch.
    EXPECT_EQ((std::vector<uint32_t>{0u, uint32_t(GfxDevice::kGpuSkinFlush)}), gpuDevice.skinFlags);
    std::vector<float> drawn[2];
    for (SkinnedMeshRenderer* each : {renderer, other})
    {
        gpuDevice.draws.clear();
        each->Render(0, channels);
        ASSERT_FALSE(gpuDevice.draws.empty());
        const std::vector<uint8_t>& bytes = gpuDevice.draws.back().vertices;
        // The comparison serves as the index: 0 for the first renderer, 1 for the other.
        drawn[each == other].resize(bytes.size() / 4);
        std::memcpy(drawn[each == other].data(), bytes.data(), bytes.size());
    }
    EXPECT_EQ(drawn[0], drawn[1]) << "both skinned from the same mesh and bones";
    EXPECT_EQ(2u, gpuDevice.skinFlags.size()) << "drawn from the pass's vertices, not skinned again";
}

TEST_F(SkinningPasses, AMeshWithoutAnInfluenceBufferOnTheDeviceSkinsOnTheCpu)
{
    UseGpuSkinning(true);
    renderer->BecameVisible();
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNonCloth);
    ASSERT_EQ(1, gpuDevice.gpuSkins);
    // The skin changes and the device makes no new influence buffer: the processor skins.
    mesh->ClearSkinCache();
    // Refused only during the pass; creation works again before the draw.
    gpuDevice.failBufferCreation = true;
    // Turned back so that the new result differs from the old: vertices left over from the GPU
    // pass would still show x 10 and z -1.
    TransformOf(*bones[1]).SetLocalRotation(Quaternionf::identity());
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNonCloth);
    gpuDevice.failBufferCreation = false;
    EXPECT_EQ(1, gpuDevice.gpuSkins) << "no GPU request without the influences";
    const std::vector<float> floats = DrawnFloats();
    ASSERT_FALSE(floats.empty());
    const size_t stride = gpuDevice.draws.back().stride / 4;
    EXPECT_NEAR(11.0f, floats[stride + 0], kSkinTolerance) << "vertex 1 moved by bone 1, now unturned";
    EXPECT_NEAR(0.0f, floats[stride + 2], kSkinTolerance);
}

TEST_F(SkinningPasses, TheGpuPathNeedsThePlayersOptionThePoseBufferAndTheDevicesAnswer)
{
    // A device client hands out a pose buffer even when the device behind it cannot skin: the
    // device's capability then sends the skin down the CPU path, which fills the buffer that is
    // drawn; so does the option off (its default).
    const struct
    {
        bool option;
        bool poseBuffer;
        bool deviceSkins;
        // Each of the three conditions is off once while the others hold, and only the last case,
        // with all of them on, reaches the GPU.
        int gpuSkins;
    } cases[] = {{false, true, true, 0}, {true, false, true, 0}, {true, true, false, 0}, {true, true, true, 1}};
    renderer->BecameVisible();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "option " << c.option << ", pose buffer " << c.poseBuffer << ", device "
                                        << c.deviceSkins);
        settings.gpuSkinning = c.option;
        GetGraphicsCaps().hasGPUSkinning = c.deviceSkins;
        UseGpuSkinning(c.poseBuffer);
        // Reset for each case, so the count is that of a single pass.
        gpuDevice.gpuSkins = 0;
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNonCloth);
        EXPECT_EQ(c.gpuSkins, gpuDevice.gpuSkins);
        const std::vector<float> floats = DrawnFloats();
        ASSERT_FALSE(floats.empty());
        // Vertex 1 sits on bone 1: (1, 0, 0) turned to (0, 0, -1) and moved by 10.
        const size_t stride = gpuDevice.draws.back().stride / 4;
        EXPECT_NEAR(10.0f, floats[stride + 0], kSkinTolerance);
        EXPECT_NEAR(-1.0f, floats[stride + 2], kSkinTolerance);
    }
}

TEST_F(SkinningPasses, OneActiveBlendShapeWeightTakesTheCpuPath)
{
    BlendShapeData shapes;
    BlendShapeVertex lift;
    // The shape moves vertex 0 by 1 along z at its full weight of 100. That vertex follows bone 0,
    // which stands unturned at the origin, so the lift arrives unchanged.
    lift.vertex = Vector3f(0, 0, 1);
    lift.index = 0;
    shapes.vertices.push_back(lift);
    MeshBlendShape frame;
    frame.vertexCount = 1;
    shapes.shapes.push_back(frame);
    shapes.fullWeights.push_back(100.0f);
    MeshBlendShapeChannel channel;
    channel.name.AssignText("Lift", kMemVertexData);
    channel.frameCount = 1;
    shapes.channels.push_back(channel);
    mesh->SwapBlendShapeData(shapes);
    renderer->UpdateCachedMesh();
    UseGpuSkinning(true);
    renderer->BecameVisible();

    const struct
    {
        float weight;
        // A running total: the weightless pass comes first and makes the one request, and the two
        // later passes add none.
        int gpuSkins;
        float liftedZ;
    } cases[] = {{0.0f, 1, 0.0f}, {100.0f, 1, 1.0f}, {50.0f, 1, 0.5f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.weight);
        renderer->SetBlendShapeWeight(0, c.weight);
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNonCloth);
        EXPECT_EQ(c.gpuSkins, gpuDevice.gpuSkins) << "only the weightless pass went to the GPU";
        const std::vector<float> floats = DrawnFloats();
        ASSERT_FALSE(floats.empty());
        // Float 2 is the z of vertex 0. A weight of 50 out of 100 lifts it by half, to 0.5.
        EXPECT_NEAR(c.liftedZ, floats[2], kSkinTolerance);
    }
}

TEST_F(SkinningPasses, OnlyQueuedRenderersAreSkinnedAndTheClothPassSkinsNone)
{
    dynamic_array<SkinnedMeshRenderer*> skinned(kMemTempAlloc);
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNonCloth, &skinned);
    EXPECT_TRUE(skinned.empty()) << "no camera has seen it";
    renderer->BecameVisible();
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateCloth, &skinned);
    EXPECT_TRUE(skinned.empty()) << "it carries no cloth";
    // Set when the renderer became visible; the cloth pass passes it over, so its vertices are
    // still to be made.
    EXPECT_TRUE(renderer->GetSkinBeforeDraw());
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNonCloth, &skinned);
    EXPECT_EQ(1u, skinned.size());
    EXPECT_FALSE(renderer->GetSkinBeforeDraw()) << "the pass skinned it: the draw need not";
}

TEST_F(SkinningPasses, TheFramesSkinningPassSkinsAVisibleRendererOncePerFrame)
{
    UseGpuSkinning(true);
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNonCloth);
    EXPECT_EQ(0, gpuDevice.gpuSkins) << "no camera has seen it";
    renderer->BecameVisible();
    // Each frame: the frame's skinning pass, then the cameras draw it twice.
    for (int frame = 1; frame <= 2; ++frame)
    {
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNonCloth);
        EXPECT_FALSE(DrawnFloats().empty());
        EXPECT_FALSE(DrawnFloats().empty());
        // Two draws in each frame leave the total equal to the frame number: 1 after the first and
        // 2 after the second.
        EXPECT_EQ(frame, gpuDevice.gpuSkins) << "frame " << frame << ": skinned by the pass, not by the draws";
    }
}

TEST_F(SkinningPasses, JobsOnWorkersWriteTheSameVerticesAsTheMainThread)
{
    renderer->BecameVisible();
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNonCloth);
    // Made before there is a job queue. The trailing underscore is needed because inline is a
    // keyword.
    const std::vector<float> inline_ = DrawnFloats();
    CreateJobQueue(2);
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNonCloth);
    const std::vector<float> onWorkers = DrawnFloats();
    // The queue goes only after the vertices have been read, and before the comparison, so that a
    // mismatch leaves no workers behind.
    DestroyJobQueue();
    // Compared without a tolerance: where the skinning runs must not change the result at all.
    EXPECT_EQ(inline_, onWorkers);
}
} // namespace
