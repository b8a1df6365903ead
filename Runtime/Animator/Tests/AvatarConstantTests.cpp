// Compiled avatars: their stored form in both byte orders and through type trees, packed into one
// movable block, the defaults of new records, older stored layouts (the root-motion skeleton of
// version 1, the reverse map of version 2, old member names), skeletons whose stored node and ID
// arrays disagree, and the check that keeps damaged constants (indices past their arrays, parents
// after their children, short poses and maps, truncated data) from binding.
#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>
#include "Runtime/Animation/Tests/BlobTransferTestSupport.h"
#include "Runtime/Animator/Constants/AvatarConstant.h"
#include "Runtime/Animator/Tests/AvatarTestRig.h"
#include "Runtime/SerializationTransfer/Blob/BlobTransfer.h"
#include "Runtime/SerializationTransfer/Blob/CopyBlob.h"

namespace
{
// A chain of count nodes (IDs 1000 + i), with its pose (node i at x = i).
Rig::Skeleton* MakeChain(uint32_t count, AnimationMemoryList& memory)
{
    // The list owns the skeleton and both arrays, so it has to outlive every use of the result.
    Rig::Skeleton* skeleton = AnimationMemoryListNew<Rig::Skeleton>(memory);
    Rig::Node* nodes = AnimationMemoryListNew<Rig::Node>(memory, count);
    uint32_t* ids = AnimationMemoryListNew<uint32_t>(memory, count);
    for (uint32_t i = 0; i < count; ++i)
    {
        // The cast comes before the subtraction so that node 0 gets -1, the mark of a root. With
        // three nodes the parents are -1, 0 and 1: each parent precedes its child, the order the
        // validity check demands.
        nodes[i].m_ParentId = int32_t(i) - 1;
        ids[i] = 1000 + i;
    }
    // The two pointers carry no length of their own, so m_Count has to match both arrays.
    skeleton->m_Count = count;
    skeleton->m_Node.Set(nodes);
    skeleton->m_ID.Set(ids);
    return skeleton;
}

Rig::SkeletonPose* MakeChainPose(uint32_t count, AnimationMemoryList& memory)
{
    Rig::SkeletonPose* pose = AnimationMemoryListNew<Rig::SkeletonPose>(memory);
    std::vector<xform> transforms(count);
    // A different x for each node lets a test notice poses that are lost or come back in the wrong
    // order.
    for (uint32_t i = 0; i < count; ++i)
        transforms[i].t.x = float(i);
    // The vector ends with this function, so the pose needs its transforms in the list's memory.
    FillBlobArray(pose->m_X, transforms, memory);
    return pose;
}

// An avatar constant as version 1 stored it: the avatar skeleton and pose under their old
// names, and the root-motion bone.
struct StoredVersion1
{
    // The stored data goes by the real type's name, so that it is read as an AvatarConstant of an
    // older layout.
    static const char* GetTypeString() { return "AvatarConstant"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The stored version tells the reader that the root-motion skeleton has to be built from
        // the avatar skeleton after loading.
        transfer.SetVersion(1);
        TransferOffsetPtr(m_Skeleton, "m_Skeleton", transfer);
        TransferOffsetPtr(m_SkeletonPose, "m_SkeletonPose", transfer);
        TransferOffsetPtr(m_DefaultPose, "m_DefaultPose", transfer);
        transfer.Transfer(m_RootMotionBoneIndex, "m_RootMotionBoneIndex");
    }
    OffsetPtr<Rig::Skeleton> m_Skeleton;
    OffsetPtr<Rig::SkeletonPose> m_SkeletonPose;
    OffsetPtr<Rig::SkeletonPose> m_DefaultPose;
    // -1 means no root-motion bone, and then no root-motion skeleton is built on reading.
    int32_t m_RootMotionBoneIndex = -1;
};

// A version-2 constant: no reverse map.
struct StoredVersion2
{
    static const char* GetTypeString() { return "AvatarConstant"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        TransferOffsetPtr(m_AvatarSkeleton, "m_AvatarSkeleton", transfer);
        TransferOffsetPtr(m_Human, "m_Human", transfer);
        // Entry h holds the avatar node of human node h, or -1 for none. The reverse map missing
        // from this layout is derived from this array.
        TransferBlobArray(m_HumanSkeletonIndexArray, "m_HumanSkeletonIndexArray", transfer);
    }
    OffsetPtr<Rig::Skeleton> m_AvatarSkeleton;
    OffsetPtr<Rig::Human> m_Human;
    BlobArray<int32_t> m_HumanSkeletonIndexArray;
};

// A skeleton stored with node and ID arrays of their own lengths.
struct StoredSkeleton
{
    static const char* GetTypeString() { return "Skeleton"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferBlobArray(m_Node, "m_Node", transfer);
        TransferBlobArray(m_ID, "m_ID", transfer);
    }
    // Each array is stored with its own count, so the two can disagree, which the single m_Count
    // of Rig::Skeleton cannot express.
    BlobArray<Rig::Node> m_Node;
    BlobArray<uint32_t> m_ID;
};

// Copying into a vector lets a test compare a whole map at once, its length included.
std::vector<int32_t> Values(const BlobArray<int32_t>& array) { return {array.begin(), array.end()}; }
} // namespace

TEST(AvatarConstant, RoundTripsInBothByteOrdersAndThroughTheTypeTree)
{
    AnimationMemoryList source;
    AvatarConstant& avatar = *MakeTestAvatar(source);
    // Checking the rig before it is written separates a badly built source from a fault in the
    // round trip.
    ExpectTestAvatar(avatar);
    {
        // Each pass reads into a new constant with its own memory, so nothing from an earlier pass
        // can make a later one succeed.
        AnimationMemoryList memory;
        AvatarConstant read;
        // The flag picks the byte order and has to be the same for writing and reading.
        BlobTransferTest::Read<false>(BlobTransferTest::Write<false>(avatar), read, memory);
        ExpectTestAvatar(read);
    }
    {
        AnimationMemoryList memory;
        AvatarConstant read;
        BlobTransferTest::Read<true>(BlobTransferTest::Write<true>(avatar), read, memory);
        ExpectTestAvatar(read);
    }
    AnimationMemoryList memory;
    AvatarConstant read;
    BlobTransferTest::ReadThroughTypeTree(avatar, read, memory);
    ExpectTestAvatar(read);
}

TEST(AvatarConstant, CopyBlobPacksTheWholeRigIntoOneBlockThatMoves)
{
    // This list is declared outside the inner block because the copy has to survive the source
    // rig. Once that block ends, a pointer still leading into the source would dangle.
    AnimationMemoryList copies;
    size_t size = 0;
    AvatarConstant* copy = nullptr;
    std::vector<uint8_t> streamed;
    {
        AnimationMemoryList source;
        AvatarConstant& avatar = *MakeTestAvatar(source);
        copy = CopyBlob(avatar, copies, size);
        // The stream is taken while the source still exists and kept as the reference for the
        // moved copy.
        const dynamic_array<uint8_t> bytes = BlobTransferTest::Write<false>(avatar);
        streamed.assign(bytes.begin(), bytes.end());
    }
    ASSERT_NE(nullptr, copy);
    ExpectTestAvatar(*copy);
    // An array of float4 keeps the block aligned for its vector data. The division rounds down, so
    // one more element covers the remainder: with a 16-byte float4, 100 bytes give 6 + 1 elements,
    // or 112 bytes.
    auto moved = std::make_unique<float4[]>(size / sizeof(float4) + 1);
    memcpy(moved.get(), copy, size);
    // Overwriting the old block exposes any pointer that still leads back to it. The moved copy
    // works only if its pointers are offsets that stay within the block.
    memset(static_cast<void*>(copy), 0xCD, size);
    AvatarConstant& relocated = *reinterpret_cast<AvatarConstant*>(moved.get());
    ExpectTestAvatar(relocated);
    const dynamic_array<uint8_t> again = BlobTransferTest::Write<false>(relocated);
    // Equal streams also cover stored values that ExpectTestAvatar might not look at.
    EXPECT_EQ(streamed, std::vector<uint8_t>(again.begin(), again.end()));
}

TEST(AvatarConstant, NewRecordsHaveTheirDefaults)
{
    const Rig::Axes axes;
    EXPECT_EQ(axes.m_Type, 3u);
    EXPECT_EQ(axes.m_Length, 1.0f);
    EXPECT_EQ(axes.m_Limit.m_Min.x, 1.0f); // inverted until set
    EXPECT_EQ(axes.m_Limit.m_Max.z, -1.0f);
    EXPECT_EQ(axes.m_PreQ.w, 1.0f);
    EXPECT_EQ(axes.m_Sgn.y, 1.0f);
    const Rig::Human human;
    EXPECT_EQ(human.m_Scale, 1.0f);
    for (float twist : {human.m_ArmTwist, human.m_ForeArmTwist, human.m_UpperLegTwist, human.m_LegTwist})
        EXPECT_EQ(twist, 0.5f);
    EXPECT_EQ(human.m_ArmStretch, 0.05f);
    EXPECT_EQ(human.m_LegStretch, 0.05f);
    EXPECT_FALSE(human.m_HasLeftHand || human.m_HasRightHand);
    // The masses are shares of a total of 82.5, so this one is about 0.145 and the next about
    // 0.291.
    EXPECT_FLOAT_EQ(human.m_HumanBoneMass[0], 12.0f / 82.5f);
    EXPECT_FLOAT_EQ(human.m_HumanBoneMass[8], 24.0f / 82.5f);
    EXPECT_EQ(human.m_HumanBoneMass[23], 0.0f);
    float sum = 0.0f;
    for (float share : human.m_HumanBoneMass)
        sum += share;
    // The shares are rounded floats, so their sum is compared with a tolerance.
    EXPECT_NEAR(sum, 1.0f, 1e-6f);
    // Unassigned bones are -1 because 0 is a usable node index.
    EXPECT_EQ(human.m_HumanBoneIndex[5], -1);
    EXPECT_EQ(human.m_ColliderIndex[23], -1);
    EXPECT_EQ(Rig::Hand().m_HandBoneIndex[14], -1);
    EXPECT_EQ(Rig::Handle().m_ID, kNoAvatarIndex);
    EXPECT_EQ(Rig::Collider().m_Type, 1u);
    const AvatarConstant avatar;
    EXPECT_EQ(avatar.m_RootMotionBoneIndex, -1);
    EXPECT_EQ(avatar.m_RootMotionBoneX.q.w, 1.0f);
    EXPECT_EQ(avatar.m_RootMotionBoneX.s.x, 1.0f);
    // A constant without a human record is a valid generic avatar, so the check has to accept the
    // null pointer.
    EXPECT_TRUE(avatar.m_Human.IsNull());
    EXPECT_FALSE(IsHumanAvatarConstant(avatar));
    EXPECT_TRUE(AvatarConstantIsValid(avatar));

    // Written with null records, read back as default records: valid, not human.
    AnimationMemoryList memory;
    AvatarConstant read;
    // The cast is needed because Write takes a non-const reference, as a Transfer method serves
    // both reading and writing.
    BlobTransferTest::Read<false>(BlobTransferTest::Write<false>(const_cast<AvatarConstant&>(avatar)), read, memory);
    ASSERT_NE(read.m_Human.Get(), nullptr);
    EXPECT_EQ(read.m_Human->m_Scale, 1.0f);
    // The records nested in the human are created as well, with their own defaults.
    EXPECT_EQ(read.m_Human->m_LeftHand->m_HandBoneIndex[3], -1);
    EXPECT_FALSE(IsHumanAvatarConstant(read));
    EXPECT_TRUE(AvatarConstantIsValid(read));
}

TEST(AvatarConstant, Version1GetsItsRootMotionSkeleton)
{
    // The conversions have to be registered before the read, or the old names m_Skeleton and
    // m_SkeletonPose would not reach the renamed members.
    RegisterAvatarConstantNameConversions();
    for (int32_t rootMotionBone : {3, -1})
    {
        SCOPED_TRACE(rootMotionBone);
        AnimationMemoryList source;
        StoredVersion1 stored;
        stored.m_Skeleton.Set(MakeChain(10, source));
        stored.m_SkeletonPose.Set(MakeChainPose(10, source));
        stored.m_DefaultPose.Set(MakeChainPose(10, source));
        stored.m_RootMotionBoneIndex = rootMotionBone;
        AnimationMemoryList memory;
        AvatarConstant read;
        // The old layout has other names and fewer members than the current one, so it is read by
        // the names in its type tree and not by position.
        BlobTransferTest::ReadThroughTypeTree(stored, read, memory);
        // The old names fill the avatar skeleton and pose.
        ASSERT_EQ(SkeletonNodeCount(read.m_AvatarSkeleton.Get()), 10u);
        ASSERT_EQ(read.m_AvatarSkeletonPose->m_X.count, 10u);
        EXPECT_EQ(read.m_AvatarSkeletonPose->m_X[9].t.x, 9.0f);
        EXPECT_EQ(read.m_RootMotionBoneIndex, rootMotionBone);
        if (rootMotionBone == -1)
        {
            EXPECT_EQ(SkeletonNodeCount(read.m_RootMotionSkeleton.Get()), 0u);
            EXPECT_EQ(read.m_RootMotionSkeletonIndexArray.count, 0u);
            // Without a root-motion bone there is nothing to compare node by node, and the lines
            // below would access missing records.
            continue;
        }
        const Rig::Skeleton& skeleton = *read.m_RootMotionSkeleton;
        ASSERT_EQ(skeleton.m_Count, 10u);
        ASSERT_EQ(read.m_RootMotionSkeletonPose->m_X.count, 10u);
        ASSERT_EQ(read.m_RootMotionSkeletonIndexArray.count, 10u);
        // The skeleton is not cut off at bone 3: all ten nodes are taken over with their parents,
        // IDs and poses, and node i maps to avatar node i.
        for (uint32_t i = 0; i < 10; ++i)
        {
            EXPECT_EQ(skeleton.m_Node[i].m_ParentId, int32_t(i) - 1);
            EXPECT_EQ(skeleton.m_ID[i], 1000 + i);
            EXPECT_EQ(read.m_RootMotionSkeletonPose->m_X[i].t.x, float(i));
            EXPECT_EQ(read.m_RootMotionSkeletonIndexArray[i], int32_t(i));
        }
        EXPECT_TRUE(AvatarConstantIsValid(read));
    }
}

TEST(AvatarConstant, Version2HumansGetTheirReverseMap)
{
    struct Case
    {
        const char* what;
        uint32_t humanNodes; // 0: no human at all
        std::vector<int32_t> map;
        std::vector<int32_t> reverse;
    };
    // The reverse map has one entry for each of the nine avatar nodes. In the first case human
    // node 0 maps to 5 and node 2 to 7, so entry 5 becomes 0, entry 7 becomes 2 and the rest stay
    // -1. In the second, entry 4 is set to 0 and then to 1. In the last, index 9 is past nodes 0
    // to 8 and is skipped.
    const Case cases[] = {
        {"human", 3, {5, -1, 7}, {-1, -1, -1, -1, -1, 0, -1, 2, -1}},
        {"two human nodes on one avatar node: the last wins", 3, {4, 4, -1}, {-1, -1, -1, -1, 1, -1, -1, -1, -1}},
        {"a human skeleton without nodes", 0, {}, {}},
        {"an index past the avatar skeleton is left out", 2, {9, 1}, {-1, 1, -1, -1, -1, -1, -1, -1, -1}},
    };
    for (const Case& c : cases)
    {
        AnimationMemoryList source;
        StoredVersion2 stored;
        stored.m_AvatarSkeleton.Set(MakeChain(9, source));
        Rig::Human* human = AnimationMemoryListNew<Rig::Human>(source);
        // With no human nodes the record is still stored but has no skeleton, and the reverse map
        // is expected to stay empty rather than be filled with -1.
        if (c.humanNodes != 0)
            human->m_Skeleton.Set(MakeChain(c.humanNodes, source));
        stored.m_Human.Set(human);
        FillBlobArray(stored.m_HumanSkeletonIndexArray, c.map, source);
        AnimationMemoryList memory;
        AvatarConstant read;
        BlobTransferTest::ReadThroughTypeTree(stored, read, memory);
        EXPECT_EQ(Values(read.m_HumanSkeletonReverseIndexArray), c.reverse) << c.what;
    }
}

TEST(AvatarConstant, SkeletonsKeepTheShorterOfTheirNodesAndIDs)
{
    struct Case
    {
        uint32_t nodes;
        uint32_t ids;
    };
    // The expected counts are 3, 2, 2 and 0, so both arrays get to be the longer one and one is
    // empty.
    for (const Case& c : {Case{3, 3}, Case{4, 2}, Case{2, 5}, Case{0, 3}})
    {
        AnimationMemoryList source;
        StoredSkeleton stored;
        FillBlobArray(stored.m_Node, std::vector<Rig::Node>(c.nodes, Rig::Node{0, -1}), source);
        FillBlobArray(stored.m_ID, std::vector<uint32_t>(c.ids, 7u), source);
        // StoredSkeleton writes the same two arrays in the same order as the real skeleton, so it
        // can be read directly as well as through the type tree.
        for (bool typeTree : {false, true})
        {
            AnimationMemoryList memory;
            Rig::Skeleton read;
            if (typeTree)
                BlobTransferTest::ReadThroughTypeTree(stored, read, memory);
            else
                BlobTransferTest::Read<false>(BlobTransferTest::Write<false>(stored), read, memory);
            // Taking the smaller count keeps every index below m_Count inside both arrays.
            EXPECT_EQ(read.m_Count, std::min(c.nodes, c.ids)) << c.nodes << " " << c.ids << " " << typeTree;
        }
    }
}

TEST(AvatarConstant, DamagedConstantsFailTheCheck)
{
    struct Case
    {
        const char* name;
        // The memory list is passed along because some cases add new records, which have to live
        // as long as the avatar.
        std::function<void(AvatarConstant&, AnimationMemoryList&)> damage;
    };
    auto human = [](AvatarConstant& a) -> Rig::Human& { return *a.m_Human; };
    auto humanNodes = [&](AvatarConstant& a) { return human(a).m_Skeleton->m_Node.Get(); };
    // The test rig has five avatar nodes and four human nodes, so 5 and 4 are the first indices
    // past them. Each case breaks one rule and leaves the rest of the rig intact, so a refusal
    // points to that rule.
    const Case cases[] = {
        {"parent after its node",
         [](AvatarConstant& a, AnimationMemoryList&) { a.m_AvatarSkeleton->m_Node[2].m_ParentId = 3; }},
        {"node its own parent",
         [](AvatarConstant& a, AnimationMemoryList&) { a.m_AvatarSkeleton->m_Node[2].m_ParentId = 2; }},
        {"negative parent", [&](AvatarConstant& a, AnimationMemoryList&) { humanNodes(a)[1].m_ParentId = -2; }},
        {"axes past the axes", [&](AvatarConstant& a, AnimationMemoryList&) { humanNodes(a)[2].m_AxesId = 2; }},
        {"nodes past the data",
         [](AvatarConstant& a, AnimationMemoryList&) { a.m_AvatarSkeleton->m_Node.Set(nullptr); }},
        {"short avatar pose", [](AvatarConstant& a, AnimationMemoryList&) { a.m_AvatarSkeletonPose->m_X.count = 4; }},
        {"missing default pose", [](AvatarConstant& a, AnimationMemoryList&) { a.m_DefaultPose.Set(nullptr); }},
        {"short human pose", [&](AvatarConstant& a, AnimationMemoryList&) { human(a).m_SkeletonPose->m_X.count = 1; }},
        {"body bone past the human nodes",
         [&](AvatarConstant& a, AnimationMemoryList&) { human(a).m_HumanBoneIndex[7] = 4; }},
        {"finger bone past the human nodes",
         [&](AvatarConstant& a, AnimationMemoryList&) { human(a).m_RightHand->m_HandBoneIndex[3] = 9; }},
        {"collider past the colliders",
         [&](AvatarConstant& a, AnimationMemoryList&) { human(a).m_ColliderIndex[2] = 1; }},
        {"handle on a finger bone",
         [&](AvatarConstant& a, AnimationMemoryList&) { human(a).m_Handles[0].m_ParentHumanIndex = 24; }},
        {"human node mapped past the avatar",
         [](AvatarConstant& a, AnimationMemoryList&) { a.m_HumanSkeletonIndexArray[3] = 5; }},
        {"human map shorter than the human skeleton",
         [](AvatarConstant& a, AnimationMemoryList&) { a.m_HumanSkeletonIndexArray.count = 3; }},
        {"reverse map past the human nodes",
         [](AvatarConstant& a, AnimationMemoryList&) { a.m_HumanSkeletonReverseIndexArray[0] = 4; }},
        {"reverse map shorter than the avatar",
         [](AvatarConstant& a, AnimationMemoryList&) { a.m_HumanSkeletonReverseIndexArray.count = 2; }},
        {"root-motion bone past the nodes",
         [](AvatarConstant& a, AnimationMemoryList&) { a.m_RootMotionBoneIndex = 5; }},
        {"root-motion skeleton without its map",
         [](AvatarConstant& a, AnimationMemoryList& memory) {
             // Skeleton and pose agree here, but the index array stays empty, so the two nodes
             // have no avatar nodes to map to.
             a.m_RootMotionSkeleton.Set(MakeChain(2, memory));
             a.m_RootMotionSkeletonPose.Set(MakeChainPose(2, memory));
         }},
        {"root-motion node past the avatar",
         [](AvatarConstant& a, AnimationMemoryList& memory) {
             a.m_RootMotionSkeleton.Set(MakeChain(2, memory));
             a.m_RootMotionSkeletonPose.Set(MakeChainPose(2, memory));
             // The map has the right length, but its second entry is one past the last avatar
             // node, 4.
             FillBlobArray(a.m_RootMotionSkeletonIndexArray, std::vector<int32_t>{0, 5}, memory);
         }},
    };
    for (const Case& c : cases)
    {
        // Every case starts from a new rig, so damage from one cannot cause the refusal of the
        // next.
        AnimationMemoryList memory;
        AvatarConstant& avatar = *MakeTestAvatar(memory);
        c.damage(avatar, memory);
        EXPECT_FALSE(AvatarConstantIsValid(avatar)) << c.name;
    }
    // A generic rig with a root-motion skeleton mapped into the avatar is fine.
    AnimationMemoryList memory;
    AvatarConstant& avatar = *MakeTestAvatar(memory);
    // Bone 4 is the last avatar node. Together with the map {0, 4} below it shows that the check
    // accepts the highest index, where the cases above use 5 and are refused.
    avatar.m_RootMotionBoneIndex = 4;
    avatar.m_RootMotionSkeleton.Set(MakeChain(2, memory));
    avatar.m_RootMotionSkeletonPose.Set(MakeChainPose(2, memory));
    FillBlobArray(avatar.m_RootMotionSkeletonIndexArray, std::vector<int32_t>{0, 4}, memory);
    EXPECT_TRUE(AvatarConstantIsValid(avatar));
}

TEST(AvatarConstant, TruncatedDataReadsWithoutHarm)
{
    AnimationMemoryList source;
    const dynamic_array<uint8_t> bytes = BlobTransferTest::Write<false>(*MakeTestAvatar(source));
    // The capture takes up what the reads log; the test does not look at the messages.
    TransferTest::LogCapture log;
    // The cuts run from an empty stream to just short of the whole one. A stream of 12 bytes would
    // be tried at 0, 4 and 8.
    for (size_t length = 0; length < bytes.size(); length += 4)
    {
        dynamic_array<uint8_t> cut(kMemTempAlloc);
        // The prefix gets its own array, so the reader is given the shortened size and not the
        // bytes that followed the cut.
        cut.assign(bytes.begin(), bytes.begin() + length);
        AnimationMemoryList memory;
        AvatarConstant read;
        BlobTransferTest::Read<false>(cut, read, memory);
        // Whatever was read is either usable or refused by the check: walking it is safe.
        (void)AvatarConstantIsValid(read);
    }
}
