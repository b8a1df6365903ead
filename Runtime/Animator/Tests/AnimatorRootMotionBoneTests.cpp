// A generic avatar whose root motion comes from a bone: the rig's Arm (its x 0.5 + 2t over a
// looping second) is the root-motion bone, so the Arm's movement becomes the Character's root
// motion and the Arm walks in place below it, across the loop's wrap too.
#include <gtest/gtest.h>
#include "Runtime/Animator/Avatar/Avatar.h"
#include "Runtime/Animator/Avatar/AvatarBuilder.h"
#include "Runtime/Animator/Component/Animator.h"
#include "Runtime/Animator/Tests/AnimatorRig.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"

namespace
{
class AnimatorRootMotionBone : public AnimatorRigTest
{
protected:
    void SetUp() override
    {
        AnimatorRigTest::SetUp();
        avatar = static_cast<Avatar*>(Object::Produce(ClassID(Avatar)));
        avatar->SetName("Arm motion");
        ASSERT_EQ(AvatarBuilder::BuildGenericAvatar(*avatar, root->GetGameObject(), "Arm"), "");
        animator->SetAvatar(PPtr<Avatar>(avatar->GetInstanceID()));
    }
    void TearDown() override
    {
        AnimatorRigTest::TearDown();
        avatar->MainThreadCleanup();
        DestroySingleObject(avatar);
    }
    Avatar* avatar = nullptr;
};

// Six quarter-second frames, the fourth ending on the loop's wrap: with root motion applied the
// Character moves by the Arm's half unit a frame and the Arm stays on the Character's origin;
// without it the Character follows its own curve and the Arm still walks in place. Both with and without the bone
// transforms (the optimised Animator keeps the Arm's pose in its own records).
TEST_F(AnimatorRootMotionBone, TheBoneMovesTheRootAndWalksInPlace)
{
    struct Case
    {
        bool apply;
        bool hierarchy;
    };
    for (const Case c : {Case{true, true}, Case{false, true}, Case{true, false}})
    {
        SCOPED_TRACE(testing::Message() << "apply " << c.apply << " hierarchy " << c.hierarchy);
        root->SetLocalPosition(Vector3f(-3, 0, 0));
        animator->SetApplyRootMotion(c.apply);
        animator->SetHasTransformHierarchy(c.hierarchy);
        Play();
        for (int frame = 1; frame <= 6; ++frame)
        {
            Frame({animator}, 0.25f);
            const float expectedRoot =
                c.apply ? -3.0f + 0.5f * float(frame) : IdleCurves::RootX(float(frame % 4) * 0.25f);
            EXPECT_NEAR(root->GetPosition().x, expectedRoot, 1e-4f) << frame;
            EXPECT_NEAR(animator->GetDeltaPosition().x, 0.5f, 1e-4f) << frame;
            EXPECT_NEAR(animator->GetVelocity().x, 2.0f, 1e-3f) << frame;
            if (c.hierarchy)
                EXPECT_NEAR(arm->GetLocalPosition().x, 0.0f, 1e-4f) << frame;
        }
        animator->SetRuntimeAnimatorController(PPtr<RuntimeAnimatorController>());
    }
}
} // namespace
