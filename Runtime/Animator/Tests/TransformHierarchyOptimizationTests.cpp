// Transform hierarchy optimisation of the rig's character (Character > Arm > Hand > Finger, a
// generic avatar of those bones) with a weapon below the hand and a skinned body below the
// character: optimising keeps the weapon and the hand above it, the exposed finger and the body's
// renderer, moves the kept bones below the character at their world poses and destroys the rest;
// the renderers drop their bones; de-optimising builds the bones again at the avatar's pose.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/Animator/Avatar/Avatar.h"
#include "Runtime/Animator/Avatar/AvatarBuilder.h"
#include "Runtime/Animator/Component/Animator.h"
#include "Runtime/Animator/Component/TransformHierarchyOptimization.h"
#include "Runtime/Animator/Tests/AnimatorRig.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/SkinnedBonesAccess.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/ObjectModel/Transform/Transform.h"

namespace
{
// What the optimisation asked of the skinned renderers.
struct RendererRecord
{
    Transform* rootBone = nullptr;
    std::vector<Transform*> bones = {nullptr};
};
// Records what the optimisation asks of the skinned renderers.
class RecordingSkinnedBones final : public SkinnedBonesAccess
{
public:
    Mesh* GetMesh(Kavri::Component&) override { return mesh; }
    Transform* GetRootBone(Kavri::Component&) override { return record.rootBone; }
    void SetRootBone(Kavri::Component&, Transform* root) override { record.rootBone = root; }
    void SetBones(Kavri::Component&, const std::vector<Transform*>& bones) override { record.bones = bones; }
    RendererRecord record;
    Mesh* mesh = nullptr; // none: the renderer is left as it is when de-optimising
};

Transform* ChildNamed(Transform& parent, const char* name)
{
    for (int i = 0; i < parent.GetChildrenCount(); ++i)
        if (std::string(parent.GetChild(i).GetGameObject().GetName()) == name)
            return &parent.GetChild(i);
    return nullptr;
}

class TransformHierarchyOptimizationTest : public AnimatorRigTest
{
protected:
    void SetUp() override
    {
        AnimatorRigTest::SetUp();
        arm->SetLocalPosition(Vector3f(1, 0, 0));
        hand->SetLocalPosition(Vector3f(0, 2, 0));
        finger = &Make("Finger", *hand);
        finger->SetLocalPosition(Vector3f(0, 0, 3));
        avatar = static_cast<Avatar*>(Object::Produce(ClassID(Avatar)));
        ASSERT_EQ(AvatarBuilder::BuildGenericAvatar(*avatar, root->GetGameObject(), ""), "");
        animator->SetAvatar(PPtr<Avatar>(avatar->GetInstanceID()));
        // No bones (children of the character, destroyed with it): a weapon (it carries a component) with a plain
        // blade, and the skinned body.
        Kavri::GameObject& weaponObject = CreateGameObject("Weapon", "Transform", "Animation", nullptr);
        weapon = static_cast<Transform*>(weaponObject.QueryComponentTransform());
        weapon->SetParent(hand, Transform::kDefaultParentingOptions);
        Make("Blade", *weapon);
        Kavri::GameObject& bodyObject = CreateGameObject("Body", "Transform", "SkinnedMeshRenderer", nullptr);
        body = static_cast<Transform*>(bodyObject.QueryComponentTransform());
        body->SetParent(root, Transform::kDefaultParentingOptions);
        recorded.rootBone = hand;
        SetSkinnedBonesAccess(&access);
    }
    void TearDown() override
    {
        SetSkinnedBonesAccess(nullptr);
        AnimatorRigTest::TearDown();
        avatar->MainThreadCleanup();
        DestroySingleObject(avatar);
    }
    std::vector<std::string> ChildNames(Transform& parent) const
    {
        std::vector<std::string> names;
        for (int i = 0; i < parent.GetChildrenCount(); ++i)
            names.push_back(parent.GetChild(i).GetGameObject().GetName());
        return names;
    }

    Transform* finger = nullptr;
    Transform* weapon = nullptr;
    Transform* body = nullptr;
    Avatar* avatar = nullptr;
    RecordingSkinnedBones access;
    RendererRecord& recorded = access.record;
};
} // namespace

TEST_F(TransformHierarchyOptimizationTest, OptimisingKeepsWhatOthersNeedAndDeoptimisingBuildsTheBonesAgain)
{
    const Vector3f handWorld = hand->GetPosition();
    const Vector3f fingerWorld = finger->GetPosition();
    OptimizeTransformHierarchy(root->GetGameObject(), {"Arm/Hand/Finger"});
    EXPECT_FALSE(animator->GetHasTransformHierarchy());
    // The hand (above the weapon) and the exposed finger hang below the character at their world
    // poses; the body stays; the arm (nothing but a Transform) and the blade are gone.
    EXPECT_EQ(ChildNames(*root), (std::vector<std::string>{"Body", "Hand", "Finger"}));
    ASSERT_EQ(ChildNamed(*root, "Hand"), hand);
    EXPECT_EQ(weapon->GetParent(), hand);
    EXPECT_EQ(weapon->GetChildrenCount(), 0);
    EXPECT_NEAR(Magnitude(hand->GetPosition() - handWorld), 0.0f, 1e-5f);
    EXPECT_NEAR(Magnitude(finger->GetPosition() - fingerWorld), 0.0f, 1e-5f);
    // The renderer stands at its former root bone and skins from the skeleton.
    EXPECT_NEAR(Magnitude(body->GetPosition() - handWorld), 0.0f, 1e-5f);
    EXPECT_EQ(recorded.rootBone, nullptr);
    EXPECT_TRUE(recorded.bones.empty());

    // Once is enough: a second optimisation changes nothing.
    recorded.rootBone = hand;
    OptimizeTransformHierarchy(root->GetGameObject(), {});
    EXPECT_EQ(ChildNames(*root), (std::vector<std::string>{"Body", "Hand", "Finger"}));
    EXPECT_EQ(recorded.rootBone, hand);

    DeoptimizeTransformHierarchy(root->GetGameObject());
    EXPECT_TRUE(animator->GetHasTransformHierarchy());
    // A new Arm at its place; the kept Hand and Finger below it again, at the avatar's pose.
    Transform* newArm = ChildNamed(*root, "Arm");
    ASSERT_NE(newArm, nullptr);
    EXPECT_EQ(hand->GetParent(), newArm);
    EXPECT_EQ(finger->GetParent(), hand);
    EXPECT_EQ(weapon->GetParent(), hand);
    EXPECT_NEAR(Magnitude(newArm->GetLocalPosition() - Vector3f(1, 0, 0)), 0.0f, 1e-5f);
    EXPECT_NEAR(Magnitude(hand->GetPosition() - handWorld), 0.0f, 1e-5f);
    EXPECT_NEAR(Magnitude(finger->GetPosition() - fingerWorld), 0.0f, 1e-5f);
    DeoptimizeTransformHierarchy(root->GetGameObject());
    EXPECT_EQ(ChildNames(*root), (std::vector<std::string>{"Body", "Arm"}));
}

// De-optimising gives the skinned renderers the bones at their meshes' path hashes (none for a
// hash the skeleton lacks) and the root bone of the mesh's root hash (none without one).
TEST_F(TransformHierarchyOptimizationTest, DeoptimisedRenderersFindTheirBonesByTheMeshsPathHashes)
{
    OptimizeTransformHierarchy(root->GetGameObject(), {});
    Mesh mesh(kMemDefault, kCreationDefault);
    access.mesh = &mesh;
    const struct
    {
        uint32_t rootHash;
        bool rootFound;
    } cases[] = {{ComputeCRC32("Arm"), true}, {0, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.rootHash);
        animator->SetHasTransformHierarchy(false);
        const uint32_t hashes[] = {ComputeCRC32("Arm/Hand"), 12345u, ComputeCRC32("Arm/Hand/Finger")};
        mesh.GetBoneNameHashes().assign(hashes, hashes + 3);
        mesh.SetRootBoneNameHash(c.rootHash);
        recorded.rootBone = hand;
        DeoptimizeTransformHierarchy(root->GetGameObject());
        Transform* newArm = ChildNamed(*root, "Arm");
        ASSERT_NE(newArm, nullptr);
        EXPECT_EQ(recorded.rootBone, c.rootFound ? newArm : nullptr);
        ASSERT_EQ(recorded.bones.size(), 3u);
        EXPECT_EQ(recorded.bones[0], hand);
        EXPECT_EQ(recorded.bones[1], nullptr);
        EXPECT_EQ(recorded.bones[2]->GetGameObject().GetName(), std::string("Finger"));
    }
    access.mesh = nullptr;
}

// A bone whose path the avatar does not know has no name to be built by: de-optimising leaves it
// out rather than making a nameless transform.
TEST_F(TransformHierarchyOptimizationTest, DeoptimisingSkipsBonesWithoutAKnownPath)
{
    OptimizeTransformHierarchy(root->GetGameObject(), {"Finger"});
    Avatar::PathTable paths = avatar->GetPaths();
    ASSERT_EQ(paths.erase(ComputeCRC32("Arm/Hand/Finger")), 1u);
    avatar->SetAsset(*avatar->GetAsset(), paths);
    DeoptimizeTransformHierarchy(root->GetGameObject());
    EXPECT_TRUE(animator->GetHasTransformHierarchy());
    EXPECT_EQ(ChildNames(*root), (std::vector<std::string>{"Body", "Finger", "Arm"}));
    EXPECT_EQ(hand->GetParent(), ChildNamed(*root, "Arm"));
}

// Without an avatar, or on a game object without an Animator, nothing changes.
TEST_F(TransformHierarchyOptimizationTest, WithoutAValidAvatarNothingChanges)
{
    animator->SetAvatar(PPtr<Avatar>());
    OptimizeTransformHierarchy(root->GetGameObject(), {});
    EXPECT_TRUE(animator->GetHasTransformHierarchy());
    EXPECT_EQ(ChildNames(*root), (std::vector<std::string>{"Arm", "Body"}));
    EXPECT_EQ(recorded.rootBone, hand);
    // Not an Animator's game object: nothing either.
    OptimizeTransformHierarchy(arm->GetGameObject(), {});
    EXPECT_EQ(hand->GetParent(), arm);
}
