// Avatars built from a live hierarchy: a humanoid description's checks with their eight error
// texts, in their order, as a table; generic avatars (nodes, paths and name IDs with and without
// ancestors above the root, poses, the root-motion chain, a failed build leaving the avatar
// untouched).
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <string>
#include <vector>
#include "Runtime/Animator/Avatar/Avatar.h"
#include "Runtime/Animator/Avatar/AvatarBuilder.h"
#include "Runtime/Animator/Avatar/HumanDescription.h"
#include "Runtime/Animator/Constants/AvatarConstant.h"
#include "Runtime/Animator/Human/HumanTrait.h"
#include "Runtime/Animator/Tests/AssetFileTest.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/ObjectModel/Transform/Transform.h"

namespace AvatarBuilderTest
{
// Small hierarchies of named transforms are turned into avatars, and the results are compared node
// by node. The fixture builds one tree under Top, Humanoid() describes that tree bone by bone, and
// each test alters the tree or the description before it calls AvatarBuilder. A build or check
// answers with an error text, and the empty text stands for success. This counter is shared by the
// whole namespace and keeps its value between tests, so a test sets it to zero before the build it
// measures.
int s_AvatarChanges = 0;
// Runs on behalf of a PersistentTestAsset, so a change is counted only when such an asset has a
// node in the avatar's user list.
void CountAvatarChange(Object*, int, MessageData&) { ++s_AvatarChanges; }

// Top > Character > Armature > B_Hips, with legs, spine, chest, shoulders, arms, neck and head
// below as a humanoid has them, and a Prop on the hips.
class AvatarBuilderFixture : public AnimatorAssetFileTest
{
protected:
    // Runs once for the suite. The handler has to be given here because SetUpClassesAndMessages
    // registers it before it builds the message tables.
    static void SetUpTestSuite() { SetUpClassesAndMessages(kDidModifyAvatar, &CountAvatarChange); }

    // Creation order matters, because tests reach children by index: B_Hips gets the left upper
    // leg, the right upper leg, the spine and the Prop as children 0 to 3. Counted from Top the
    // tree has 23 transforms, and 22 from Character.
    void SetUp() override
    {
        AnimatorAssetFileTest::SetUp();
        top = &Node("Top", nullptr);
        character = &Node("Character", top);
        Transform& armature = Node("Armature", character);
        Transform& hips = Node("B_Hips", &armature);
        for (const char* side : {"Left", "Right"})
        {
            // A std::string is needed for the joining, since two character pointers cannot be
            // added. The temporaries behind c_str() live until the whole nested Node expression
            // ends, so the inner calls can use them.
            const std::string s = side;
            // Nested calls build a chain from the inside out: the upper leg must exist before it
            // can be passed as the lower leg's parent, and the lower leg before the foot's.
            Node(("B_" + s + "Foot").c_str(),
                 &Node(("B_" + s + "LowerLeg").c_str(), &Node(("B_" + s + "UpperLeg").c_str(), &hips)));
        }
        // The chest is kept in a reference because three branches hang from it: both shoulders and
        // the neck.
        Transform& chest = Node("B_Chest", &Node("B_Spine", &hips));
        for (const char* side : {"Left", "Right"})
        {
            const std::string s = side;
            Transform& shoulder = Node(("B_" + s + "Shoulder").c_str(), &chest);
            Node(("B_" + s + "Hand").c_str(),
                 &Node(("B_" + s + "LowerArm").c_str(), &Node(("B_" + s + "UpperArm").c_str(), &shoulder)));
        }
        Node("B_Head", &Node("B_Neck", &chest));
        Node("Prop", &hips);
    }

    // Each transform made with a parent ends up below Top, including those a test adds, so Top's
    // game object is the one handed over for destruction. This happens before the base class takes
    // down the persistent manager.
    void TearDown() override
    {
        DestroyObjectHighLevel(&top->GetGameObject());
        AnimatorAssetFileTest::TearDown();
    }

    // Creates a game object with just a Transform and hangs it below the parent, or leaves it as a
    // root when the parent is null. The returned reference can serve directly as the parent of a
    // further Node call.
    Transform& Node(const char* name, Transform* parent)
    {
        Kavri::GameObject& gameObject = CreateGameObject(name, "Transform", nullptr);
        Transform& transform = *static_cast<Transform*>(gameObject.QueryComponentTransform());
        if (parent != nullptr)
            transform.SetParent(parent, Transform::kDefaultParentingOptions);
        return transform;
    }

    // Every body bone the hierarchy has, named "B_" + the bone's name.
    static HumanDescription Humanoid()
    {
        // Entry order is relied on by the cases that erase by position: index 9 is the neck and
        // index 10 the head. Each call returns a fresh description, so a test may alter its own
        // freely.
        HumanDescription description;
        for (const char* bone :
             {"Hips", "LeftUpperLeg", "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg", "LeftFoot", "RightFoot",
              "Spine", "Chest", "Neck", "Head", "LeftShoulder", "RightShoulder", "LeftUpperArm", "RightUpperArm",
              "LeftLowerArm", "RightLowerArm", "LeftHand", "RightHand"})
            description.m_HumanBones.push_back(HumanBone{std::string("B_") + bone, bone, {}});
        return description;
    }

    // Changes the transform name of each entry for the given human bone and leaves the human name
    // alone. A human name that is not in the description changes nothing, without a report.
    static void Rename(HumanDescription& description, const char* humanName, const char* transform)
    {
        for (HumanBone& bone : description.m_HumanBones)
            if (bone.m_HumanName == humanName)
                bone.m_BoneName = transform;
    }

    // The skeleton: every transform below the character but the named one.
    static void SkeletonWithout(HumanDescription& description, const std::string& left)
    {
        // Parents come before their children in this list. Prop is not in it, so a description
        // filled here does not cover a bone mapped to Prop.
        for (const char* name :
             {"Character",       "Armature",        "B_Hips",          "B_LeftUpperLeg", "B_LeftLowerLeg",
              "B_LeftFoot",      "B_RightUpperLeg", "B_RightLowerLeg", "B_RightFoot",    "B_Spine",
              "B_Chest",         "B_LeftShoulder",  "B_LeftUpperArm",  "B_LeftLowerArm", "B_LeftHand",
              "B_RightShoulder", "B_RightUpperArm", "B_RightLowerArm", "B_RightHand",    "B_Neck",
              "B_Head"})
            if (name != left)
            {
                // Only the name is set, which is enough for the checks. The test that builds a
                // humanoid avatar fills in positions itself.
                SkeletonBone bone;
                bone.m_Name = name;
                description.m_SkeletonBones.push_back(bone);
            }
    }

    Transform* top = nullptr;
    Transform* character = nullptr;
};

TEST_F(AvatarBuilderFixture, HumanoidDescriptionsAreCheckedInOrderWithTheirTexts)
{
    struct Case
    {
        const char* what;
        // Applied to a complete description made anew for the row, so no row sees another's
        // changes.
        std::function<void(HumanDescription&)> change;
        bool fromTop; // built from the top-most transform instead of the character
        const char* error;
    };
    // The quoted name after AvatarBuilder in each text is the object the check starts from:
    // Character, or Top for the row that sets fromTop.
    const Case cases[] = {
        {"a complete description", [](HumanDescription&) {}, false, ""},
        {"an empty description", [](HumanDescription& d) { d.m_HumanBones.clear(); }, false,
         "AvatarBuilder 'Character': Required human bone 'Hips' not found"},
        {"no head", [](HumanDescription& d) { d.m_HumanBones.erase(d.m_HumanBones.begin() + 10); }, false,
         "AvatarBuilder 'Character': Required human bone 'Head' not found"},
        {"the hips named twice",
         [](HumanDescription& d) {
             // The appended entry is the second one for Hips, and the text names the later
             // transform first: 'Prop', then 'B_Hips'.
             d.m_HumanBones.push_back(HumanBone{"Prop", "Hips", {}});
         },
         false, "AvatarBuilder 'Character': Found duplicate human bone 'Hips' with transform 'Prop' and 'B_Hips'"},
        {"a bone named twice after an entry without a transform",
         [](HumanDescription& d) {
             // Inserted at the front so that the regular Chest entry comes second. The pair must
             // not be reported as a duplicate.
             d.m_HumanBones.insert(d.m_HumanBones.begin(), HumanBone{"", "Chest", {}});
         },
         false, ""},
        {"one transform for two bones",
         [](HumanDescription& d) {
             // The original Neck entry goes first; otherwise the new one would also make Neck a
             // duplicate human bone, and the row would no longer single out the shared transform.
             d.m_HumanBones.erase(d.m_HumanBones.begin() + 9);
             d.m_HumanBones.push_back(HumanBone{"B_Head", "Neck", {}});
         },
         false, "AvatarBuilder 'Character': Found duplicate transform 'B_Head' for human bone 'Neck' and 'Head'"},
        {"hips outside the hierarchy", [](HumanDescription& d) { Rename(d, "Hips", "B_Nowhere"); }, false,
         "AvatarBuilder 'Character': Transform 'B_Nowhere' for human bone 'Hips' not found"},
        {"hips on the top-most transform", [](HumanDescription& d) { Rename(d, "Hips", "Top"); }, true,
         "AvatarBuilder 'Top': Hips bone 'Top' must have a parent"},
        {"the hips' parent left out of the skeleton", [](HumanDescription& d) { SkeletonWithout(d, "Armature"); },
         false,
         "AvatarBuilder 'Character': Hips bone parent 'Armature' must be included in the HumanDescription Skeleton"},
        {"a required bone left out of the skeleton", [](HumanDescription& d) { SkeletonWithout(d, "B_Head"); }, false,
         "AvatarBuilder 'Character': Transform 'B_Head' for human bone 'Head' not found"},
        {"a skeleton of every bone", [](HumanDescription& d) { SkeletonWithout(d, ""); }, false, ""},
        {"a hand beside its arm", [](HumanDescription& d) { Rename(d, "LeftHand", "Prop"); }, false,
         "AvatarBuilder 'Character': Transform 'B_LeftLowerArm' is not an ancestor of 'Prop'"},
        {"a finger beside its hand",
         [](HumanDescription& d) {
             // Prop hangs on the hips, so the right hand, which is mapped, is not above it. The
             // text names the hand as the missing ancestor.
             d.m_HumanBones.push_back(HumanBone{"Prop", "Right Index Proximal", {}});
         },
         false, "AvatarBuilder 'Character': Transform 'B_RightHand' is not an ancestor of 'Prop'"},
    };
    for (const Case& c : cases)
    {
        HumanDescription description = Humanoid();
        c.change(description);
        // Only the hips row starts from Top: there the hips are the transform that has no parent
        // at all.
        Kavri::GameObject& root = (c.fromTop ? top : character)->GetGameObject();
        // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and c.what tells
        // which row it was.
        EXPECT_EQ(AvatarBuilder::CheckHumanAvatar(root, description), c.error) << c.what;
    }
}

TEST_F(AvatarBuilderFixture, GenericAvatarsNameTheirNodesByPathBelowTheTopMostTransform)
{
    // A position other than zero is what lets the end of the loop tell the default pose, 1.5, from
    // the configured pose, 0.
    character->GetChild(0).SetLocalPosition(Vector3f(0.0f, 1.5f, 0.0f)); // the armature
    struct Case
    {
        Transform* root;
        const char* rootPath;
        const char* firstChildPath;
    };
    // The same tree is built from two roots. Paths leave out the top-most transform but keep
    // ancestors between it and the root, so starting at Character gives "Character/Armature" for
    // node 1, while starting at Top gives "Character" for node 1.
    for (const Case& c : {Case{character, "Character", "Character/Armature"}, Case{top, "", "Character"}})
    {
        SCOPED_TRACE(c.rootPath);
        Avatar& avatar = *Make<Avatar>();
        PersistentTestAsset& user = *MakeAsset(0);
        // Puts the test asset among the avatar's users; without this node the build's change
        // message would reach no counter.
        UserListNode node(&user);
        avatar.GetUsers().AddUser(node);
        s_AvatarChanges = 0;
        ASSERT_EQ(AvatarBuilder::BuildGenericAvatar(avatar, c.root->GetGameObject(), ""), "");
        // One successful build tells a user exactly once.
        EXPECT_EQ(s_AvatarChanges, 1);
        ASSERT_TRUE(avatar.IsValid());
        EXPECT_FALSE(avatar.IsHuman());
        EXPECT_FALSE(avatar.HasRootMotion());
        const AvatarConstant& constant = *avatar.GetAsset();
        EXPECT_TRUE(AvatarConstantIsValid(constant));
        const Rig::Skeleton& skeleton = *constant.m_AvatarSkeleton;
        // Top adds one node to the 22 that begin at Character, and it also shifts each later index
        // by one.
        const uint32_t count = c.root == top ? 23u : 22u;
        ASSERT_EQ(skeleton.m_Count, count);
        EXPECT_EQ(skeleton.m_ID[0], ComputeCRC32(c.rootPath));
        EXPECT_EQ(skeleton.m_ID[1], ComputeCRC32(c.firstChildPath));
        // Name IDs hash a transform's own name, unlike the IDs above, which hash its path. For
        // Armature below Character the name is "Armature" and the path "Character/Armature".
        EXPECT_EQ(constant.m_SkeletonNameIDArray[0], ComputeCRC32(c.root == top ? "" : "Character"));
        EXPECT_EQ(constant.m_SkeletonNameIDArray[1], ComputeCRC32(c.root == top ? "Character" : "Armature"));
        // The path table is keyed by the same hash the skeleton stores, so a node's ID leads back
        // to its readable path.
        EXPECT_EQ(avatar.GetPaths().at(skeleton.m_ID[1]), c.firstChildPath);
        // Every node after its parent; siblings in order.
        EXPECT_EQ(skeleton.m_Node[0].m_ParentId, -1);
        // Node 0 has no parent and is checked apart. For the rest, a parent index below the node's
        // own means that one forward pass meets each parent before its children.
        for (uint32_t i = 1; i < count; ++i)
        {
            EXPECT_GE(skeleton.m_Node[i].m_ParentId, 0) << i;
            EXPECT_LT(skeleton.m_Node[i].m_ParentId, int32_t(i)) << i;
            // An axes index of -1 means the node has none; a generic avatar carries no muscle
            // axes.
            EXPECT_EQ(skeleton.m_Node[i].m_AxesId, -1) << i;
        }
        // The configured pose is the identity; the default pose the hierarchy's current one.
        const uint32_t armature = c.root == top ? 2 : 1;
        EXPECT_EQ(constant.m_AvatarSkeletonPose->m_X[armature].t.y, 0.0f);
        EXPECT_EQ(constant.m_DefaultPose->m_X[armature].t.y, 1.5f);
        EXPECT_EQ(constant.m_DefaultPose->m_X[armature].s.w, 1.0f);
        // Without a root-motion bone the index is -1, the bone's stored rotation is the identity
        // and the root-motion skeleton counts zero nodes.
        EXPECT_EQ(constant.m_RootMotionBoneIndex, -1);
        EXPECT_EQ(constant.m_RootMotionBoneX.q.w, 1.0f);
        EXPECT_EQ(SkeletonNodeCount(constant.m_RootMotionSkeleton.Get()), 0u);
        // The node is a local of this iteration, so it is taken off the avatar's list before it
        // goes out of scope.
        avatar.GetUsers().Clear();
    }
}

TEST_F(AvatarBuilderFixture, GenericAvatarsCarryTheRootMotionChain)
{
    // A second "B_Hips" later in the walk: the first found carries root motion.
    Node("B_Hips", &character->GetChild(0).GetChild(0).GetChild(3)); // below the prop
    Avatar& avatar = *Make<Avatar>();
    ASSERT_EQ(AvatarBuilder::BuildGenericAvatar(avatar, character->GetGameObject(), "B_Hips"), "");
    const AvatarConstant& constant = *avatar.GetAsset();
    EXPECT_TRUE(AvatarConstantIsValid(constant));
    EXPECT_TRUE(avatar.HasRootMotion());
    // Nodes are Character 0, Armature 1 and B_Hips 2. Choosing the second B_Hips would give a
    // later index and a chain of five nodes, through the first B_Hips and the Prop.
    EXPECT_EQ(constant.m_RootMotionBoneIndex, 2);
    EXPECT_EQ(constant.m_RootMotionBoneX.t.y, 0.0f);
    const Rig::Skeleton& chain = *constant.m_RootMotionSkeleton;
    ASSERT_EQ(chain.m_Count, 3u);
    ASSERT_EQ(constant.m_RootMotionSkeletonIndexArray.count, 3u);
    // The chain runs from the root down to the root-motion bone, each node the child of the one
    // before. Its index array maps chain nodes to avatar nodes, and the two numberings agree here
    // because the chain is also the avatar's first three nodes.
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(chain.m_Node[i].m_ParentId, int32_t(i) - 1);
        EXPECT_EQ(chain.m_ID[i], constant.m_AvatarSkeleton->m_ID[i]);
        EXPECT_EQ(constant.m_RootMotionSkeletonIndexArray[i], int32_t(i));
    }
    EXPECT_EQ(chain.m_ID[2], ComputeCRC32("Character/Armature/B_Hips"));

    // A root-motion transform that is not there: one error, the avatar as it was.
    s_AvatarChanges = 0;
    EXPECT_EQ(AvatarBuilder::BuildGenericAvatar(avatar, character->GetGameObject(), "Nowhere"),
              "AvatarBuilder 'Character': Cannot find root motion transform 'Nowhere'");
    // Index 2 comes from the first build, which shows that the failed one did not replace the
    // constant.
    EXPECT_EQ(avatar.GetAsset()->m_RootMotionBoneIndex, 2);
    EXPECT_EQ(s_AvatarChanges, 0);
}

TEST_F(AvatarBuilderFixture, HumanoidAvatarsAreBuiltFromTheReferencePosture)
{
    // A T-posture in the skeleton bones' local positions, facing +Z with the left side toward -X.
    struct Placed
    {
        const char* name;
        Vector3f position;
    };
    // Positions are local to the parent, and neither the fixture nor this test places the live
    // transforms, so the lengths and heights checked below must come from these entries.
    const Placed posture[] = {
        {"Character", {0, 0, 0}},
        {"Armature", {0, 0, 0}},
        {"B_Hips", {0, 1, 0}},
        {"B_LeftUpperLeg", {-0.1f, -0.05f, 0}},
        {"B_LeftLowerLeg", {0, -0.45f, 0}},
        {"B_LeftFoot", {0, -0.42f, 0}},
        {"B_RightUpperLeg", {0.1f, -0.05f, 0}},
        {"B_RightLowerLeg", {0, -0.45f, 0}},
        {"B_RightFoot", {0, -0.42f, 0}},
        {"B_Spine", {0, 0.1f, 0}},
        {"B_Chest", {0, 0.2f, 0}},
        {"B_Neck", {0, 0.2f, 0}},
        {"B_Head", {0, 0.1f, 0}},
        {"B_LeftShoulder", {-0.05f, 0.15f, 0}},
        {"B_LeftUpperArm", {-0.15f, 0, 0}},
        {"B_LeftLowerArm", {-0.25f, 0, 0}},
        {"B_LeftHand", {-0.25f, 0, 0}},
        {"B_RightShoulder", {0.05f, 0.15f, 0}},
        {"B_RightUpperArm", {0.15f, 0, 0}},
        {"B_RightLowerArm", {0.25f, 0, 0}},
        {"B_RightHand", {0.25f, 0, 0}},
    };
    HumanDescription description = Humanoid();
    for (const Placed& placed : posture)
    {
        SkeletonBone bone;
        bone.m_Name = placed.name;
        bone.m_Position = placed.position;
        description.m_SkeletonBones.push_back(bone);
    }
    description.m_ArmTwist = 0.3f;
    for (HumanBone& bone : description.m_HumanBones)
        if (bone.m_HumanName == "LeftUpperArm")
        {
            // Limits are given in degrees here, and only the left upper arm gets its own.
            bone.m_Limit.m_Modified = true;
            bone.m_Limit.m_Min = Vector3f(-90, 0, 0);
            bone.m_Limit.m_Max = Vector3f(90, 0, 0);
        }

    Avatar& avatar = *Make<Avatar>();
    ASSERT_EQ(AvatarBuilder::BuildHumanAvatar(avatar, character->GetGameObject(), description), "");
    ASSERT_TRUE(avatar.IsHuman());
    const AvatarConstant& constant = *avatar.GetAsset();
    EXPECT_TRUE(AvatarConstantIsValid(constant));
    const Rig::Human& human = *constant.m_Human;
    // This is the human skeleton, numbered apart from the avatar skeleton: Character and Prop are
    // not in it, and Armature is its node 0.
    const Rig::Skeleton& skeleton = *human.m_Skeleton;
    // The hips' parent, then the 19 mapped bones, each with axes.
    ASSERT_EQ(skeleton.m_Count, 20u);
    EXPECT_EQ(skeleton.m_ID[0], ComputeCRC32("Character/Armature"));
    EXPECT_EQ(skeleton.m_AxesArray.count, 19u);
    EXPECT_EQ(avatar.GetHumanSkeletonNode(0), 1);
    // Hips are node 1 of the human skeleton but node 2 of the avatar skeleton, after Character and
    // Armature; this array translates the first numbering into the second.
    EXPECT_EQ(constant.m_HumanSkeletonIndexArray[1], 2); // the hips' avatar node
    EXPECT_EQ(avatar.GetHumanSkeletonNode(24), -1);      // no hands described
    EXPECT_FALSE(human.m_HasLeftHand);
    // The foot's height above the ground in the posture: 1 - 0.05 - 0.45 - 0.42 = 0.08.
    EXPECT_NEAR(avatar.GetLeftFeetBottomHeight(), 0.08f, 1e-5f);
    // The distance to the next bone: the lower arm lies 0.25 along -X from the upper arm.
    EXPECT_NEAR(avatar.GetAxisLength(HumanTrait::kLeftUpperArm), 0.25f, 1e-5f);
    EXPECT_GT(avatar.GetHumanScale(), 0.9f);
    EXPECT_LT(avatar.GetHumanScale(), 1.3f);
    EXPECT_EQ(human.m_ArmTwist, 0.3f);
    EXPECT_TRUE(avatar.HasCollider(HumanTrait::kChest));
    // Three lookups in a row: human bone 13, the left upper arm, gives a skeleton node, the node
    // gives an axes index, and that gives the axes. Both indices are cast to unsigned, so the bone
    // must be mapped and have axes; a -1 would become a huge index.
    const Rig::Axes& arm =
        skeleton.m_AxesArray[uint32_t(skeleton.m_Node[uint32_t(avatar.GetHumanSkeletonNode(13))].m_AxesId)];
    // The limit is stored in radians: -90 degrees is -1.5707964.
    EXPECT_FLOAT_EQ(arm.m_Limit.m_Min.x, -1.5707964f);
    EXPECT_EQ(arm.m_Limit.m_Max.y, 0.0f);
    // The configured pose is the description's; the spine reads zero muscle values in it.
    EXPECT_EQ(constant.m_AvatarSkeletonPose->m_X[2].t.y, 1.0f);
    // The absolute value is compared because a quaternion and its negative are the same rotation,
    // so w may be 1 or -1 for the identity.
    const float4 spine = avatar.GetZYRoll(7, float4{});
    EXPECT_NEAR(std::fabs(spine.w), 1.0f, 1e-5f);

    // A description that fails its checks leaves the avatar as it was.
    HumanDescription empty;
    EXPECT_EQ(AvatarBuilder::BuildHumanAvatar(avatar, character->GetGameObject(), empty),
              "AvatarBuilder 'Character': Required human bone 'Hips' not found");
    // Still human, because the constant of the earlier successful build is kept.
    EXPECT_TRUE(avatar.IsHuman());
}
} // namespace AvatarBuilderTest
