// Generic binding: compiled bindings meeting their transforms (native fields by the hash of their
// dotted path, a child's active state, the Animator's own values, what does not bind), and the
// values written and read through the bound records.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/GenericBinding.h"
#include "Runtime/Animation/Tests/LegacyAnimationTestSupport.h"
#include "Runtime/Foundation/Hash/CRC32.h"

namespace
{
ClipGenericBinding Binding(int classID, uint32_t path, const char* attribute, uint8_t customType = 0)
{
    ClipGenericBinding binding;
    binding.classID = uint16_t(classID);
    binding.path = path;
    binding.attribute = ComputeCRC32(attribute);
    binding.customType = customType;
    return binding;
}

// Root (with an Animation component) > Arm > Hand, and Leg.
using GenericBindingTest = LegacyAnimationTest::LegacyAnimationFixture;

TEST_F(GenericBindingTest, BindingsFindTheirValuesByHash)
{
    const uint32_t armPath = ComputeCRC32("Arm");
    struct Case
    {
        const char* what;
        ClipGenericBinding binding;
        Transform* transform;
        int32_t result;
        int32_t kind;
        Object* target;
    };
    const Case cases[] = {
        {"a bool field", Binding(ClassID(Animation), 0, "m_PlayAutomatically"), root, 100001, kBoundBool, animation},
        {"a dotted float field", Binding(ClassID(Transform), armPath, "m_LocalScale.z"), arm, 100002, kBoundFloat, arm},
        {"an int field", Binding(ClassID(Animation), 0, "m_WrapMode"), root, -1, kBoundNone, nullptr},
        {"no such field", Binding(ClassID(Animation), 0, "m_Nothing"), root, -1, kBoundNone, nullptr},
        {"no such component", Binding(ClassID(Animation), armPath, "m_PlayAutomatically"), arm, -1, kBoundNone,
         nullptr},
        {"a child's active state", Binding(ClassID(GameObject), armPath, "m_IsActive"), arm, 100001,
         kBoundGameObjectActive, &arm->GetGameObject()},
        {"the root's active state", Binding(ClassID(GameObject), 0, "m_IsActive"), root, -1, kBoundNone, nullptr},
        {"an Animator value", Binding(ClassID(Animator), 0, "Speed"), root, 100002, kBoundNone, nullptr},
        {"a script field", Binding(ClassID(MonoBehaviour), 0, "speed"), root, -1, kBoundNone, nullptr},
        {"an unregistered custom type", Binding(ClassID(Animation), 0, "x", 3), root, -1, kBoundNone, nullptr},
    };
    for (const Case& c : cases)
    {
        BoundProperty bound;
        EXPECT_EQ(BindGenericFloat(c.binding, *c.transform, bound), c.result) << c.what;
        EXPECT_EQ(bound.kind, c.kind) << c.what;
        EXPECT_EQ(bound.targetObject, c.target) << c.what;
    }
    BoundProperty reference;
    EXPECT_EQ(BindGenericPPtr(Binding(ClassID(Animation), 0, "m_PlayAutomatically"), *root, reference), -1);
}

TEST_F(GenericBindingTest, WritesReportChangesOnce)
{
    animation->SetPlayAutomatically(true);
    BoundProperty flag, scale, active;
    ASSERT_EQ(BindGenericFloat(Binding(ClassID(Animation), 0, "m_PlayAutomatically"), *root, flag), 100001);
    ASSERT_EQ(BindGenericFloat(Binding(ClassID(Transform), 1, "m_LocalScale.x"), *arm, scale), 100002);
    ASSERT_EQ(BindGenericFloat(Binding(ClassID(GameObject), 1, "m_IsActive"), *arm, active), 100001);
    struct Write
    {
        const BoundProperty* bound;
        float value;
        bool changed;
        float read;
    };
    const Write writes[] = {
        {&flag, 0.0005f, true, 0.0f}, // within 0.001 of 0: false
        {&flag, 0.0f, false, 0.0f},   {&flag, -0.002f, true, 1.0f}, {&scale, 3.0f, true, 3.0f},
        {&scale, 3.0f, false, 3.0f},  {&active, 0.0f, false, 0.0f}, {&active, 1.0f, false, 1.0f},
    };
    for (const Write& w : writes)
    {
        EXPECT_EQ(SetBoundFloatValue(*w.bound, w.value), w.changed) << w.value;
        EXPECT_EQ(GetBoundFloatValue(*w.bound), w.read) << w.value;
    }
    EXPECT_TRUE(animation->GetPlayAutomatically());
    EXPECT_EQ(arm->GetLocalScale().x, 3.0f);
    BoundProperty none;
    EXPECT_FALSE(SetBoundFloatValue(none, 1.0f));
    EXPECT_EQ(GetBoundPPtrValue(none), 0);
}
} // namespace
