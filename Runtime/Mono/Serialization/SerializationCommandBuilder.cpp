/*
 * Turns a script class's managed fields into a flat command list by a recursive walk. A field
 * first passes the selection check, then has its former names collected, and is then classified: a
 * plain value becomes one command, while a nested class, or an array of them, becomes a command
 * followed by a sub-list compiled by the same walk one level deeper. The flag that says the depth
 * message was logged is copied into every sub-list and merged back, so it follows the whole
 * recursion. Callback commands are requested around the fields at the outermost step of each
 * class, not at its base-class steps.
 */
#include "Runtime/Mono/Serialization/SerializationCommandBuilder.h"
#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Serialization/NestedClassCommands.h"
#include "Runtime/Mono/Serialization/ScriptArrayCommands.h"
#include "Runtime/Mono/Serialization/ScriptDataClasses.h"
#include "Runtime/Mono/Serialization/ScriptFieldKinds.h"
#include "Runtime/Mono/Serialization/ScriptRuntimeCalls.h"
#include "Runtime/Mono/Serialization/ScriptTransferKinds.h"
#include "Runtime/Mono/Serialization/SerializationCallbackCommands.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/AllowNameConversions.h"

using namespace MonoApi;

namespace
{
// Field attribute flags (ECMA-335).
const uint32_t kFieldStatic = 0x10;
const uint32_t kFieldInitOnly = 0x20;
const uint32_t kFieldNotSerialized = 0x80;
// Class attribute flag.
const uint32_t kTypeSerializable = 0x2000;
// Deeper class and array fields are left out.
const int kMaximumSerializationDepth = 7;
// The meta flags every script field starts with.
const uint32_t kScriptFieldMetaFlags = 0x800;

// Holds one field's metadata between the walk and the emitting functions. It is passed on by
// non-const reference because the meta flags are filled in along the way.
struct ScriptFieldInfo
{
    MonoClassField* field;
    MonoClass* klass; // of the field's type
    int32_t typeCode;
    uint32_t flags;
    const char* name;
    // Zero until ShouldSerializeField sets the starting flags, so that call has to come before
    // classification and MakeDescriptor.
    uint32_t metaFlags;
    int depth;
};

int32_t TypeCodeOfClass(MonoClass* klass) { return mono_type_get_type(mono_class_get_type(klass)); }

// Decides by elimination: attribute flags, delegates and self-typed fields, depth, name, and
// visibility last. It also has two side effects, setting info.metaFlags and, at the depth limit,
// logging and marking the list.
bool ShouldSerializeField(SerializationCommandList& list, const ScriptClassWalk& walk, ScriptFieldInfo& info,
                          bool serializePrivate)
{
    const ScriptDataClasses& classes = *walk.classes;
    info.metaFlags = kScriptFieldMetaFlags;
    if ((info.flags & (kFieldStatic | kFieldInitOnly | kFieldNotSerialized)) != 0)
        return false;
    if (info.typeCode == kScriptTypeClass)
    {
        if (classes.multicastDelegate != nullptr && mono_class_is_subclass_of(info.klass, classes.multicastDelegate, 0))
            return false;
        // A class that declares a field of its own type would nest into itself at once, so the
        // field is dropped. Engine object classes are exempt because such a field is stored as a
        // reference and not walked into. Longer cycles, such as A holding B holding A, pass this
        // test and are ended by the depth limit.
        if (info.klass == mono_field_get_parent(info.field) &&
            (classes.engineObject == nullptr || !mono_class_is_subclass_of(info.klass, classes.engineObject, 1)))
            return false;
    }
    // The script class is depth 0, so class and array fields are kept at depths 0 to 7 and dropped
    // from 8 on. Strings, numbers and structs are still taken there; a struct cannot contain
    // itself by value, so the walk still ends.
    if (info.depth > kMaximumSerializationDepth && (info.typeCode == kScriptTypeClass || IsArrayOrList(info.klass)))
    {
        // The flag may already be set by an enclosing list or an earlier compilation; the field is
        // then dropped without a second message.
        if (!list.depthLimitReported)
        {
            ReportSerializationDepthLimit(walk.klass);
            list.depthLimitReported = true;
        }
        return false;
    }
    // A name containing a dot is refused whatever the field's visibility or attributes.
    if (strchr(info.name, '.') != nullptr)
        return false;
    // The attribute look-up comes last, so it runs just for a non-public field of a class that
    // does not open all its private fields.
    return scripting_flags_is_public(info.flags) || serializePrivate ||
           (classes.serializeField != nullptr && scripting_field_has_attribute(info.field, classes.serializeField));
}

void ReportUnsupportedEnum(MonoClass* enumClass, MonoClassField* field)
{
    // The class named is the one that declares the field, so an inherited field is reported under
    // its base class.
    ErrorString(Format("Unsupported enum type '%s' used for field '%s' in class '%s'", mono_class_get_name(enumClass),
                       mono_field_get_name(field), mono_class_get_name(mono_field_get_parent(field))));
}

// The former names of a field (FormerlySerializedAs), accepted by the type-tree reader.
void CollectFormerNames(const ScriptClassWalk& walk, MonoClassField* field, const char* name)
{
    MonoClass* attributeClass = walk.classes->formerlySerializedAs;
    // Without a table to fill, or without the attribute class, the attributes need not be fetched
    // at all.
    if (walk.renames == nullptr || attributeClass == nullptr)
        return;
    MonoCustomAttrInfo* attributes = mono_custom_attrs_from_field(mono_field_get_parent(field), field);
    if (attributes == nullptr)
        return;
    if (mono_custom_attrs_has_attr(attributes, attributeClass))
    {
        MonoObject* attribute = ScriptRuntimeCalls::CustomAttributesGetAttribute(attributes, attributeClass);
        MonoClassField* oldNameField =
            attribute != nullptr ? mono_class_get_field_from_name(attributeClass, "m_OldName") : nullptr;
        // Stays null if the attribute object or its m_OldName field is missing, and then no former
        // name is added.
        MonoString* oldName = nullptr;
        if (oldNameField != nullptr)
            ScriptRuntimeCalls::FieldGetValue(attribute, oldNameField, &oldName);
        if (oldName != nullptr)
        {
            const KavriStr text = scripting_cpp_string_for(oldName);
            // The name is filed under the class the walk started from, so a field inherited from a
            // base class is found under the derived class's name.
            walk.renames->Add(walk.ownerTypeName, text.c_str(), name);
        }
    }
    // The attribute info belongs to this function once fetched. No path between the null check and
    // here may return early, or it would leak.
    mono_custom_attrs_free(attributes);
}

// The value class and code start out equal to the field's own. EmitArrayCommands overwrites them,
// and the type name, with those of the element.
ScriptFieldDescriptor MakeDescriptor(const ScriptFieldInfo& info)
{
    return ScriptFieldDescriptor{info.field,     info.name,     mono_class_get_name(info.klass),
                                 info.klass,     info.typeCode, mono_field_get_offset(info.field),
                                 info.metaFlags, info.klass,    info.typeCode};
}

// Keeps the layout that TakeSubList depends on: the owning command, then directly its whole
// sub-list. The sub-list is already flat, so its size counts deeper levels too. A class with an
// int and a nested class of two ints gives int, nested, int, int: length 4 is stored here, while
// the inner nested command stores 2.
template<class Kind>
void AppendSubList(SerializationCommandList& list, SerializationCommand command,
                   const SerializationCommandList& subList)
{
    command.subListLength = uint32_t(subList.commands.size());
    list.commands.push_back(command);
    for (const SerializationCommand& sub : subList.commands)
        list.commands.push_back(sub);
}

template<class Kind>
void EmitNestedClassCommands(const ScriptClassWalk& walk, const ScriptFieldInfo& info, SerializationCommandList& list)
{
    // A class that does not qualify leaves no command, so its field is simply absent from the
    // transferred data.
    if (!IsSerializableNestedClass(info.klass))
        return;
    // The nested commands go into a list of their own because the owning command, which must come
    // first, needs their final number.
    SerializationCommandList subList(list.depthLimitReported);
    const ScriptFieldDescriptor descriptor = MakeDescriptor(info);
    // The nested class becomes the owner for name look-ups, and its fields count as one level
    // deeper. The key and the rename table are shared with the enclosing walk.
    const ScriptClassWalk nested{info.klass, walk.classes, info.depth + 1, walk.key, descriptor.typeName, walk.renames};
    BuildSerializationCommands<Kind>(nested, subList, false);
    list.depthLimitReported = list.depthLimitReported || subList.depthLimitReported;
    // A class with nothing to run is left out of a references-only list. Callback commands would
    // keep it in, since they are added to the same sub-list. For the other kinds an empty class
    // still gets its command, with length 0.
    if (walk.key.referencesOnly && subList.commands.empty())
        return;
    SerializationCommand command{};
    command.function = &NestedClassCommand<Kind>;
    command.descriptor = descriptor;
    AppendSubList<Kind>(list, command, subList);
}

// Completes the array command that EmitArrayCommands has begun, with the driver function and
// descriptor already set, and appends it with the commands that transfer one element.
template<class Kind>
void EmitArrayOfClassCommands(const ScriptClassWalk& walk, MonoClass* elementClass, int elementDepth,
                              SerializationCommand& arrayCommand, SerializationCommandList& list)
{
    if (!IsSerializableNestedClass(elementClass))
        return;
    // The depth flag passes through arrays too, so that a class composed of itself through
    // several arrays reports the limit once per compilation rather than once per branch.
    SerializationCommandList subList(list.depthLimitReported);
    const char* elementName = mono_class_get_name(elementClass);
    const ScriptClassWalk nested{elementClass, walk.classes, elementDepth, walk.key, elementName, walk.renames};
    BuildSerializationCommands<Kind>(nested, subList, false);
    list.depthLimitReported = list.depthLimitReported || subList.depthLimitReported;
    if (walk.key.referencesOnly && subList.commands.empty())
        return;
    arrayCommand.elementFunction = &ArrayOfClassElementCommand<Kind>;
    arrayCommand.elementTypeName = elementName;
    // For a struct this is the size of its data, for a class the size of a pointer, which is the
    // distance between two elements in the managed array.
    arrayCommand.elementSize = uint32_t(mono_class_array_element_size(elementClass));
    AppendSubList<Kind>(list, arrayCommand, subList);
}

// The element class of an array field, or of a list's element array (with the list's two
// fields, looked up by name).
MonoClass* FindElementClass(const ScriptFieldInfo& info, SerializationCommand& command)
{
    // An array returns before the list fields are touched, so they stay null and mark the command
    // as one for a plain array.
    if (info.typeCode == kScriptTypeArray)
        return mono_class_get_element_class(info.klass);
    MonoClassField* items = mono_class_get_field_from_name(info.klass, "_items");
    MonoClassField* size = mono_class_get_field_from_name(info.klass, "_size");
    if (items == nullptr || size == nullptr)
        return nullptr;
    // The items field of a list of int is an int array, so the element class is taken from that
    // array's class. If the field is not a one-dimensional array, the list is treated as unusable.
    MonoClass* itemsClass = mono_class_from_mono_type(mono_field_get_type(items));
    if (itemsClass == nullptr || TypeCodeOfClass(itemsClass) != kScriptTypeArray)
        return nullptr;
    // Set only after every check has passed, so a failed look-up leaves the command unchanged.
    command.listItemsField = items;
    command.listSizeField = size;
    return mono_class_get_element_class(itemsClass);
}

template<class Kind>
void EmitArrayCommands(const ScriptClassWalk& walk, const ScriptFieldInfo& info, SerializationCommandList& list)
{
    // Value initialisation matters: the members that this sort of command does not set stay null,
    // zero or false.
    SerializationCommand command{};
    MonoClass* elementClass = FindElementClass(info, command);
    if (elementClass == nullptr)
        return;
    const int32_t elementTypeCode = TypeCodeOfClass(elementClass);
    command.function = &ScriptArrayDriver<Kind>;
    command.descriptor = MakeDescriptor(info);
    // From here on the type name and value members describe the element, while field, fieldClass
    // and typeCode still describe the array or list itself.
    command.descriptor.typeName = mono_class_get_name(elementClass);
    command.descriptor.valueClass = elementClass;
    command.descriptor.valueTypeCode = elementTypeCode;

    bool unsupportedEnum = false;
    const ScriptValueKind kind = ClassifyScriptValue(elementTypeCode, elementClass, *walk.classes,
                                                     command.descriptor.metaFlags, unsupportedEnum);
    if (unsupportedEnum)
        ReportUnsupportedEnum(elementClass, info.field);
    if (kind == ScriptValueKind::kNone)
    {
        // An element without a value kind can only be transferred field by field, as a class or
        // struct. Others, such as the inner arrays of an array of arrays, end here without a
        // command.
        if (elementTypeCode == kScriptTypeClass || elementTypeCode == kScriptTypeValueType)
            EmitArrayOfClassCommands<Kind>(walk, elementClass, info.depth + 1, command, list);
        return;
    }
    if (walk.key.referencesOnly && !ScriptValueHoldsReferences(kind))
        return;
    // The elements are copied as the engine value: the managed element must be exactly that.
    command.elementSize = uint32_t(mono_class_array_element_size(elementClass));
    // On a size mismatch the whole field is left out, without a message. An array of classes does
    // not come this way, because its elements go through their own sub-lists.
    if (command.elementSize != ScriptValueElementSize(kind))
        return;
    command.elementTypeName = command.descriptor.typeName;
    command.elementFunction = GetScriptElementFunction<Kind>(kind);
    list.commands.push_back(command);
}

template<class Kind>
void EmitFieldCommands(const ScriptClassWalk& walk, ScriptFieldInfo& info, SerializationCommandList& list)
{
    // Tested before classification, so that a list is compiled through its element class and not
    // as a generic class.
    if (IsArrayOrList(info.klass))
    {
        EmitArrayCommands<Kind>(walk, info, list);
        return;
    }
    bool unsupportedEnum = false;
    const ScriptValueKind kind =
        ClassifyScriptValue(info.typeCode, info.klass, *walk.classes, info.metaFlags, unsupportedEnum);
    if (unsupportedEnum)
        ReportUnsupportedEnum(info.klass, info.field);
    if (kind == ScriptValueKind::kNone)
    {
        // A generic instance that is not a list has neither of these codes, so without a value
        // kind it gets no command.
        if (info.typeCode == kScriptTypeClass || info.typeCode == kScriptTypeValueType)
            EmitNestedClassCommands<Kind>(walk, info, list);
        return;
    }
    if (walk.key.referencesOnly && !ScriptValueHoldsReferences(kind))
        return;
    SerializationCommand command{};
    command.function = GetScriptFieldFunction<Kind>(kind);
    // Built after classification, so that the descriptor carries the meta flags as they stand
    // after that call.
    command.descriptor = MakeDescriptor(info);
    list.commands.push_back(command);
}

// The comparison is by identity: a class derived from one of these is still walked, and the stop
// class itself is not. The caller rules out a null class first, since it would match an entry that
// was not found.
bool IsWalkStop(MonoClass* klass, const ScriptDataClasses& classes)
{
    return klass == classes.monoBehaviour || klass == classes.scriptableObject || klass == classes.systemObject;
}
} // namespace

bool IsArrayOrList(MonoClass* klass)
{
    if (klass == nullptr)
        return false;
    if (TypeCodeOfClass(klass) == kScriptTypeArray)
        return true;
    // The name carries the generic arity, one type parameter. The image test keeps out a class of
    // the same name declared in a script assembly.
    return mono_class_get_image(klass) == mono_get_corlib() && strcmp(mono_class_get_name(klass), "List`1") == 0;
}

bool IsSerializableNestedClass(MonoClass* klass)
{
    if ((mono_class_get_flags(klass) & kTypeSerializable) == 0 || scripting_class_is_abstract(klass) ||
        scripting_class_is_interface(klass))
        return false;
    MonoImage* image = mono_class_get_image(klass);
    // The serializable attribute is not enough: core library classes may carry it, yet they are
    // never walked into.
    if (image == mono_get_corlib())
        return false;
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr && manager->GetAssemblyIndexFromImage(image) != -1;
}

void ReportSerializationDepthLimit(MonoClass* klass)
{
    const char* nameSpace = mono_class_get_namespace(klass);
    // A class in the global namespace is reported by its bare name, others as in
    // 'KavriTests.ScriptData::ChainB'.
    const KavriStr location = nameSpace != nullptr && nameSpace[0] != '\0'
                                  ? Format("%s::%s", nameSpace, mono_class_get_name(klass))
                                  : KavriStr(mono_class_get_name(klass));
    ErrorString(Format("Serialization depth limit exceeded at '%s'. There may be an object composition cycle in one or "
                       "more of your serialized classes.",
                       location.c_str()));
}

// Appends to the list the commands of one class: the before callback, the base classes, its own
// fields, the after callback. The order of the appended commands is the order of the data, so
// changing it changes the stored layout.
template<class Kind>
void BuildSerializationCommands(const ScriptClassWalk& walk, SerializationCommandList& list, bool isBaseClassStep)
{
    const ScriptDataClasses& classes = *walk.classes;
    if (!isBaseClassStep)
        EmitSerializationCallbackCommand<Kind>(classes.serializationCallbackReceiver, walk.klass,
                                               classes.onBeforeSerialize, list, false, true);

    MonoClass* parent = mono_class_get_parent(walk.klass);
    if (parent != nullptr && !IsWalkStop(parent, classes))
    {
        // Only the class changes in the copy. Depth, owner name and key stay, because inherited
        // fields belong to the same instance and level. The recursion runs before this class's own
        // fields, which puts the most basic class first.
        ScriptClassWalk baseWalk = walk;
        baseWalk.klass = parent;
        BuildSerializationCommands<Kind>(baseWalk, list, true);
    }

    // Asked of the class walked at this step, so a base class and its derived class each decide
    // for their own private fields.
    const bool serializePrivate = classes.serializePrivateVariables != nullptr &&
                                  scripting_class_has_attribute(walk.klass, classes.serializePrivateVariables);
    dynamic_array<MonoClassField*> fields(kMemTempAlloc);
    scripting_class_get_fields(walk.klass, fields);
    for (MonoClassField* field : fields)
    {
        MonoType* type = mono_field_get_type(field);
        ScriptFieldInfo info{field,
                             mono_class_from_mono_type(type),
                             mono_type_get_type(type),
                             mono_field_get_flags(field),
                             mono_field_get_name(field),
                             0,
                             walk.depth};
        if (!ShouldSerializeField(list, walk, info, serializePrivate))
            continue;
        CollectFormerNames(walk, field, info.name);
        EmitFieldCommands<Kind>(walk, info, list);
    }

    // Sits behind every field command and sub-list of the class, so that the callback sees all its
    // fields already transferred.
    if (!isBaseClassStep)
        EmitSerializationCallbackCommand<Kind>(classes.serializationCallbackReceiver, walk.klass,
                                               classes.onAfterDeserialize, list, true, false);
}

// Turns the run-time key into a template argument: the macro expands to one comparison per
// transfer kind, and the first match compiles and returns. A key that matches none, even if only
// referencesOnly differs, leaves the list as it was.
void CompileSerializationCommands(SerializationCommandKey key, MonoClass* klass, SerializationCommandList& list,
                                  AllowNameConversions* renames)
{
    const ScriptClassWalk walk{klass, &GetScriptDataClasses(), 0, key, mono_class_get_name(klass), renames};
#define KAVRI_COMPILE_FOR_KIND(Kind) \
    if (key == kCommandKey<Kind>) \
    { \
        BuildSerializationCommands<Kind>(walk, list, false); \
        return; \
    }
    KAVRI_FOR_EACH_SCRIPT_TRANSFER_KIND(KAVRI_COMPILE_FOR_KIND)
#undef KAVRI_COMPILE_FOR_KIND
}

// The template's body is visible in this source only, so other sources that call it need these
// instantiations to link.
#define KAVRI_INSTANTIATE_COMMAND_BUILDER(Kind) \
    template void BuildSerializationCommands<Kind>(const ScriptClassWalk&, SerializationCommandList&, bool);
KAVRI_FOR_EACH_SCRIPT_TRANSFER_KIND(KAVRI_INSTANTIATE_COMMAND_BUILDER)
