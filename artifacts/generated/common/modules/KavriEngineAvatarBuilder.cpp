// KavriEngine.AvatarBuilder: avatars built from a game object's hierarchy at run time
// (Runtime/Animator/Avatar/AvatarBuilder.h). Each call makes a new Avatar; a build that fails
// logs the builder's text as an error and returns the avatar without data (isValid false).
//
// The managed HumanDescription, HumanBone (with its HumanLimit) and SkeletonBone are read by the
// field offsets the scripting runtime gives for their names, never by fixed offsets: their
// string references are pointer-sized, so the layouts differ between 32- and 64-bit runtimes.
#include <cstring>
#include <string>
#include "Runtime/Animator/Avatar/Avatar.h"
#include "Runtime/Animator/Avatar/AvatarBuilder.h"
#include "Runtime/Animator/Avatar/HumanDescription.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Mono/ICallString.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"

namespace
{
// A managed value type's field as an offset into its data (the object header left out).
struct ValueField
{
    // Stays -1 when the class or the field was not found, which makes both read methods report
    // nothing instead of reading at a wrong place.
    int32_t offset = -1;
    // T must have the size of the managed field, since sizeof(T) bytes are copied. For a missing
    // field value is left as it was, so whatever the caller put there beforehand serves as the
    // default.
    template<class T> bool Read(const char* data, T& value) const
    {
        if (offset < 0)
            return false;
        // A byte copy sets no alignment demand on the address and avoids reading raw memory
        // through a pointer of another type.
        std::memcpy(&value, data + offset, sizeof(T));
        return true;
    }
    std::string ReadString(const char* data) const
    {
        // The field holds a reference to a managed string, not the characters. A missing field and
        // a null reference both end as an empty string.
        MonoString* text = nullptr;
        if (!Read(data, text) || text == nullptr)
            return std::string();
        return std::string(scripting_cpp_string_for(text).c_str());
    }
};

ValueField FieldOf(MonoClass* klass, const char* name)
{
    ValueField field;
    MonoClassField* found = klass != nullptr ? scripting_class_get_field_from_name(klass, name) : nullptr;
    // The runtime counts field offsets from the start of a boxed object, whose header is two
    // pointers, while data points at the bare value. In a 64-bit runtime the header is 16 bytes,
    // so a reported offset of 24 becomes 8; in a 32-bit one it is 8 bytes.
    if (found != nullptr)
        field.offset = int32_t(scripting_field_get_offset(found)) - int32_t(2 * sizeof(void*));
    return field;
}

MonoClass* EngineClass(const char* name)
{
    MonoManager* manager = GetMonoManagerPtr();
    // Without a manager the class is null, FieldOf then finds no field, and the reads that follow
    // keep their defaults.
    return manager != nullptr ? manager->GetBuiltinMonoClass(name, "KavriEngine", true) : nullptr;
}

// Element i of a value-type array and the element class.
struct ValueArray
{
    MonoArray* array = nullptr;
    MonoClass* elementClass = nullptr;
    int32_t elementSize = 0;
    uintptr_t length = 0;
    explicit ValueArray(MonoArray* managed) : array(managed)
    {
        // A null array leaves length at 0, so loops up to length do not run and Element is not
        // called on it.
        if (array == nullptr)
            return;
        MonoClass* arrayClass = scripting_object_get_class(reinterpret_cast<MonoObject*>(array));
        elementClass = MonoApi::mono_class_get_element_class(arrayClass);
        // Elements of a value-type array lie inline one after another, so this size is the step
        // from one to the next.
        elementSize = scripting_array_element_size(arrayClass);
        length = mono_array_length_safe_wrapper(array);
    }
    const char* Element(uintptr_t i) const
    {
        // i must be below length, and the array must not be null; the loops in
        // HumanDescriptionFromManaged keep to both.
        return static_cast<const char*>(scripting_array_element_ptr(array, size_t(i), size_t(elementSize)));
    }
};

void SkeletonBoneFromManaged(const char* data, MonoClass* klass, SkeletonBone& bone)
{
    bone.m_Name = FieldOf(klass, "name").ReadString(data);
    FieldOf(klass, "position").Read(data, bone.m_Position);
    FieldOf(klass, "rotation").Read(data, bone.m_Rotation);
    FieldOf(klass, "scale").Read(data, bone.m_Scale);
    // Starts at 0 so that a missing field counts as not modified; any nonzero value counts as
    // modified.
    int32_t modified = 0;
    FieldOf(klass, "transformModified").Read(data, modified);
    bone.m_TransformModified = modified != 0;
}

void HumanBoneFromManaged(const char* data, MonoClass* klass, MonoClass* limitClass, HumanBone& bone)
{
    bone.m_BoneName = FieldOf(klass, "boneName").ReadString(data);
    bone.m_HumanName = FieldOf(klass, "humanName").ReadString(data);
    // The limit is a struct stored inside the bone, not a reference, so its fields are found by
    // adding two offsets: with the limit at 16 and m_Min at 4, the value is read at data + 20.
    const ValueField limit = FieldOf(klass, "limit");
    if (limit.offset < 0)
        return;
    const char* limitData = data + limit.offset;
    FieldOf(limitClass, "m_Min").Read(limitData, bone.m_Limit.m_Min);
    FieldOf(limitClass, "m_Max").Read(limitData, bone.m_Limit.m_Max);
    FieldOf(limitClass, "m_Center").Read(limitData, bone.m_Limit.m_Center);
    FieldOf(limitClass, "m_AxisLength").Read(limitData, bone.m_Limit.m_AxisLength);
    // Starts at 1 so that a missing field means the defaults are in use and m_Modified becomes
    // false.
    int32_t useDefaults = 1;
    FieldOf(limitClass, "m_UseDefaultValues").Read(limitData, useDefaults);
    // Any value but exactly 1 makes the limits replace the defaults.
    bone.m_Limit.m_Modified = useDefaults != 1;
}

void HumanDescriptionFromManaged(const char* data, HumanDescription& description)
{
    MonoClass* klass = EngineClass("HumanDescription");
    MonoArray* skeleton = nullptr;
    MonoArray* human = nullptr;
    FieldOf(klass, "skeleton").Read(data, skeleton);
    FieldOf(klass, "human").Read(data, human);

    // Emptying before the resize makes each element a fresh one. A plain resize would keep old
    // elements, and their values would survive wherever a field is missing.
    description.m_SkeletonBones.clear();
    const ValueArray skeletonBones(skeleton);
    description.m_SkeletonBones.resize(size_t(skeletonBones.length));
    for (uintptr_t i = 0; i < skeletonBones.length; ++i)
        SkeletonBoneFromManaged(skeletonBones.Element(i), skeletonBones.elementClass, description.m_SkeletonBones[i]);

    description.m_HumanBones.clear();
    const ValueArray humanBones(human);
    // Looked up once for all bones, as the class is the same for each of them.
    MonoClass* limitClass = EngineClass("HumanLimit");
    description.m_HumanBones.resize(size_t(humanBones.length));
    for (uintptr_t i = 0; i < humanBones.length; ++i)
        HumanBoneFromManaged(humanBones.Element(i), humanBones.elementClass, limitClass, description.m_HumanBones[i]);

    // Each row pairs a managed field name with the native member it fills, so a further float
    // needs only a new row. A name the class does not have leaves that member at its earlier
    // value.
    const struct
    {
        const char* name;
        float HumanDescription::*member;
    } floats[] = {
        {"m_ArmTwist", &HumanDescription::m_ArmTwist},           {"m_ForeArmTwist", &HumanDescription::m_ForeArmTwist},
        {"m_UpperLegTwist", &HumanDescription::m_UpperLegTwist}, {"m_LegTwist", &HumanDescription::m_LegTwist},
        {"m_ArmStretch", &HumanDescription::m_ArmStretch},       {"m_LegStretch", &HumanDescription::m_LegStretch},
        {"m_FeetSpacing", &HumanDescription::m_FeetSpacing},
    };
    for (const auto& f : floats)
        FieldOf(klass, f.name).Read(data, description.*f.member);
}

Avatar& NewAvatar()
{
    Avatar& avatar = *static_cast<Avatar*>(Object::Produce(ClassID(Avatar)));
    avatar.Reset();
    return avatar;
}

// An empty error text means success. The error is logged but does not stop the function: in both
// cases the avatar is awakened, after the build has filled it, and its wrapper is returned.
MonoObject* FinishBuild(Avatar& avatar, const std::string& error)
{
    if (!error.empty())
        DebugStringToFile(error.c_str(), 0, __FILE__, __LINE__, 1);
    avatar.AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
    return Scripting::ScriptingWrapperFor(&avatar);
}
} // namespace

MonoObject* AvatarBuilder_CUSTOM_INTERNAL_CALL_BuildHumanAvatar(MonoObject* go, const void* humanDescription)
{
    Avatar& avatar = NewAvatar();
    HumanDescription description;
    // A null description is not an error here: the build then runs with the description as
    // constructed.
    if (humanDescription != nullptr)
        HumanDescriptionFromManaged(static_cast<const char*>(humanDescription), description);
    Kavri::GameObject* gameObject = ScriptingObjectArgument<Kavri::GameObject>(go);
    // This has to come before the build, which dereferences gameObject.
    if (gameObject == nullptr)
        Scripting::RaiseNullExceptionObject(go);
    // The build is an argument, so it has finished, and its error text exists, before FinishBuild
    // starts.
    return FinishBuild(avatar, AvatarBuilder::BuildHumanAvatar(avatar, *gameObject, description));
}

MonoObject* AvatarBuilder_CUSTOM_BuildGenericAvatar(MonoObject* go, ICallString rootMotionTransformName)
{
    Avatar& avatar = NewAvatar();
    // The name is copied into a string of its own, because the temporary from AsUTF8 is gone after
    // this statement. A null name becomes an empty string.
    const std::string rootMotion =
        rootMotionTransformName.IsNull() ? std::string() : std::string(rootMotionTransformName.AsUTF8().c_str());
    Kavri::GameObject* gameObject = ScriptingObjectArgument<Kavri::GameObject>(go);
    if (gameObject == nullptr)
        Scripting::RaiseNullExceptionObject(go);
    return FinishBuild(avatar, AvatarBuilder::BuildGenericAvatar(avatar, *gameObject, rootMotion));
}
