#pragma once
// A character with an Animator for the component, pass and scripting tests:
// Character (Animator) > Arm > Hand, and a controller of two layers over one state machine:
//  - "Base" plays Idle (default, clip Idle) and Walk (clip Walk), each looping over one second;
//    Idle goes to Walk while the bool "Go" is set, over half of Idle's length; the trigger
//    "Jump" brings any state back to Idle.
//  - "Upper" is synchronised with Base (motion set 1, which plays nothing) at weight 0.
// Clip Idle: the Arm's x is 0.5 + 2t, the Character's own x 10 + 4t, the Hand's scale 1 + t, and
// the float parameter "Blend" 0.25 (driven by the curve). Clip Walk: the Arm's x 5, the
// Character's x 20, the Hand's scale 3. Parameters: "Go" bool, "Jump" trigger, "Speed" float
// (default 0.125), "Count" int (default 7), "Blend" float.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Animation/AnimationCurve.h"

class Animator;
class AnimatorController;
class Avatar;
class AnimationClip;
class Transform;
namespace Kavri
{
class GameObject;
}

struct IdleCurves
{
    static float ArmX(float t) { return 0.5f + 2.0f * t; }
    static float RootX(float t) { return 10.0f + 4.0f * t; }
    static float HandScale(float t) { return 1.0f + t; }
};
struct WalkCurves
{
    static constexpr float kArmX = 5.0f;
    static constexpr float kRootX = 20.0f;
    static constexpr float kHandScale = 3.0f;
};

class AnimatorRigTest : public testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    Transform& Make(const char* name, Transform& parent);
    // A character of its own (Character > Arm) with an Animator, not yet playing.
    Animator& MakeCharacter(Transform** arm = nullptr);
    // The Animator plays the rig's controller.
    void Play(Animator& target);
    void Play();
    AnimationClip& IdleClip() { return *m_Clips[0]; }
    // A controller of one layer (the whole body in its mask) whose looping state plays a
    // one-second clip of flat humanoid curves: (humanoid curve index, value) pairs, the body's
    // height and heading kept in the pose (loop-blended), not moving the root. The test
    // destroys it (DestroyHumanoidController).
    AnimatorController* MakeHumanoidController(const std::vector<std::pair<int, float>>& curves);
    // The same with curves going in a straight line from a start to a stop value over the second.
    struct HumanoidLine
    {
        int curve;
        float start, stop;
    };
    AnimatorController* MakeHumanoidLineController(const std::vector<HumanoidLine>& curves);
    void DestroyHumanoidController(AnimatorController* made);
    // A generic avatar built from the character's hierarchy (its root motion from the named bone,
    // none for ""), set on the rig's Animator; the rig destroys it.
    void UseGenericAvatar(const char* name, const char* rootMotionBone);
    // Both passes over the given Animators.
    static void Frame(std::vector<Animator*> animators, float deltaTime);

    Transform* root = nullptr;
    Transform* arm = nullptr;
    Transform* hand = nullptr;
    Animator* animator = nullptr;
    AnimatorController* controller = nullptr;

private:
    AnimationClip* MakeClip(const std::vector<std::pair<float, float>>& lines, bool drivesBlend);
    AnimatorController* MakeController();

    std::vector<AnimationClip*> m_Clips;
    Avatar* m_Avatar = nullptr;
    std::vector<AnimationCurve> m_Curves = std::vector<AnimationCurve>(32);
    size_t m_CurveCount = 0;
    std::vector<Kavri::GameObject*> m_Made;
};
