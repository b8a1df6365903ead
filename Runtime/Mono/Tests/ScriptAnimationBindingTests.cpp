// Clips' object-reference curves on script fields: the runtime's host names the fields that hold
// engine objects with their class, and the generic binding writes the objects' wrappers into
// them (only objects of the field's class) and reads their instance IDs back.
#include <gtest/gtest.h>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/GenericBinding.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/Serialization/ScriptReferences.h"
#include "Runtime/Mono/Tests/ScriptComponentTestSupport.h"

using namespace MonoApi;

namespace
{
class ScriptAnimationBindingTest : public ScriptTests::ScriptSceneFixture
{
protected:
    void SetUp() override
    {
        ScriptSceneFixture::SetUp();
        ClearScriptPropertyLists();
        Kavri::GameObject& animated = MakeGameObject("Animated");
        transform = static_cast<Transform*>(animated.QueryComponentTransform());
        script = AddScript(animated, "AnimatedFields");
        ASSERT_NE(script, nullptr);
        other = &MakeGameObject("Other");
    }
    void TearDown() override
    {
        ClearScriptPropertyLists();
        ScriptSceneFixture::TearDown();
    }

    static ClipGenericBinding Field(const char* name, bool isPPtrCurve)
    {
        ClipGenericBinding binding;
        binding.classID = uint16_t(ClassID(MonoBehaviour));
        binding.attribute = ComputeCRC32(name);
        binding.isPPtrCurve = isPPtrCurve ? 1 : 0;
        return binding;
    }

    // The instance ID of the engine object a field of the script's managed object holds.
    int32_t Held(const char* field) const
    {
        const uint32_t offset = mono_field_get_offset(mono_class_get_field_from_name(script->GetClass(), field));
        return GetInstanceIDFromScriptingWrapper(
            LoadScriptReference(reinterpret_cast<const char*>(script->GetInstance()) + offset));
    }

    Transform* transform = nullptr;
    MonoBehaviour* script = nullptr;
    Kavri::GameObject* other = nullptr;
};

TEST_F(ScriptAnimationBindingTest, ReferenceFieldsBindByNameWithTheirClass)
{
    struct Case
    {
        const char* field;
        bool isPPtrCurve;
        int32_t result;
    };
    const Case cases[] = {
        {"target", true, ClassID(Transform)},
        {"kept", true, ClassID(Transform)},
        {"target", false, -1}, // a float curve never writes a reference
        {"speed", false, 100002},
        {"speed", true, -1},
        {"partner", true, -1}, // a script class
        {"targets", true, -1},
        {"label", true, -1},
        {"hidden", true, -1},
        {"shared", true, -1},
    };
    for (const Case& c : cases)
    {
        BoundProperty bound;
        const ClipGenericBinding binding = Field(c.field, c.isPPtrCurve);
        const int32_t result =
            c.isPPtrCurve ? BindGenericPPtr(binding, *transform, bound) : BindGenericFloat(binding, *transform, bound);
        EXPECT_EQ(result, c.result) << c.field << " " << c.isPPtrCurve;
    }
}

TEST_F(ScriptAnimationBindingTest, ReferenceFieldsTakeTheWrappersOfObjectsOfTheirClass)
{
    BoundProperty target;
    ASSERT_EQ(BindGenericPPtr(Field("target", true), *transform, target), ClassID(Transform));
    const int32_t otherTransform = other->QueryComponentTransform()->GetInstanceID();
    struct Write
    {
        int32_t instanceID;
        bool changed;
        int32_t held;
    };
    const Write writes[] = {
        {otherTransform, true, otherTransform},
        {otherTransform, false, otherTransform},
        {transform->GetInstanceID(), true, transform->GetInstanceID()},
        {other->GetInstanceID(), true, 0}, // a game object is not a transform
        {0, false, 0},
    };
    for (const Write& w : writes)
    {
        EXPECT_EQ(SetBoundPPtrValue(target, w.instanceID), w.changed) << w.instanceID;
        EXPECT_EQ(Held("target"), w.held) << w.instanceID;
        EXPECT_EQ(GetBoundPPtrValue(target), w.held) << w.instanceID;
    }

    // A private stored field is written the same way.
    BoundProperty kept;
    ASSERT_EQ(BindGenericPPtr(Field("kept", true), *transform, kept), ClassID(Transform));
    EXPECT_TRUE(SetBoundPPtrValue(kept, otherTransform));
    EXPECT_EQ(Held("kept"), otherTransform);
    EXPECT_EQ(Held("target"), 0);
}
} // namespace
