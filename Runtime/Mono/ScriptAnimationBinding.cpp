/*
 * Lets animation reach into script components in two ways. The host functions find a script on a
 * game object and turn field names into byte offsets within its managed object, using the
 * runtime's class data, and they read and write engine object references in such fields.
 * Separately, ScriptEnabledBinding exposes a script's enabled state as a float curve; one shared
 * instance is registered with the animation module and must be withdrawn from it before being
 * freed.
 */
#include "Runtime/Mono/ScriptAnimationBinding.h"
#include <cstring>
#include <string>
#include "Runtime/Animation/AnimationBinding.h"
#include "Runtime/Animation/AnimationBindingCache.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptingHost.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/Serialization/ScriptReferences.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"

using namespace MonoApi;

namespace
{
// Element type codes of the runtime's type signatures (ECMA-335).
const int kTypeBoolean = 0x02;
const int kTypeSingle = 0x0c;
const int kTypeValueType = 0x11;
const int kTypeClass = 0x12;
// Field attribute flags (ECMA-335).
const uint32_t kFieldStatic = 0x10;
const uint32_t kFieldInitOnly = 0x20;
const uint32_t kFieldNotSerialized = 0x80;
// Field offsets inside a struct count the object header that a boxed struct would have.
const uint32_t kObjectHeaderSize = 2 * sizeof(void*);

// The field of the class (or a base class) that serialization would write.
MonoClassField* SerializedField(MonoClass* klass, const std::string& name)
{
    MonoClassField* field = mono_class_get_field_from_name(klass, name.c_str());
    if (field == nullptr)
        return nullptr;
    const uint32_t flags = mono_field_get_flags(field);
    // One of these bits is enough to reject the field. The combined mask is 0xb0, so a public
    // static field with flags 0x16 leaves 0x10 and is refused.
    if ((flags & (kFieldStatic | kFieldInitOnly | kFieldNotSerialized)) != 0)
        return nullptr;
    const CommonScriptingClasses* classes = GetCommonScriptingClassesPtr();
    // A field that is not public needs the attribute. While the common classes are unavailable the
    // attribute cannot be tested, so only public fields pass.
    const bool marked = classes != nullptr && classes->serializeField != nullptr &&
                        scripting_field_has_attribute(field, classes->serializeField);
    return scripting_flags_is_public(flags) || marked ? field : nullptr;
}

} // namespace

bool MonoScriptingHost::FindScriptField(Object& script, const char* attribute, uint32_t& offset, int32_t& kind)
{
    MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(&script);
    MonoClass* klass = behaviour != nullptr ? behaviour->GetClass() : nullptr;
    if (klass == nullptr)
        return false;
    // Zero means that no field has been added yet, which works because an object field's offset is
    // at least the header size. On a 64-bit platform the header is 16 bytes: with "settings" at 32
    // and "speed" reported at 20 inside its struct, "settings.speed" ends at 32 + 20 - 16 = 36.
    uint32_t at = 0;
    const char* part = attribute;
    while (true)
    {
        const char* dot = std::strchr(part, '.');
        const std::string name = dot != nullptr ? std::string(part, size_t(dot - part)) : std::string(part);
        MonoClassField* field = SerializedField(klass, name);
        if (field == nullptr)
            return false;
        // The first field's offset counts the object's header; those of struct members repeat it.
        at += mono_field_get_offset(field) - (at != 0 ? kObjectHeaderSize : 0);
        const int type = mono_type_get_type(mono_field_get_type(field));
        if (dot == nullptr)
        {
            // Kind 5 is a float, 6 a boolean and 0 no match. Both outputs are written here even
            // when the result is false, while the earlier failures leave them untouched, so
            // callers must go by the return value.
            kind = type == kTypeSingle ? 5 : (type == kTypeBoolean ? 6 : 0);
            offset = at;
            return kind != 0;
        }
        if (type != kTypeValueType)
            return false;
        // A struct's data lies inline in the object, so the search goes on in the struct's class
        // while the offset still counts from the same object.
        klass = mono_class_from_mono_type(mono_field_get_type(field));
        part = dot + 1;
    }
}

void* MonoScriptingHost::GetManagedObject(Object& script)
{
    MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(&script);
    return behaviour != nullptr ? static_cast<void*>(behaviour->GetInstance()) : nullptr;
}

size_t MonoScriptingHost::GetManagedObjectSize(Object& script)
{
    MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(&script);
    // Without a managed instance the size is 0, matching the null that GetManagedObject gives.
    // Otherwise the size includes the object header, as the field offsets do.
    MonoClass* klass = behaviour != nullptr && behaviour->GetInstance() != nullptr ? behaviour->GetClass() : nullptr;
    return klass != nullptr ? size_t(mono_class_instance_size(klass)) : 0;
}

bool MonoScriptingHost::FindScriptReferenceField(Object& script, const char* name, uint32_t& offset, int32_t& classID)
{
    MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(&script);
    MonoClass* klass = behaviour != nullptr ? behaviour->GetClass() : nullptr;
    MonoClassField* field = klass != nullptr ? SerializedField(klass, name) : nullptr;
    // The name is looked up whole, so dotted paths do not resolve here. Strings, arrays and
    // generic instances have type codes of their own and are refused too.
    if (field == nullptr || mono_type_get_type(mono_field_get_type(field)) != kTypeClass)
        return false;
    offset = mono_field_get_offset(field);
    // The class ID comes from the field's declared type, not from the object it currently holds.
    classID = ScriptingClassToClassID(mono_class_from_mono_type(mono_field_get_type(field)));
    return true;
}

bool MonoScriptingHost::StoreScriptObjectReference(void* slot, Object* object)
{
    MonoObject* wrapper = Scripting::ScriptingWrapperFor(object);
    // Comparing first makes the result tell whether the slot changed: storing the same wrapper
    // again writes nothing and returns false.
    if (LoadScriptReference(slot) == wrapper)
        return false;
    StoreScriptReference(slot, wrapper);
    return true;
}

int32_t MonoScriptingHost::LoadScriptObjectReference(const void* slot)
{
    return GetInstanceIDOfScriptReference(LoadScriptReference(slot));
}

Object* MonoScriptingHost::FindScriptComponent(Kavri::GameObject& gameObject, int32_t scriptID)
{
    const MonoScript* script = PPtr<MonoScript>(scriptID);
    MonoClass* scriptClass = script != nullptr ? script->GetClass() : nullptr;
    if (scriptClass == nullptr)
        return nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(gameObject.GetComponentPtrAtIndex(i));
        MonoClass* klass = behaviour != nullptr ? behaviour->GetClass() : nullptr;
        // The first match in component order wins, so a derived script placed before an exact
        // match is the one returned. The final 0 leaves interfaces out of the subclass test.
        if (klass != nullptr && (klass == scriptClass || mono_class_is_subclass_of(klass, scriptClass, 0)))
            return behaviour;
    }
    return nullptr;
}

namespace
{
constexpr float kEnabledThreshold = 0.001f;

class ScriptEnabledBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve& bound) const override
    {
        const MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(bound.targetObject);
        return behaviour != nullptr && behaviour->GetEnabled() ? 1.0f : 0.0f;
    }
    void SetFloatValue(const BoundCurve& bound, float value) const override
    {
        // A value of 0.0005 or exactly 0.001 disables the script, while 1 and -1 enable it. NaN
        // fails both comparisons and so disables it.
        if (MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(bound.targetObject))
            behaviour->SetEnabled(value > kEnabledThreshold || value < -kEnabledThreshold);
    }
    // GenerateBinding refuses object reference curves, so these two only complete the interface.
    void SetPPtrValue(const BoundCurve&, int32_t) const override {}
    int32_t GetPPtrValue(const BoundCurve&) const override { return 0; }
    bool GenerateBinding(const KavriStr& attribute, bool isPPtrCurve, GenericBinding& outBinding) const override
    {
        if (isPPtrCurve || attribute != "m_Enabled")
            return false;
        // The binding drives a single property, so the attribute needs no value to tell several
        // apart.
        outBinding.attribute = 0;
        return true;
    }
    int BindValue(Object& target, const GenericBinding&, BoundCurve& outBound) const override
    {
        if (dynamic_cast<MonoBehaviour*>(&target) == nullptr)
            return -1;
        outBound.boundIndex = 0;
        return kAnimationBindingFloat;
    }
};

ScriptEnabledBinding* s_EnabledBinding = nullptr;
} // namespace

void RegisterScriptEnabledAnimationBinding()
{
    IAnimation* animation = GetIAnimation();
    // A repeated call keeps the first instance. Without the animation module nothing is allocated,
    // so a later call can still register.
    if (animation == nullptr || s_EnabledBinding != nullptr)
        return;
    s_EnabledBinding = KAVRI_NEW(ScriptEnabledBinding, kMemAnimation);
    animation->RegisterIAnimationBinding(ClassID(MonoBehaviour), kScriptEnabledBinding, s_EnabledBinding);
}

void CleanupScriptEnabledAnimationBinding()
{
    // The module keeps the binding by pointer: empty its slot before it is freed.
    if (IAnimation* animation = GetIAnimation(); animation != nullptr && s_EnabledBinding != nullptr)
        animation->RegisterIAnimationBinding(ClassID(MonoBehaviour), kScriptEnabledBinding, nullptr);
    KAVRI_DELETE(s_EnabledBinding, kMemAnimation);
    // Clearing the pointer lets a later registration create a new binding.
    s_EnabledBinding = nullptr;
}
