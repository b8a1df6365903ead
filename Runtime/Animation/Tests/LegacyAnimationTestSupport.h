/*
 * Builds the scene that legacy animation tests sample and the clips they play on it. SetUp makes
 * fresh objects for each test; a test then makes clips, may add more curves to them, and hands
 * them to the component in one call that also builds the states. Ownership is split: the root
 * object and the clips are recorded and destroyed in TearDown, while the child objects hang under
 * the root and are not recorded.
 */
#pragma once
// A small hierarchy (Root with Arm and Arm/Hand, and Leg) carrying an Animation component, and
// legacy clips built from straight-line keys, for the legacy animation tests.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Animation/Legacy/AnimationManager.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/ObjectModel/Transform/Transform.h"

namespace LegacyAnimationTest
{
// A position curve through (t0, from) and (t1, to), straight between them.
inline AnimationCurveVec3 Line(float t0, const Vector3f& from, float t1, const Vector3f& to)
{
    // Using the segment's own slope for both tangents turns the Hermite cubic into a straight
    // line: 0 to 10 over 2 seconds gives 5 per second throughout. The two times must differ, since
    // their difference is the divisor.
    const Vector3f slope = (to - from) / (t1 - t0);
    AnimationCurveVec3 curve;
    const AnimationCurveVec3::Keyframe keys[] = {{t0, from, slope, slope}, {t1, to, slope, slope}};
    curve.Assign(keys, keys + 2);
    return curve;
}

// Zero tangents ease the curve out of one key and into the other. Values between different keys
// are generally not of unit length, so callers normalise them or pass equal keys, which hold the
// curve constant.
inline AnimationCurveQuat Turn(float t0, const Quaternionf& from, float t1, const Quaternionf& to)
{
    AnimationCurveQuat curve;
    const Quaternionf zero(0, 0, 0, 0);
    const AnimationCurveQuat::Keyframe keys[] = {{t0, from, zero, zero}, {t1, to, zero, zero}};
    curve.Assign(keys, keys + 2);
    return curve;
}

class LegacyAnimationFixture : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        RunStaticInitializers();
        // This runs once per suite built on the fixture, so a GameObject type that is already
        // registered skips the block.
        if (Object::ClassIDToRTTI(ClassID(GameObject)) == nullptr)
        {
            RegisterAnimationClasses();
            RegisterAllCoreClasses();
            Object::InitializeAllClasses();
        }
        // The update lists and the clips' hook.
        if (GetAnimationManagerPtr() == nullptr)
            Animation::InitializeClass();
    }

    void SetUp() override
    {
        SetAnimationClipModifiedCallback(&AnimationState::OnClipChanged);
        Kavri::GameObject& rootObject = CreateGameObject("Root", "Transform", "Animation", nullptr);
        m_Made.push_back(&rootObject);
        root = static_cast<Transform*>(rootObject.QueryComponentTransform());
        animation = rootObject.QueryComponent<Animation>();
        arm = &Make("Arm", *root);
        hand = &Make("Hand", *arm);
        leg = &Make("Leg", *root);
    }

    void TearDown() override
    {
        // The component goes before the clips it refers to.
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            DestroyObjectHighLevel(*it);
        for (AnimationClip* clip : m_Clips)
            DestroySingleObject(clip);
    }

    Transform& Make(const char* name, Transform& parent)
    {
        // The new object is not put in m_Made, so a test can destroy it without TearDown reaching
        // it again.
        Kavri::GameObject& gameObject = CreateGameObject(name, "Transform", nullptr);
        Transform& transform = *static_cast<Transform*>(gameObject.QueryComponentTransform());
        transform.SetParent(&parent, Transform::kDefaultParentingOptions);
        return transform;
    }

    // A legacy clip that moves path from `from` at 0 to `to` at length.
    AnimationClip& NewClip(const char* name, float length = 1.0f, const char* path = "Arm",
                           Vector3f from = Vector3f(0, 0, 0), Vector3f to = Vector3f(10, 0, 0), int wrapMode = 0)
    {
        AnimationClip* clip = static_cast<AnimationClip*>(Object::Produce(ClassID(AnimationClip)));
        clip->SetName(name);
        clip->SetLegacy(true);
        clip->SetWrapMode(wrapMode);
        Vector3Curve record;
        record.path = path;
        record.curve = Line(0.0f, from, length, to);
        clip->GetPositionCurves().push_back(record);
        // TearDown destroys what is listed here, so a test that destroys a clip early must also
        // erase its entry.
        m_Clips.push_back(clip);
        return *clip;
    }

    // Sets the clips, builds the states.
    void Use(std::initializer_list<AnimationClip*> clips)
    {
        std::vector<PPtr<AnimationClip>> list;
        for (AnimationClip* clip : clips)
            list.push_back(clip);
        animation->SetClips(list);
        animation->BuildAnimationStates();
    }

    Transform* root = nullptr;
    Transform* arm = nullptr;
    Transform* hand = nullptr;
    Transform* leg = nullptr;
    Animation* animation = nullptr;
    std::vector<Kavri::GameObject*> m_Made;
    std::vector<AnimationClip*> m_Clips;
};
} // namespace LegacyAnimationTest
