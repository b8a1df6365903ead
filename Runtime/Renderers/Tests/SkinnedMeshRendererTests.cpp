#include <gtest/gtest.h>
#include <cstring>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Renderers/Tests/RenderersTestSupport.h"
#include "Tests/Support/LogCapture.h"

using namespace RenderersTests;
using Kavri::GameObject;

namespace
{
const float kSkinTolerance = 1e-4f;

// Two bones bound at the origin (identity bind poses) and a triangle: vertex 0 follows bone 0,
// vertex 1 bone 1, vertex 2 both halves. Moving bone 1 by (10, 0, 0) therefore moves vertex 1
// by 10 and vertex 2 by 5.
class SkinnedMesh : public RenderersFixture
{
protected:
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
        dynamic_array<PPtr<Transform>> boneList(kMemTempAlloc);
        boneList.push_back(&TransformOf(*bones[0]));
        boneList.push_back(&TransformOf(*bones[1]));
        renderer->SetQuality(4);
        renderer->Setup(mesh, boneList);
        TransformOf(*bones[1]).SetLocalPosition(Vector3f(10, 0, 0));
        channels.Bind(kShaderChannelVertex, 0);
        channels.Bind(kShaderChannelNormal, 1);
    }

    void TearDown() override
    {
        RenderersFixture::TearDown();
        DestroySingleObject(mesh);
        SetGfxDevice(nullptr);
    }

    // The positions of the last draw's vertices.
    std::vector<Vector3f> DrawnPositions() const
    {
        std::vector<Vector3f> positions;
        if (device.draws.empty())
            return positions;
        const RecordingGfxDevice::Draw& draw = device.draws.back();
        for (size_t at = 0; at + 12 <= draw.vertices.size(); at += draw.stride)
        {
            Vector3f p;
            std::memcpy(&p, draw.vertices.data() + at, 12);
            positions.push_back(p);
        }
        return positions;
    }

    static void ExpectPositions(const std::vector<Vector3f>& expected, const std::vector<Vector3f>& actual)
    {
        ASSERT_EQ(expected.size(), actual.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_NEAR(expected[i].x, actual[i].x, kSkinTolerance);
            EXPECT_NEAR(expected[i].y, actual[i].y, kSkinTolerance);
            EXPECT_NEAR(expected[i].z, actual[i].z, kSkinTolerance);
        }
    }

    RecordingGfxDevice device;
    Mesh* mesh = nullptr;
    GameObject* bones[2] = {};
    SkinnedMeshRenderer* renderer = nullptr;
    ChannelAssigns channels;
};

const std::vector<Vector3f> kMovedTriangle = {Vector3f(0, 0, 0), Vector3f(11, 0, 0), Vector3f(5, 1, 0)};

TEST_F(SkinnedMesh, DrawsItsVerticesMovedByTheBonesAtEveryQuality)
{
    // Quality 1 takes each vertex's first bone alone; 2 and 4 blend vertex 2's two halves.
    const struct
    {
        int quality;
        std::vector<Vector3f> expected;
    } cases[] = {
        {1, {Vector3f(0, 0, 0), Vector3f(11, 0, 0), Vector3f(0, 1, 0)}},
        {2, kMovedTriangle},
        {4, kMovedTriangle},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.quality);
        renderer->SetQuality(c.quality);
        ASSERT_TRUE(renderer->SkinMeshImmediate());
        renderer->Render(0, channels);
        ExpectPositions(c.expected, DrawnPositions());
    }
}

TEST_F(SkinnedMesh, BonesPerVertexComeFromTheQualityOrTheNextSupportedCount)
{
    const int cases[][2] = {{1, 1}, {2, 2}, {3, 4}, {4, 4}, {9, 4}, {-1, 1}};
    for (const auto& c : cases)
    {
        renderer->SetQuality(c[0]);
        EXPECT_EQ(c[1], renderer->GetBonesPerVertexCount()) << "quality " << c[0];
    }
}

TEST_F(SkinnedMesh, InfluencesBeyondTheBonesOrAShortBoneListSkinNothing)
{
    KavriTestSupport::LogCapture log;
    dynamic_array<PPtr<Transform>> one(kMemTempAlloc);
    one.push_back(&TransformOf(*bones[0]));
    renderer->SetBones(one);
    EXPECT_FALSE(renderer->SkinMeshImmediate()) << "one bone for two bind poses";
    EXPECT_FALSE(log.Contains("Bone influences do not match bones."));

    const Matrix4x4f bindPose = Matrix4x4f::identity;
    mesh->SetBindposes(&bindPose, 1); // the weights name bone 1, which no longer exists
    EXPECT_FALSE(renderer->SkinMeshImmediate());
    EXPECT_TRUE(log.Contains("Bone influences do not match bones."));
    renderer->Render(0, channels);
    EXPECT_TRUE(device.draws.empty());
}

TEST_F(SkinnedMesh, BlendShapeWeightsCountUpToTheLastActiveOne)
{
    BlendShapeData shapes;
    shapes.channels.resize(3);
    mesh->SwapBlendShapeData(shapes);
    renderer->UpdateCachedMesh();

    KavriTestSupport::LogCapture log;
    renderer->SetBlendShapeWeight(5, 1.0f);
    EXPECT_TRUE(log.Contains("Array index (5) is out of bounds (size=0)"));
    EXPECT_TRUE(renderer->GetBlendShapeWeights().empty());
    renderer->SetBlendShapeWeight(2, 0.0f);
    EXPECT_EQ(3u, renderer->GetBlendShapeWeights().size()) << "grows to the channel count with zeros";

    const struct
    {
        float weights[3];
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

    renderer->BecameVisible();
    owner.Deactivate(kDeactivateNormal);
    EXPECT_FALSE(renderer->IsInVisibleSkinnedMeshQueue()) << "deactivation leaves the queue";
    renderer->BecameVisible();
    EXPECT_FALSE(renderer->IsInVisibleSkinnedMeshQueue()) << "an inactive game object never enters";
}

TEST_F(SkinnedMesh, BoundsFollowTheBonesOnlyWhileMarkedDirty)
{
    AABB box;
    renderer->GetSkinnedMeshLocalAABB(box);
    EXPECT_FALSE(renderer->IsAABBDirty());
    EXPECT_NEAR(11.0f, box.GetMax().x, kSkinTolerance);

    // Set bounds stand until something marks the renderer dirty; without update-when-off-screen
    // the stored box is not recomputed from the bones.
    const AABB set(Vector3f(1, 2, 3), Vector3f(1, 1, 1));
    renderer->SetLocalAABB(set);
    TransformOf(*bones[1]).SetLocalPosition(Vector3f(20, 0, 0));
    renderer->SetTransformDirty();
    renderer->GetSkinnedMeshLocalAABB(box);
    EXPECT_EQ(set, box);

    renderer->SetUpdateWhenOffscreen(true);
    renderer->GetSkinnedMeshLocalAABB(box);
    EXPECT_NEAR(21.0f, box.GetMax().x, kSkinTolerance) << "update when off screen: from the bones every time";
}

TEST_F(SkinnedMesh, OnlyAnUnskinnedMeshDrawsWithTheRootsScale)
{
    Transform& own = TransformOf(renderer->GetGameObject());
    own.SetLocalScale(Vector3f(-2, 2, 2));
    renderer->SetTransformDirty();
    const TransformInfo& skinned = renderer->GetTransformInfo();
    EXPECT_EQ(kScaleMirrored, skinned.transformType) << "a skinned mesh keeps only the mirroring bit";
    EXPECT_NEAR(1.0f, Magnitude(skinned.worldMatrix.GetAxisX()), kSkinTolerance);

    mesh->SetBoneWeights(nullptr, 0);
    renderer->SetTransformDirty();
    const TransformInfo& rigid = renderer->GetTransformInfo();
    EXPECT_EQ(kScaleUniform | kScaleMirrored, rigid.transformType) << "mirrored: the winding still flips";
    EXPECT_NEAR(2.0f, Magnitude(rigid.worldMatrix.GetAxisX()), kSkinTolerance);
}
} // namespace
