// Generic binding: compiled bindings meeting their transforms (native fields by the hash of their
// dotted path, a child's active state, the Animator's own values, script fields through their
// class's layout, what does not bind), and the values written and read through the bound records.
#include <gtest/gtest.h>
#include <cstddef>
#include <cstring>
#include <vector>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/GenericBinding.h"
#include "Runtime/Animation/Tests/LegacyAnimationTestSupport.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/Modules/GlobalCallbacks.h"
#include "Runtime/ObjectModel/Tests/ScopedScriptingHost.h"

// What a script component's managed object holds, in two layouts of one script class.
struct ProbeSettings
{
    float speed;
};
struct ProbeManagedObject
{
    char header[16];
    float speed;
    bool lit;
    int count;
    ProbeSettings settings;
    Object* target; // a reference field holding transforms
    Object* owner;  // a reference field holding the script's own class: never bound
};
struct ProbeManagedObjectReordered
{
    char header[16];
    ProbeSettings settings;
    float speed;
};

// The probe's managed objects: outside the component, as a script's are.
ProbeManagedObject s_ProbeManaged;
ProbeManagedObjectReordered s_ProbeReordered;

// A script component whose stored fields live in a managed object outside it, as a script's do.
constexpr int kClassIDScriptFieldProbe = 298;
class ScriptFieldProbe : public Kavri::Component
{
    REGISTER_CLASS(ScriptFieldProbe, Kavri::Component)
    DECLARE_OBJECT_SERIALIZE(ScriptFieldProbe)

public:
    ScriptFieldProbe(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}
    float nativeSpeed = 0.0f; // a field of the component itself: not a script field
    ProbeManagedObject& managed = s_ProbeManaged;
    ProbeManagedObjectReordered& reordered = s_ProbeReordered;
    bool useReordered = false;
    bool hasManagedObject = true;
    void* Managed() { return useReordered ? static_cast<void*>(&reordered) : static_cast<void*>(&managed); }
    size_t ManagedSize() const { return useReordered ? sizeof(reordered) : sizeof(managed); }
};

template<class TransferFunction> void ScriptFieldProbe::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(nativeSpeed, "m_Speed");
    if (useReordered)
    {
        transfer.Transfer(reordered.settings.speed, "settings.speed");
        transfer.Transfer(reordered.speed, "speed");
        return;
    }
    transfer.Transfer(managed.speed, "speed");
    transfer.Transfer(managed.lit, "lit");
    transfer.Align();
    transfer.Transfer(managed.count, "count");
    transfer.Transfer(managed.settings.speed, "settings.speed");
    // Reference fields appear as stored references, without an offset in the managed object.
    PPtr<Object> target, owner;
    transfer.Transfer(target, "target");
    transfer.Transfer(owner, "owner");
}
IMPLEMENT_REGISTER_CLASS(ScriptFieldProbe)
IMPLEMENT_OBJECT_SERIALIZE(ScriptFieldProbe)

namespace
{
// Answers for the probes: every probe of the test is a script of one class.
class ProbeScriptingHost : public ScriptingHost
{
public:
    ScriptFieldProbe* probe = nullptr;
    ScriptingClassPtr scriptClass = reinterpret_cast<ScriptingClassPtr>(uintptr_t(0x40));

    Object* FindScriptComponent(Kavri::GameObject&, int32_t script) override
    {
        return script == kScript ? probe : nullptr;
    }
    void* GetManagedObject(Object& script) override
    {
        ScriptFieldProbe* found = dynamic_cast<ScriptFieldProbe*>(&script);
        return found != nullptr && found->hasManagedObject ? found->Managed() : nullptr;
    }
    size_t GetManagedObjectSize(Object& script) override
    {
        ScriptFieldProbe* found = dynamic_cast<ScriptFieldProbe*>(&script);
        return found != nullptr ? found->ManagedSize() : 0;
    }
    ScriptingClassPtr GetComponentManagedClass(Kavri::Component*) override { return scriptClass; }
    bool FindScriptReferenceField(Object& script, const char* name, uint32_t& offset, int32_t& classID) override
    {
        ScriptFieldProbe* found = dynamic_cast<ScriptFieldProbe*>(&script);
        if (found == nullptr || found->useReordered)
            return false;
        const bool isTarget = std::strcmp(name, "target") == 0;
        if (!isTarget && std::strcmp(name, "owner") != 0)
            return false;
        offset = isTarget ? offsetof(ProbeManagedObject, target) : offsetof(ProbeManagedObject, owner);
        classID = isTarget ? ClassID(Transform) : ClassID(MonoBehaviour);
        return true;
    }
    // The probe's managed references are the engine objects themselves.
    bool StoreScriptObjectReference(void* slot, Object* object) override
    {
        Object*& stored = *static_cast<Object**>(slot);
        const bool changed = stored != object;
        stored = object;
        return changed;
    }
    int32_t LoadScriptObjectReference(const void* slot) override
    {
        const Object* stored = *static_cast<Object* const*>(slot);
        return stored != nullptr ? stored->GetInstanceID() : 0;
    }

    static constexpr int32_t kScript = 77;
};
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
        {"a script field without a script", Binding(ClassID(MonoBehaviour), 0, "speed"), root, -1, kBoundNone, nullptr},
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

namespace
{
class ScriptFieldBindingTest : public GenericBindingTest
{
protected:
    void SetUp() override
    {
        GenericBindingTest::SetUp();
        if (Object::ClassIDToRTTI(kClassIDScriptFieldProbe) == nullptr)
        {
            ScriptFieldProbe::RegisterClass();
            Object::InitializeAllClasses();
        }
        ClearScriptPropertyLists();
        s_ProbeManaged = {};
        s_ProbeReordered = {};
        host.probe = static_cast<ScriptFieldProbe*>(Object::Produce(kClassIDScriptFieldProbe));
    }
    void TearDown() override
    {
        ClearScriptPropertyLists();
        DestroySingleObject(host.probe);
        GenericBindingTest::TearDown();
    }

    ClipGenericBinding Script(const char* attribute) const
    {
        ClipGenericBinding binding = Binding(ClassID(MonoBehaviour), 0, attribute);
        binding.script.SetInstanceID(ProbeScriptingHost::kScript);
        return binding;
    }

    ProbeScriptingHost host;
    ScopedScriptingHost installed{host};
};

TEST_F(ScriptFieldBindingTest, ScriptFieldsBindByTheHashOfTheirDottedPath)
{
    struct Case
    {
        const char* attribute;
        int32_t result;
        int32_t kind;
        void* field;
    };
    ProbeManagedObject& managed = host.probe->managed;
    const Case cases[] = {
        {"speed", 100002, kBoundFloat, &managed.speed},
        {"lit", 100001, kBoundBool, &managed.lit},
        {"settings.speed", 100002, kBoundFloat, &managed.settings.speed},
        {"count", -1, kBoundNone, nullptr},   // an int
        {"m_Speed", -1, kBoundNone, nullptr}, // the component's own field, not the script's
        {"nothing", -1, kBoundNone, nullptr},
    };
    for (const Case& c : cases)
    {
        BoundProperty bound;
        EXPECT_EQ(BindGenericFloat(Script(c.attribute), *root, bound), c.result) << c.attribute;
        EXPECT_EQ(bound.kind, c.kind) << c.attribute;
        EXPECT_EQ(bound.targetObject, c.field != nullptr ? host.probe : nullptr) << c.attribute;
        if (c.field == nullptr)
            continue;
        // Written where the field lies in the managed object, and read back from there.
        EXPECT_TRUE(SetBoundFloatValue(bound, 1.0f)) << c.attribute;
        EXPECT_FALSE(SetBoundFloatValue(bound, 1.0f)) << c.attribute;
        EXPECT_EQ(GetBoundFloatValue(bound), 1.0f) << c.attribute;
    }
    EXPECT_EQ(managed.speed, 1.0f);
    EXPECT_TRUE(managed.lit);
    EXPECT_EQ(managed.settings.speed, 1.0f);
    EXPECT_EQ(managed.count, 0);
    EXPECT_EQ(host.probe->nativeSpeed, 0.0f);

    // Another script, or none on the game object, binds nothing.
    ClipGenericBinding other = Script("speed");
    other.script.SetInstanceID(ProbeScriptingHost::kScript + 1);
    BoundProperty bound;
    EXPECT_EQ(BindGenericFloat(other, *root, bound), -1);
    EXPECT_EQ(bound.kind, kBoundNone);
}

TEST_F(ScriptFieldBindingTest, AScriptWithoutItsManagedObjectIsNeitherBoundNorWritten)
{
    BoundProperty bound;
    ASSERT_EQ(BindGenericFloat(Script("speed"), *root, bound), 100002);
    host.probe->hasManagedObject = false;
    EXPECT_FALSE(SetBoundFloatValue(bound, 2.0f));
    EXPECT_EQ(GetBoundFloatValue(bound), 0.0f);
    BoundProperty unbound;
    EXPECT_EQ(BindGenericFloat(Script("speed"), *root, unbound), -1);
    host.probe->hasManagedObject = true;
    EXPECT_EQ(host.probe->managed.speed, 0.0f);
}

TEST_F(ScriptFieldBindingTest, ClearedScriptListsFollowTheClassesNewLayout)
{
    // The class's list is kept: a layout changed later still binds by the old one until the
    // lists are cleared (through the global hook here).
    BoundProperty before;
    ASSERT_EQ(BindGenericFloat(Script("speed"), *root, before), 100002);
    host.probe->useReordered = true;
    BoundProperty kept;
    ASSERT_EQ(BindGenericFloat(Script("speed"), *root, kept), 100002);
    EXPECT_EQ(kept.scriptField, before.scriptField);
    EXPECT_EQ(BindGenericFloat(Script("lit"), *root, kept), 100001);

    GlobalCallbacks::Get().animationBindingHook.Invoke();
    BoundProperty speed, lit;
    ASSERT_EQ(BindGenericFloat(Script("speed"), *root, speed), 100002);
    EXPECT_EQ(BindGenericFloat(Script("lit"), *root, lit), -1);
    SetBoundFloatValue(speed, 5.0f);
    EXPECT_EQ(host.probe->reordered.speed, 5.0f);
    EXPECT_EQ(host.probe->reordered.settings.speed, 0.0f);
}

TEST_F(ScriptFieldBindingTest, ReferenceCurvesBindTheScriptsReferenceFields)
{
    // Reference curves find the fields that hold engine objects, float curves never do; a field
    // of the script class or a class the engine lacks binds nothing.
    ClipGenericBinding target = Script("target");
    target.isPPtrCurve = 1;
    struct Case
    {
        const char* attribute;
        bool isPPtrCurve;
        int32_t result;
    };
    const Case cases[] = {
        {"target", true, ClassID(Transform)},
        {"target", false, -1},
        {"owner", true, -1},
        {"speed", true, -1},
        {"nothing", true, -1},
    };
    for (const Case& c : cases)
    {
        ClipGenericBinding binding = Script(c.attribute);
        binding.isPPtrCurve = c.isPPtrCurve ? 1 : 0;
        BoundProperty bound;
        const int32_t result =
            c.isPPtrCurve ? BindGenericPPtr(binding, *root, bound) : BindGenericFloat(binding, *root, bound);
        EXPECT_EQ(result, c.result) << c.attribute << " " << c.isPPtrCurve;
        EXPECT_EQ(bound.kind, c.result == -1 ? kBoundNone : kBoundScriptObject) << c.attribute;
    }

    // Written as the objects the curve names, only of the field's class; read back as their IDs.
    BoundProperty bound;
    ASSERT_EQ(BindGenericPPtr(target, *root, bound), ClassID(Transform));
    ProbeManagedObject& managed = host.probe->managed;
    struct Write
    {
        int32_t instanceID;
        bool changed;
        Object* stored;
    };
    const Write writes[] = {
        {arm->GetInstanceID(), true, arm},
        {arm->GetInstanceID(), false, arm},
        {hand->GetInstanceID(), true, hand},
        {arm->GetGameObject().GetInstanceID(), true, nullptr}, // not a transform
        {hand->GetInstanceID(), true, hand},
        {0, true, nullptr},
        {0, false, nullptr},
        {123456789, false, nullptr}, // no such object
    };
    for (const Write& w : writes)
    {
        EXPECT_EQ(SetBoundPPtrValue(bound, w.instanceID), w.changed) << w.instanceID;
        EXPECT_EQ(managed.target, w.stored) << w.instanceID;
        EXPECT_EQ(GetBoundPPtrValue(bound), w.stored != nullptr ? w.stored->GetInstanceID() : 0) << w.instanceID;
    }

    // Without its managed object the field is neither written nor read.
    managed.target = arm;
    host.probe->hasManagedObject = false;
    EXPECT_FALSE(SetBoundPPtrValue(bound, hand->GetInstanceID()));
    EXPECT_EQ(GetBoundPPtrValue(bound), 0);
    host.probe->hasManagedObject = true;
    EXPECT_EQ(managed.target, arm);
}
} // namespace
