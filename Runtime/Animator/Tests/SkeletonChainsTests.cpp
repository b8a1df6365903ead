// Chains of a skeleton's pose: globals recomputed from a stop node down to a node (a stop node
// outside the ancestry reaching back to the root), locals from a node up to a stop node, the
// rotation-only forms leaving translations and scales, copies of poses of other sizes, and a
// bone swung onto a reference's main axis keeping its twist.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "Runtime/Animation/AnimationMemoryList.h"
#include "Runtime/Animator/Constants/AvatarConstant.h"
#include "Runtime/Animator/Math/AxesMath.h"
#include "Runtime/Animator/Math/QuaternionMath.h"
#include "Runtime/Animator/Math/XformMath.h"
#include "Runtime/Animator/Skeleton/SkeletonChains.h"
#include "Runtime/Animator/Skeleton/SkeletonOperations.h"

namespace SkeletonChainsTest
{
// Node parents: 0 root, 1 and 4 under 0, 2 under 1, 3 under 2.
const int32_t kParents[] = {-1, 0, 1, 2, 0};
constexpr uint32_t kCount = 5;

struct Chains
{
    AnimationMemoryList memory;
    Rig::Skeleton skeleton;
    Rig::SkeletonPose local, global;
    Chains()
    {
        Rig::Node* nodes = AnimationMemoryListNew<Rig::Node>(memory, kCount);
        uint32_t* ids = AnimationMemoryListNew<uint32_t>(memory, kCount);
        std::vector<xform> transforms(kCount);
        for (uint32_t i = 0; i < kCount; ++i)
        {
            nodes[i] = Rig::Node{kParents[i], -1};
            ids[i] = i;
            transforms[i].t = {1.0f, float(i), 0, 0};
            const float angle = 0.2f * float(i + 1);
            transforms[i].q = {0, 0, std::sin(angle / 2), std::cos(angle / 2)};
            transforms[i].s = {1, 1, 1, 1};
        }
        skeleton.m_Count = kCount;
        skeleton.m_Node.Set(nodes);
        skeleton.m_ID.Set(ids);
        FillBlobArray(local.m_X, transforms, memory);
        FillBlobArray(global.m_X, std::vector<xform>(kCount), memory);
        SkeletonPoseComputeGlobal(skeleton, local, global);
    }
    // Marks every global with a translation no composition gives.
    void Stale()
    {
        for (xform& x : global.m_X)
            x.t.z = 99.0f;
    }
};
} // namespace SkeletonChainsTest

using namespace SkeletonChainsTest;

TEST(SkeletonChains, GlobalChainsRecomputeFromTheStopNodeDown)
{
    struct Case
    {
        int32_t node, stop;
        std::vector<uint32_t> recomputed;
    };
    const Case cases[] = {
        {3, 3, {3}},          // the node alone, from its parent's current global
        {3, 1, {1, 2, 3}},    // from the stop node down
        {3, 4, {0, 1, 2, 3}}, // a stop node outside the ancestry: from the root
        {0, 0, {0}},          // the root copies its local
    };
    for (const Case& c : cases)
    {
        // Stale globals: unrotated; a recomputed node is its parent's current global with its local.
        Chains chains;
        for (xform& x : chains.global.m_X)
            x.q = {0, 0, 0, 1};
        SkeletonPoseComputeGlobalChain(chains.skeleton, chains.local, chains.global, c.node, c.stop);
        for (uint32_t i = 0; i < kCount; ++i)
        {
            const bool expected = std::find(c.recomputed.begin(), c.recomputed.end(), i) != c.recomputed.end();
            const xform composed = kParents[i] < 0
                                       ? chains.local.m_X[i]
                                       : XformMul(chains.global.m_X[uint32_t(kParents[i])], chains.local.m_X[i]);
            const bool matches = std::fabs(chains.global.m_X[i].q.z - composed.q.z) < 1e-6f &&
                                 std::fabs(chains.global.m_X[i].t.x - composed.t.x) < 1e-6f;
            EXPECT_EQ(matches, expected) << c.node << "/" << c.stop << " node " << i;
            if (!expected)
                EXPECT_EQ(chains.global.m_X[i].q.w, 1.0f);
        }
    }
    // Rotations only: translations and scales stay as they were.
    Chains rotations;
    Chains reference;
    for (xform& x : rotations.global.m_X)
        x.q = {0, 0, 0, 1};
    rotations.Stale();
    SkeletonPoseComputeGlobalRotationChain(rotations.skeleton, rotations.local, rotations.global, 3, 0);
    for (uint32_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(rotations.global.m_X[i].q.z, reference.global.m_X[i].q.z, 1e-6f) << i;
        EXPECT_EQ(rotations.global.m_X[i].t.z, 99.0f);
    }
    EXPECT_EQ(rotations.global.m_X[4].q.w, 1.0f);
}

TEST(SkeletonChains, LocalChainsWalkUpToTheStopNode)
{
    struct Case
    {
        int32_t node, stop;
        std::vector<uint32_t> converted;
    };
    const Case cases[] = {{3, 3, {3}}, {3, 1, {1, 2, 3}}, {3, 4, {0, 1, 2, 3}}, {0, 0, {0}}};
    for (const Case& c : cases)
    {
        Chains chains;
        std::vector<xform> expected(kCount);
        for (uint32_t i = 0; i < kCount; ++i)
        {
            expected[i] = chains.local.m_X[i];
            chains.local.m_X[i].t.y = -50.0f;
        }
        SkeletonPoseComputeLocalChain(chains.skeleton, chains.global, chains.local, c.node, c.stop);
        for (uint32_t i = 0; i < kCount; ++i)
        {
            const bool converted = std::find(c.converted.begin(), c.converted.end(), i) != c.converted.end();
            if (converted)
            {
                EXPECT_NEAR(chains.local.m_X[i].t.y, expected[i].t.y, 1e-5f) << c.node << " " << i;
                EXPECT_NEAR(chains.local.m_X[i].q.z, expected[i].q.z, 1e-5f) << c.node << " " << i;
            }
            else
                EXPECT_EQ(chains.local.m_X[i].t.y, -50.0f) << c.node << " " << i;
        }
    }
    // Rotations only, in place: a chain of the global pose turned back into local rotations.
    Chains inPlace;
    SkeletonPoseComputeLocalRotationChain(inPlace.skeleton, inPlace.global, inPlace.global, 3, 2);
    EXPECT_NEAR(inPlace.global.m_X[3].q.z, inPlace.local.m_X[3].q.z, 1e-6f);
    EXPECT_NEAR(inPlace.global.m_X[2].q.z, inPlace.local.m_X[2].q.z, 1e-6f);
    EXPECT_NE(inPlace.global.m_X[2].t.x, inPlace.local.m_X[2].t.x); // translations untouched
}

TEST(SkeletonChains, CopiesAndMainAxisAlignment)
{
    AnimationMemoryList memory;
    Rig::SkeletonPose small, large;
    std::vector<xform> three(3), five(5);
    for (uint32_t i = 0; i < 5; ++i)
        five[i].t.x = float(i + 1);
    FillBlobArray(small.m_X, three, memory);
    FillBlobArray(large.m_X, five, memory);
    SkeletonPoseCopy(large, small);
    EXPECT_EQ(small.m_X[2].t.x, 3.0f);
    for (xform& x : small.m_X)
        x.t.x = -1.0f;
    SkeletonPoseCopy(small, large);
    EXPECT_EQ(large.m_X[2].t.x, -1.0f);
    EXPECT_EQ(large.m_X[3].t.x, 4.0f); // past the shorter pose

    // A node whose axes frame has its main axis along +Y.
    Chains chains;
    Rig::Axes axes;
    axes.m_PostQ = {0, 0, std::sqrt(0.5f), std::sqrt(0.5f)};
    FillBlobArray(chains.skeleton.m_AxesArray, std::vector<Rig::Axes>{axes}, chains.memory);
    Rig::Node* nodes = chains.skeleton.m_Node.Get();
    nodes[2].m_AxesId = 0;
    auto mainAxis = [&](const float4& q) {
        return QuaternionRotate(NormalizeFast(QuaternionMul(q, axes.m_PostQ)), float4{1, 0, 0, 0});
    };
    const float4 reference{std::sin(0.3f), 0, 0, std::cos(0.3f)};                           // main axis turned about X
    const float4 twisted{0, std::sin(0.4f), 0, std::cos(0.4f)};                             // twist about the main axis
    float4 rotation = QuaternionMul(float4{0, 0, std::sin(0.5f), std::cos(0.5f)}, twisted); // swung and twisted
    SkeletonAlignMainAxis(chains.skeleton, reference, rotation, 2);
    const float4 got = mainAxis(rotation);
    const float4 want = mainAxis(reference);
    EXPECT_NEAR(got.x, want.x, 1e-4f);
    EXPECT_NEAR(got.y, want.y, 1e-4f);
    EXPECT_NEAR(got.z, want.z, 1e-4f);
    // The twist is kept: the change is a swing, about an axis across the old main axis.
    const float4 before = QuaternionMul(float4{0, 0, std::sin(0.5f), std::cos(0.5f)}, twisted);
    const float4 change = QuaternionMul(rotation, QuaternionConjugate(before));
    const float4 oldAxis = mainAxis(before);
    EXPECT_NEAR(change.x * oldAxis.x + change.y * oldAxis.y + change.z * oldAxis.z, 0.0f, 1e-4f);
    // Without axes nothing changes.
    float4 untouched = rotation;
    SkeletonAlignMainAxis(chains.skeleton, reference, untouched, 3);
    EXPECT_EQ(untouched.z, rotation.z);
}

TEST(SkeletonChains, DeepChainsAgreeWithTheWholeSkeleton)
{
    // A line of nodes, shorter and longer than the chain the walk keeps at hand.
    for (uint32_t count : {10u, 100u})
    {
        AnimationMemoryList memory;
        Rig::Skeleton skeleton;
        Rig::Node* nodes = AnimationMemoryListNew<Rig::Node>(memory, count);
        uint32_t* ids = AnimationMemoryListNew<uint32_t>(memory, count);
        std::vector<xform> locals(count);
        for (uint32_t i = 0; i < count; ++i)
        {
            nodes[i] = Rig::Node{int32_t(i) - 1, -1};
            ids[i] = i;
            locals[i].t = {0.1f, 0.0f, 0.0f, 0.0f};
            locals[i].q = {0.0f, std::sin(0.01f * float(i)), 0.0f, std::cos(0.01f * float(i))};
        }
        skeleton.m_Count = count;
        skeleton.m_Node.Set(nodes);
        skeleton.m_ID.Set(ids);
        Rig::SkeletonPose local, whole, chain;
        FillBlobArray(local.m_X, locals, memory);
        FillBlobArray(whole.m_X, std::vector<xform>(count), memory);
        FillBlobArray(chain.m_X, std::vector<xform>(count), memory);
        SkeletonPoseComputeGlobal(skeleton, local, whole);
        SkeletonPoseComputeGlobalChain(skeleton, local, chain, int32_t(count - 1), 0);
        SkeletonPoseComputeGlobalRotationChain(skeleton, local, chain, int32_t(count - 1), 0);
        for (uint32_t i = 0; i < count; ++i)
        {
            EXPECT_EQ(chain.m_X[i].t.x, whole.m_X[i].t.x) << count << " " << i;
            EXPECT_EQ(chain.m_X[i].q.y, whole.m_X[i].q.y) << count << " " << i;
        }
    }
}
