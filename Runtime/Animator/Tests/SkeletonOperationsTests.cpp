// Skeleton operations: node maps between skeletons by ID (duplicates, missing IDs, later entries
// winning, entries out of range skipped), poses copied by index and by ID, local and global
// poses against points carried through each parent by hand, in place too, and a node's rotation
// as its axes' values.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Animation/AnimationMemoryList.h"
#include "Runtime/Animator/Constants/AvatarConstant.h"
#include "Runtime/Animator/Math/QuaternionMath.h"
#include "Runtime/Animator/Math/XformMath.h"
#include "Runtime/Animator/Skeleton/SkeletonOperations.h"

namespace SkeletonOperationsTest
{
Rig::Skeleton& MakeSkeleton(const std::vector<int32_t>& parents, const std::vector<uint32_t>& ids,
                            AnimationMemoryList& memory)
{
    Rig::Skeleton& skeleton = *AnimationMemoryListNew<Rig::Skeleton>(memory);
    Rig::Node* nodes = AnimationMemoryListNew<Rig::Node>(memory, parents.size());
    uint32_t* copied = AnimationMemoryListNew<uint32_t>(memory, ids.size());
    for (size_t i = 0; i < parents.size(); ++i)
    {
        nodes[i].m_ParentId = parents[i];
        copied[i] = ids[i];
    }
    skeleton.m_Count = uint32_t(parents.size());
    skeleton.m_Node.Set(nodes);
    skeleton.m_ID.Set(copied);
    return skeleton;
}

// Node i at x = i + first.
Rig::SkeletonPose& MakePose(uint32_t count, float first, AnimationMemoryList& memory)
{
    Rig::SkeletonPose& pose = *AnimationMemoryListNew<Rig::SkeletonPose>(memory);
    std::vector<xform> transforms(count);
    for (uint32_t i = 0; i < count; ++i)
        transforms[i].t.x = float(i) + first;
    FillBlobArray(pose.m_X, transforms, memory);
    return pose;
}

std::vector<float> Xs(const Rig::SkeletonPose& pose)
{
    std::vector<float> xs;
    for (const xform& x : pose.m_X)
        xs.push_back(x.t.x);
    return xs;
}

TEST(SkeletonOperations, NodeMapsFollowTheIDs)
{
    AnimationMemoryList memory;
    const Rig::Skeleton& a = MakeSkeleton({-1, 0, 1, 0}, {5, 7, 9, 7}, memory);
    const Rig::Skeleton& b = MakeSkeleton({-1, 0, 0, 2}, {9, 7, 7, 3}, memory);
    EXPECT_EQ(SkeletonFindNode(b, 7), 1); // the lowest of two
    EXPECT_EQ(SkeletonFindNode(b, 5), -1);
    int32_t index[4];
    SkeletonBuildIndexArray(index, a, b);
    EXPECT_EQ(std::vector<int32_t>(index, index + 4), (std::vector<int32_t>{-1, 1, 0, 1}));

    struct Case
    {
        std::vector<int32_t> index;
        uint32_t outCount;
        std::vector<int32_t> reverse;
    };
    const Case cases[] = {
        {{-1, 1, 0, 1}, 4, {2, 3, -1, -1}}, // a later entry overwrites an earlier one
        {{5, -1, 0, -7}, 2, {2, -1}},       // entries outside the out array are skipped
        {{}, 3, {-1, -1, -1}},
    };
    for (const Case& c : cases)
    {
        std::vector<int32_t> reverse(c.outCount, 99);
        SkeletonBuildReverseIndexArray(reverse.data(), c.outCount, c.index.data(), uint32_t(c.index.size()));
        EXPECT_EQ(reverse, c.reverse);
    }
}

TEST(SkeletonOperations, PosesCopyByIndexAndByID)
{
    AnimationMemoryList memory;
    // Entries -1 and past the destination are skipped, never written before or after it.
    const Rig::SkeletonPose& source = MakePose(4, 10.0f, memory);
    Rig::SkeletonPose& destination = MakePose(3, 0.0f, memory);
    const int32_t index[] = {2, -1, 7, 0};
    SkeletonPoseCopyToIndices(source, destination, 4, index);
    EXPECT_EQ(Xs(destination), (std::vector<float>{13, 1, 10}));

    const Rig::Skeleton& from = MakeSkeleton({-1, 0, 1}, {1, 2, 3}, memory);
    const Rig::Skeleton& to = MakeSkeleton({-1, 0, 0}, {3, 9, 1}, memory);
    Rig::SkeletonPose& target = MakePose(3, 0.0f, memory);
    SkeletonPoseCopyByID(from, MakePose(3, 20.0f, memory), to, target);
    EXPECT_EQ(Xs(target), (std::vector<float>{22, 1, 20}));
}

TEST(SkeletonOperations, LocalAndGlobalPosesCarryPointsThroughEveryParent)
{
    AnimationMemoryList memory;
    const Rig::Skeleton& skeleton = MakeSkeleton({-1, 0, 1, 0}, {0, 1, 2, 3}, memory);
    Rig::SkeletonPose& local = MakePose(4, 1.0f, memory);
    local.m_X[0].q = NormalizeFast(float4{0.0f, 0.3f, 0.0f, 1.0f});
    local.m_X[1].q = NormalizeFast(float4{0.2f, 0.0f, 0.1f, 1.0f});
    local.m_X[1].s = float4{2.0f, 2.0f, 2.0f, 1.0f};
    local.m_X[2].t = float4{0.5f, -1.0f, 2.0f, 0.0f};
    local.m_X[3].s = float4{0.5f, 0.5f, 0.5f, 1.0f};
    Rig::SkeletonPose& global = MakePose(4, 0.0f, memory);
    SkeletonPoseComputeGlobal(skeleton, local, global);

    // A point of node 2's space, carried through node 2, then 1, then 0 by hand.
    const float4 point{0.3f, 0.7f, -0.2f, 0.0f};
    const float4 byHand = XformMulVec(local.m_X[0], XformMulVec(local.m_X[1], XformMulVec(local.m_X[2], point)));
    const float4 viaGlobal = XformMulVec(global.m_X[2], point);
    EXPECT_NEAR(viaGlobal.x, byHand.x, 1e-4f);
    EXPECT_NEAR(viaGlobal.y, byHand.y, 1e-4f);
    EXPECT_NEAR(viaGlobal.z, byHand.z, 1e-4f);
    EXPECT_EQ(global.m_X[0].t.x, local.m_X[0].t.x);

    // Back to local, into another pose and in place.
    Rig::SkeletonPose& back = MakePose(4, 0.0f, memory);
    SkeletonPoseComputeLocal(skeleton, global, back);
    SkeletonPoseComputeLocal(skeleton, global, global);
    for (uint32_t i = 0; i < 4; ++i)
        for (const Rig::SkeletonPose* pose : {&back, &global})
        {
            EXPECT_NEAR(pose->m_X[i].t.x, local.m_X[i].t.x, 1e-4f) << i;
            EXPECT_NEAR(pose->m_X[i].t.z, local.m_X[i].t.z, 1e-4f) << i;
            EXPECT_NEAR(pose->m_X[i].q.y, local.m_X[i].q.y, 1e-4f) << i;
            EXPECT_NEAR(pose->m_X[i].s.x, local.m_X[i].s.x, 1e-5f) << i;
        }
}

TEST(SkeletonOperations, ANodesRotationAsItsAxesValues)
{
    AnimationMemoryList memory;
    Rig::Skeleton& skeleton = MakeSkeleton({-1, 0}, {0, 1}, memory);
    Rig::Axes axes;
    axes.m_Type = Rig::kAxesSwingRoll;
    axes.m_Limit.m_Min = float4{-1.0f, -1.0f, -1.0f, 0.0f};
    axes.m_Limit.m_Max = float4{1.0f, 1.0f, 1.0f, 0.0f};
    FillBlobArray(skeleton.m_AxesArray, std::vector<Rig::Axes>{axes}, memory);
    skeleton.m_Node[1].m_AxesId = 0;
    Rig::SkeletonPose& pose = MakePose(2, 0.0f, memory);
    const float4 values{0.2f, -0.4f, 0.3f, 0.0f};
    for (uint32_t node : {0u, 1u}) // without axes: half-angle tangents
    {
        SkeletonSetDoF(skeleton, pose, values, node);
        const float4 read = SkeletonGetDoF(skeleton, pose, node);
        EXPECT_NEAR(read.x, values.x, 1e-3f) << node;
        EXPECT_NEAR(read.y, values.y, 1e-3f) << node;
        EXPECT_NEAR(read.z, values.z, 1e-3f) << node;
    }
    EXPECT_NE(pose.m_X[0].q.x, pose.m_X[1].q.x); // the axes' limits scale the angles
}
} // namespace SkeletonOperationsTest
