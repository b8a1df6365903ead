/*
 * Forwards engine requests about managed values to the bound runtime functions, adding the current
 * domain or a fixed flag where one is needed. Strings, arrays and System.Type objects are partly
 * read in place instead: the code adds byte offsets from GetScriptingLayout to the object's
 * address, so those offsets must match the loaded runtime. Text going to managed code passes
 * through EmptyWhenNull, and text coming back tries a plain ASCII copy before asking the runtime
 * to convert it. Attribute queries share one helper that also releases the runtime's answer.
 */
#include "Runtime/Mono/ScriptingWrappers.h"
#include <cstring>
#include "Runtime/Foundation/Utility/PathNameUtility.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/ScriptingLayout.h"

using namespace MonoApi;

namespace
{
// Strings up to this length that are pure ASCII are converted without the runtime.
const int32_t kDirectCopyLimit = 256;
// The low four bits of a field's flags hold its access value; 6 is "public".
const uint32_t kFieldAccessMask = 0xF;
const uint32_t kFieldPublic = 0x6;

// Takes ownership of attributes: the lookup result is kept in a local, then the info is freed, so
// callers must not use the pointer again. Null means there is nothing to search and nothing to
// free.
bool HasAttribute(MonoCustomAttrInfo* attributes, MonoClass* attributeClass)
{
    if (attributes == nullptr)
        return false;
    const bool found = mono_custom_attrs_has_attr(attributes, attributeClass) != 0;
    mono_custom_attrs_free(attributes);
    return found;
}

MonoString* EmptyWhenNull(MonoString* text) { return text != nullptr ? text : mono_string_new_wrapper(""); }

// The runtime needs the class of the array itself, not of its elements, so that is fetched first.
// lengths must hold rank entries; the null lower bounds make every dimension start at index 0.
MonoArray* NewArrayOfRank(MonoClass* elementClass, uint32_t rank, uintptr_t* lengths)
{
    MonoClass* arrayClass = mono_array_class_get(elementClass, rank);
    return mono_array_new_full(mono_domain_get(), arrayClass, lengths, nullptr);
}
} // namespace

// Only allocates the object; no managed constructor runs here.
MonoObject* scripting_object_new(MonoClass* klass) { return mono_object_new(mono_domain_get(), klass); }
MonoClass* scripting_object_get_class(MonoObject* object) { return mono_object_get_class(object); }
const char* scripting_class_get_name(MonoClass* klass) { return mono_class_get_name(klass); }
const char* scripting_class_get_namespace(MonoClass* klass) { return mono_class_get_namespace(klass); }
const char* scripting_class_get_image_name(MonoClass* klass)
{
    return mono_image_get_name(mono_class_get_image(klass));
}
MonoImage* scripting_class_get_image(MonoClass* klass) { return mono_class_get_image(klass); }
MonoClass* scripting_class_get_parent(MonoClass* klass) { return mono_class_get_parent(klass); }
MonoType* scripting_class_get_type(MonoClass* klass) { return mono_class_get_type(klass); }
uint32_t scripting_class_get_flags(MonoClass* klass) { return mono_class_get_flags(klass); }
int32_t scripting_class_instance_size(MonoClass* klass) { return mono_class_instance_size(klass); }
bool scripting_class_is_valuetype(MonoClass* klass) { return mono_class_is_valuetype(klass) != 0; }
bool scripting_class_is_abstract(MonoClass* klass) { return mono_kavri_class_is_abstract(klass) != 0; }
bool scripting_class_is_interface(MonoClass* klass) { return mono_kavri_class_is_interface(klass) != 0; }
bool scripting_class_is_generic(MonoClass* klass) { return mono_class_is_generic(klass) != 0; }
bool scripting_class_is_enum(MonoClass* klass) { return mono_class_is_enum(klass) != 0; }
MonoType* scripting_class_enum_basetype(MonoClass* klass) { return mono_class_enum_basetype(klass); }
bool scripting_class_is_subclass_of(MonoClass* klass, MonoClass* parent)
{
    return mono_class_is_subclass_of(klass, parent, 1) != 0;
}

bool scripting_class_has_attribute(MonoClass* klass, MonoClass* attributeClass)
{
    return HasAttribute(mono_custom_attrs_from_class(klass), attributeClass);
}

MonoClassField* scripting_class_get_field_from_name(MonoClass* klass, const char* name)
{
    return mono_class_get_field_from_name(klass, name);
}

void scripting_class_set_class_id(MonoClass* klass, int classID, bool isSealed)
{
    // Bit 0 is set for every stored class, so even class ID 0 gives a word other than 0 and
    // differs from a class with nothing stored. Class ID 5 gives 20 | 1 = 21, or 23 when sealed;
    // shifting the word right by 2 gives 5 back.
    const uintptr_t word = (static_cast<uintptr_t>(classID) << 2) | 1u | (isSealed ? 2u : 0u);
    mono_class_set_userdata(klass, reinterpret_cast<void*>(word));
}

uintptr_t scripting_class_get_class_id_word(MonoClass* klass)
{
    return reinterpret_cast<uintptr_t>(mono_class_get_userdata(klass));
}

MonoObject* scripting_class_get_object(MonoClass* klass)
{
    if (klass == nullptr)
        return nullptr;
    MonoType* type = mono_class_get_type(klass);
    if (type == nullptr)
        return nullptr;
    return reinterpret_cast<MonoObject*>(mono_type_get_object(mono_domain_get(), type));
}

MonoClass* scripting_class_from_systemtype(MonoObject* systemType)
{
    if (systemType == nullptr)
        return nullptr;
    // The System.Type object holds its MonoType pointer in a field at a known offset. It is copied
    // out bytewise, then mapped to the class, which reverses scripting_class_get_object.
    MonoType* type;
    std::memcpy(&type, reinterpret_cast<char*>(systemType) + GetScriptingLayout().typeObjectType, sizeof(type));
    return mono_class_from_mono_type(type);
}

MonoImage* scripting_get_corlib() { return mono_get_corlib(); }

MonoClass* scripting_type_get_class(MonoType* type) { return mono_type_get_class(type); }
int scripting_type_get_type(MonoType* type) { return mono_type_get_type(type); }
MonoClass* scripting_class_from_type(MonoType* type) { return mono_class_from_mono_type(type); }
// The class of the field's declared type, not the class that declares the field;
// scripting_field_get_parent gives the latter.
MonoClass* scripting_field_get_class(MonoClassField* field)
{
    return mono_class_from_mono_type(mono_field_get_type(field));
}
const char* scripting_field_get_name(MonoClassField* field) { return mono_field_get_name(field); }
MonoType* scripting_field_get_type(MonoClassField* field) { return mono_field_get_type(field); }
uint32_t scripting_field_get_flags(MonoClassField* field) { return mono_field_get_flags(field); }
MonoClass* scripting_field_get_parent(MonoClassField* field) { return mono_field_get_parent(field); }
uint32_t scripting_field_get_offset(MonoClassField* field) { return mono_field_get_offset(field); }
uint32_t scripting_field_get_offset_direct(MonoClassField* field) { return mono_field_get_offset(field); }

bool scripting_field_has_attribute(MonoClassField* field, MonoClass* attributeClass)
{
    // The runtime looks up a field's attributes through its declaring class, so both are passed.
    return HasAttribute(mono_custom_attrs_from_field(mono_field_get_parent(field), field), attributeClass);
}

// The access bits form one number, not separate flags, so the whole masked value is compared.
// Flags 0x16 mask to 6 and are public; flags 0x11 mask to 1 and are not.
bool scripting_flags_is_public(uint32_t flags) { return (flags & kFieldAccessMask) == kFieldPublic; }

MonoString* scripting_string_new(const char* text) { return EmptyWhenNull(mono_string_new_wrapper(text)); }

// Takes the length in bytes, so text need not end with a zero, unlike in scripting_string_new.
MonoString* scripting_string_new_len(const char* text, unsigned int length)
{
    return EmptyWhenNull(mono_string_new_len(mono_domain_get(), text, length));
}

MonoString* scripting_string_new_utf16(const uint16_t* text) { return EmptyWhenNull(mono_string_from_utf16(text)); }
MonoString* scripting_string_new_str(const KavriStr& text)
{
    return EmptyWhenNull(mono_string_new_wrapper(text.c_str()));
}

// Reads the length field directly and does not check for null; callers such as
// scripting_cpp_string_for do that first.
int32_t scripting_string_length(MonoString* text)
{
    int32_t length;
    std::memcpy(&length, reinterpret_cast<char*>(text) + GetScriptingLayout().stringLength, sizeof(length));
    return length;
}

// The result points into the managed object, so it holds only while that object is alive and has
// not been moved.
const uint16_t* scripting_string_chars(MonoString* text)
{
    return reinterpret_cast<const uint16_t*>(reinterpret_cast<char*>(text) + GetScriptingLayout().stringChars);
}

KavriStr scripting_cpp_string_for(MonoString* text)
{
    if (text == nullptr)
        return KavriStr();
    const int32_t length = scripting_string_length(text);
    // A string of exactly 256 units still fits, because the buffer gets no terminator and the
    // length is passed on separately. One unit above 127 abandons the partial copy, and the
    // runtime then converts the whole string from the start.
    if (length <= kDirectCopyLimit)
    {
        char buffer[kDirectCopyLimit];
        if (CopyAsciiUtf16(buffer, scripting_string_chars(text), static_cast<size_t>(length)))
            return KavriStr(buffer, static_cast<size_t>(length));
    }
    char* converted = mono_string_to_utf8(text);
    KavriStr result(converted != nullptr ? converted : "");
    // The converted text belongs to the caller and comes from the runtime's allocator, so it goes
    // back through g_free after result is built. g_free accepts null, which covers a failed
    // conversion.
    g_free(converted);
    return result;
}

bool IsAsciiUtf16(const uint16_t* text, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        if (text[i] > 127)
            return false;
    }
    return true;
}

// destination needs room for count bytes and gets no terminating zero; a caller that wants a C
// string adds it, as ScriptingStringToProperty does.
bool CopyAsciiUtf16(char* destination, const uint16_t* text, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        if (text[i] > 127)
            return false;
        destination[i] = static_cast<char>(text[i]);
    }
    return true;
}

void ConvertBackslashesToSlashes(KavriStr& text) { ConvertBackslashesToSlashes(text.data()); }

// Reads the same field that scripting_array_set_length writes, so a shortened array reports its
// shortened length here.
uintptr_t mono_array_length_safe_wrapper(MonoArray* array)
{
    if (array == nullptr)
        return 0;
    uintptr_t length;
    std::memcpy(&length, reinterpret_cast<char*>(array) + GetScriptingLayout().arrayLength, sizeof(length));
    return length;
}

// elementSize must be the array's real element stride, since it alone scales the index: index 3
// with size 4 lands 12 bytes after the first element.
void* scripting_array_element_ptr(MonoArray* array, size_t index, size_t elementSize)
{
    return reinterpret_cast<char*>(array) + GetScriptingLayout().arrayElements + index * elementSize;
}

MonoArray* scripting_array_new(MonoClass* elementClass, uintptr_t length)
{
    return mono_array_new(mono_domain_get(), elementClass, length);
}

MonoArray* scripting_array_new_resizable(MonoClass* elementClass, uintptr_t capacity)
{
    const int32_t elementSize = mono_class_array_element_size(elementClass);
    // Guards the division below against a zero size.
    if (elementSize <= 0)
        return nullptr;
    // Rounds up so the elements fill at least the minimum byte count. With 12-byte elements,
    // (16384 + 11) / 12 gives 1366, which is 16392 bytes; rounding down would give 1365 and only
    // 16380. A capacity of 100 is then raised to 1366, while 5000 stays.
    const uintptr_t minimumCount = (kScriptingResizableArrayMinimumBytes + elementSize - 1) / elementSize;
    return mono_array_new(mono_domain_get(), elementClass, capacity > minimumCount ? capacity : minimumCount);
}

void scripting_array_set_length(MonoArray* array, uintptr_t length)
{
    std::memcpy(reinterpret_cast<char*>(array) + GetScriptingLayout().arrayLength, &length, sizeof(length));
}

MonoArray* scripting_array_new_2d(MonoClass* elementClass, uintptr_t length0, uintptr_t length1)
{
    uintptr_t lengths[] = {length0, length1};
    return NewArrayOfRank(elementClass, 2, lengths);
}

MonoArray* scripting_array_new_3d(MonoClass* elementClass, uintptr_t length0, uintptr_t length1, uintptr_t length2)
{
    uintptr_t lengths[] = {length0, length1, length2};
    return NewArrayOfRank(elementClass, 3, lengths);
}

MonoClass* scripting_array_class_get(MonoClass* elementClass, uint32_t rank)
{
    return mono_array_class_get(elementClass, rank);
}
// Takes the array's class, while scripting_class_array_element_size below takes the class of the
// elements.
int32_t scripting_array_element_size(MonoClass* arrayClass) { return mono_array_element_size(arrayClass); }
int32_t scripting_class_array_element_size(MonoClass* elementClass)
{
    return mono_class_array_element_size(elementClass);
}

MonoDomain* scripting_domain_get() { return mono_domain_get(); }
MonoThread* scripting_thread_current() { return mono_thread_current(); }
MonoThread* scripting_thread_attach(MonoDomain* domain) { return mono_thread_attach(domain); }
void scripting_thread_detach(MonoThread* thread) { mono_thread_detach(thread); }

// The 1 asks for pinning: the object keeps its address and stays alive until
// scripting_gchandle_free, so each handle needs that call.
uint32_t scripting_gchandle_new(MonoObject* object) { return mono_gchandle_new(object, 1); }
// Here the 1 means that resurrection is tracked. The handle does not keep its object alive, so
// scripting_gchandle_get_target can give null later.
uint32_t scripting_gchandle_weak_new(MonoObject* object) { return mono_gchandle_new_weakref(object, 1); }
void scripting_gchandle_free(uint32_t handle) { mono_gchandle_free(handle); }
MonoObject* scripting_gchandle_get_target(uint32_t handle) { return mono_gchandle_get_target(handle); }

// The returned state is passed to the from_statics and from_root calls, which do the walking, and
// finally to scripting_liveness_calculation_end; it must not be used after that.
MonoLivenessState* scripting_liveness_calculation_begin(MonoClass* filter, uint32_t maximumCount,
                                                        MonoLivenessReport report, void* userData)
{
    return mono_kavri_liveness_calculation_begin(filter, maximumCount, report, userData);
}

void scripting_liveness_calculation_from_statics(MonoLivenessState* state)
{
    mono_kavri_liveness_calculation_from_statics(state);
}
void scripting_liveness_calculation_from_root(MonoObject* root, MonoLivenessState* state)
{
    mono_kavri_liveness_calculation_from_root(root, state);
}
void scripting_liveness_calculation_end(MonoLivenessState* state) { mono_kavri_liveness_calculation_end(state); }
