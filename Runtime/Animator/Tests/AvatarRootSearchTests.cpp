// Path hashes grown one name at a time against the CRC-32 of the whole path, the avatar root
// found below an Animator: by path (an intermediate transform above the skeleton's first bone,
// ties to the first in depth-first order, names that stand at other paths not counted) and by
// name for an optimised hierarchy; skinned meshes' bones mapped onto the avatar's skeleton.
#include <gtest/gtest.h>
#include <algorithm>
#include <vector>
#include "Runtime/Animation/AnimationMemoryList.h"
#include "Runtime/Animator/Avatar/Avatar.h"
#include "Runtime/Animator/Component/Animator.h"
#include "Runtime/Animator/Component/AnimatorSkinning.h"
#include "Runtime/Animator/Constants/AvatarConstant.h"
#include "Runtime/Animator/Skeleton/AvatarRootSearch.h"
#include "Runtime/Animator/Tests/AnimatorRig.h"
#include "Runtime/Animator/Tests/AvatarTestRig.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Tests/Support/LogCapture.h"

using KavriTestSupport::LogCapture;

namespace
{
// Root, Hips, Hips/Spine, Hips/Spine/Chest, Hips/LeftLeg.
class AvatarRootSearch : public AnimatorRigTest
{
protected:
    void SetUp() override
    {
        AnimatorRigTest::SetUp();
        const std::vector<const char*> paths = {"", "Hips", "Hips/Spine", "Hips/Spine/Chest", "Hips/LeftLeg"};
        const std::vector<int32_t> parents = {-1, 0, 1, 2, 1};
        nodes = AnimationMemoryListNew<Rig::Node>(memory, paths.size());
        ids = AnimationMemoryListNew<uint32_t>(memory, paths.size());
        for (size_t i = 0; i < paths.size(); ++i)
        {
            nodes[i].m_ParentId = parents[i];
            ids[i] = ComputeCRC32(paths[i]);
        }
        skeleton.m_Count = uint32_t(paths.size());
        skeleton.m_Node.Set(nodes);
        skeleton.m_ID.Set(ids);
        for (const char* name : {"", "Hips", "Spine", "Chest", "LeftLeg"})
            names.push_back(ComputeCRC32(name));
    }
    // Hips > Spine > Chest and Hips > LeftLeg below the parent; returns Hips.
    Transform& Bones(Transform& parent)
    {
        Transform& hips = Make("Hips", parent);
        Make("Chest", Make("Spine", hips));
        Make("LeftLeg", hips);
        return hips;
    }
    Transform* ByPath() { return FindAvatarRootTransform(skeleton, names.data(), uint32_t(names.size()), *root, true); }

    AnimationMemoryList memory;
    Rig::Skeleton skeleton;
    Rig::Node* nodes = nullptr;
    uint32_t* ids = nullptr;
    std::vector<uint32_t> names;
};
} // namespace

TEST_F(AvatarRootSearch, PathHashesGrowOneNameAtATime)
{
    uint32_t path = kPathHashStart;
    EXPECT_EQ(PathHashOf(path), 0u); // the empty path
    const char* parts[] = {"Hips", "Spine", "Chest"};
    const char* whole[] = {"Hips", "Hips/Spine", "Hips/Spine/Chest"};
    for (size_t i = 0; i < 3; ++i)
    {
        path = AppendPathHash(path, parts[i]);
        EXPECT_EQ(PathHashOf(path), ComputeCRC32(whole[i])) << whole[i];
    }
}

TEST_F(AvatarRootSearch, TheRootIsTheTransformAboveTheMostBonesAtTheirPaths)
{
    EXPECT_EQ(ByPath(), nullptr); // the rig's Arm and Hand are no bones
    Transform& armature = Make("Armature", *root);
    Bones(armature);
    EXPECT_EQ(ByPath(), &armature);
    EXPECT_EQ(CountSkeletonPathMatches(armature, skeleton, 0, kPathHashStart), 4);
    // A Spine at another path counts nothing; a second full set ties and the first stays.
    Make("Spine", *root);
    Transform& other = Make("Other", *root);
    Bones(other);
    EXPECT_EQ(CountSkeletonPathMatches(*root, skeleton, 0, kPathHashStart), 0);
    EXPECT_EQ(ByPath(), &armature);
    // Bones in another order than the skeleton's are found all the same.
    Transform& shuffled = Make("Shuffled", *root);
    Transform& hips = Make("Hips", shuffled);
    Make("LeftLeg", hips);
    Make("Chest", Make("Spine", hips));
    EXPECT_EQ(CountSkeletonPathMatches(shuffled, skeleton, 0, kPathHashStart), 4);
}

TEST_F(AvatarRootSearch, AnOptimisedHierarchyIsMatchedByItsChildrensNames)
{
    // The remaining transforms hang directly below the root.
    Make("Chest", *root);
    Make("LeftLeg", *root);
    EXPECT_EQ(CountSkeletonNameMatches(*root, names.data(), uint32_t(names.size())), 2);
    EXPECT_EQ(FindAvatarRootTransform(skeleton, names.data(), uint32_t(names.size()), *root, false), root);
    EXPECT_EQ(ByPath(), nullptr);
}

namespace
{
class AnimatorSkeletonIndices : public AnimatorRigTest
{
protected:
    void SetUp() override
    {
        AnimatorRigTest::SetUp();
        avatar = static_cast<Avatar*>(Object::Produce(ClassID(Avatar)));
        avatar->SetName("Hero");
        avatar->SetAsset(*MakeTestAvatar(memory), Avatar::PathTable());
        const Rig::Skeleton& skeleton = *avatar->GetAsset()->m_AvatarSkeleton;
        ids.assign(skeleton.m_ID.Get(), skeleton.m_ID.Get() + skeleton.m_Count);
        animator->SetAvatar(PPtr<Avatar>(avatar->GetInstanceID()));
    }
    void TearDown() override
    {
        AnimatorRigTest::TearDown();
        avatar->MainThreadCleanup();
        DestroySingleObject(avatar);
    }

    AnimationMemoryList memory;
    Avatar* avatar = nullptr;
    std::vector<uint32_t> ids;
};
} // namespace

// Skinned meshes of an optimised hierarchy find their bones in the avatar's skeleton by path
// hash; with the bone transforms in place they keep skinning from them.
TEST_F(AnimatorSkeletonIndices, BonesMapOntoTheAvatarSkeletonOnlyWithoutTransforms)
{
    std::vector<int16_t> indices(4, 99);
    const uint32_t hashes[] = {ids[3], ids[1], ids[0]};
    EXPECT_FALSE(AnimatorPathHashesToIndices(*animator, hashes, 3, indices.data())); // bones exist
    EXPECT_EQ(indices[0], 99);
    animator->SetHasTransformHierarchy(false);
    EXPECT_TRUE(AnimatorPathHashesToIndices(*animator, hashes, 0, indices.data()));
    EXPECT_TRUE(AnimatorPathHashesToIndices(*animator, hashes, 3, indices.data()));
    EXPECT_EQ(indices, (std::vector<int16_t>{3, 1, 0, 99}));
    // A bone the skeleton lacks: one error naming the avatar, later entries untouched.
    const uint32_t missing[] = {ids[2], 12345u, ids[4]};
    std::fill(indices.begin(), indices.end(), int16_t(99));
    LogCapture log;
    EXPECT_FALSE(AnimatorPathHashesToIndices(*animator, missing, 3, indices.data()));
    EXPECT_EQ(indices, (std::vector<int16_t>{2, -1, 99, 99}));
    EXPECT_EQ(log.Count("The input bones do not match the skeleton of the Avatar(Hero).\nPlease check if the Avatar "
                        "is generated in optimized mode, or if the Avatar is valid for the attached "
                        "SkinnedMeshRenderer."),
              1);
    // Without an avatar nothing maps, silently.
    animator->SetAvatar(PPtr<Avatar>());
    EXPECT_FALSE(AnimatorPathHashesToIndices(*animator, hashes, 3, indices.data()));
    EXPECT_EQ(log.Count("The input bones"), 1);
    EXPECT_EQ(GetAnimatorSkinningJobGroup(*animator), &animator->GetSkinningJobGroup());
}
