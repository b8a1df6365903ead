// Animation events from scripts: the clip's event list (insertion order, replacement, every field
// both ways, null elements), the events a playing legacy state fires with the argument each
// method's parameter asks for, and the clip's and the component's bounds and culling switch.
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Animation/Legacy/AnimationState.h"
#include "Tests/Support/LogCapture.h"
#include "artifacts/generated/Tests/BindingTestSupport.h"

using BindingTests::RunManaged;

namespace
{
const char* const kTwoParameters =
    "Failed to call AnimationEvent OnTwo of class AnimationEventReceiver.\nThe function must "
    "have either 0 or 1 parameters and the parameter can only be: string, float, int, "
    "enum, Object and AnimationEvent.";

// Holds the rig's state still for one update (speed 0, which takes the update's clock), then
// plays it on for 0.9 seconds.
void AdvanceRigBy09(const std::string& instanceID)
{
    Animation* animation = dynamic_cast<Animation*>(Object::IDToPointer(std::atoi(instanceID.c_str())));
    ASSERT_NE(animation, nullptr) << instanceID;
    ASSERT_EQ(animation->GetStateCount(), 1u);
    animation->UpdateAnimation(1000.0);
    animation->GetStateAtIndex(0)->SetSpeed(1.0f);
    animation->UpdateAnimation(1000.9);
}
} // namespace

TEST(AnimationEventBindings, ClipEventsKeepTimeOrderAndCopyEveryField)
{
    // Insertion goes after equal times; replacement sorts stably; a null element raises with
    // its index and changes nothing; bounds are stored as given.
    EXPECT_EQ(
        "c1 a1 b2 | y1 z1 x2 | full text 2.5 -3 True DontRequireReceiver False True 0.5 | Element 1 is null 4 0 | "
        "3 2",
        RunManaged("KavriBindingTests.AnimationEventTests::ClipEventsKeepTimeOrder"));
}

TEST(AnimationEventBindings, ComponentCullingSwitchAndEmptyBounds)
{
    EXPECT_EQ("False BasedOnRenderers 1 True AlwaysAnimate | 0 0",
              RunManaged("KavriBindingTests.AnimationEventTests::ComponentCullingAndBounds"));
}

TEST(AnimationEventBindings, PlayingStateCallsEveryReceiverWithTheArgumentItsMethodTakes)
{
    KavriTestSupport::LogCapture log;
    const std::string id = RunManaged("KavriBindingTests.AnimationEventTests::PlayEventRig");
    AdvanceRigBy09(id);
    // Both receivers in component order; the enum gets the int, a Transform parameter gets the
    // transform, and null for an object of another class; the two-parameter method is refused
    // once per receiver; the missing method and the event past 0.9 call nothing.
    EXPECT_EQ("A float 1.5 | B float 1.5 | A int 7 | B int 7 | A string hello | B string hello | "
              "A event 0.4 OnEvent payload True False Walk | B event 0.4 OnEvent payload True False Walk | "
              "A mode StopAll | B mode StopAll | A transform Arm | B transform Arm | A transform null | "
              "B transform null | A nothing | B nothing | ",
              RunManaged("KavriBindingTests.AnimationEventTests::ReadEventRig"));
    EXPECT_EQ(log.Count(kTwoParameters), 2);
}

TEST(AnimationEventBindings, InactiveGameObjectReceivesNoEvents)
{
    const std::string id = RunManaged("KavriBindingTests.AnimationEventTests::PlayEventRig");
    RunManaged("KavriBindingTests.AnimationEventTests::DeactivateEventRig");
    AdvanceRigBy09(id);
    EXPECT_EQ("", RunManaged("KavriBindingTests.AnimationEventTests::ReadEventRig"));
}
