#pragma once
// The thin layer over the runtime table that the rest of the engine uses for everyday work on
// managed values: one runtime call each, the current domain supplied where the runtime wants
// one, bools for the runtime's int answers, fixed answers for null. Valid only while the
// runtime is started, on a thread attached to it.
#include <cstddef>
#include <cstdint>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Mono/MonoTypes.h"

// Objects and classes.
MonoObject* scripting_object_new(MonoClass* klass);
MonoClass* scripting_object_get_class(MonoObject* object);
const char* scripting_class_get_name(MonoClass* klass);
const char* scripting_class_get_namespace(MonoClass* klass);
const char* scripting_class_get_image_name(MonoClass* klass);
MonoImage* scripting_class_get_image(MonoClass* klass);
MonoClass* scripting_class_get_parent(MonoClass* klass);
MonoType* scripting_class_get_type(MonoClass* klass);
uint32_t scripting_class_get_flags(MonoClass* klass);
int32_t scripting_class_instance_size(MonoClass* klass);
bool scripting_class_is_valuetype(MonoClass* klass);
bool scripting_class_is_abstract(MonoClass* klass);
bool scripting_class_is_interface(MonoClass* klass);
bool scripting_class_is_generic(MonoClass* klass);
bool scripting_class_is_enum(MonoClass* klass);
MonoType* scripting_class_enum_basetype(MonoClass* klass);
// Interfaces count.
bool scripting_class_is_subclass_of(MonoClass* klass, MonoClass* parent);
// False when the class carries no custom attributes.
bool scripting_class_has_attribute(MonoClass* klass, MonoClass* attributeClass);
MonoClassField* scripting_class_get_field_from_name(MonoClass* klass, const char* name);
// Stores (classID << 2) | 1, plus 2 when the native class is sealed, as the class's engine word.
void scripting_class_set_class_id(MonoClass* klass, int classID, bool isSealed);
// The engine word of the class (0 when none was stored).
uintptr_t scripting_class_get_class_id_word(MonoClass* klass);
// The System.Type object of the class; null for a null class or one without a type.
MonoObject* scripting_class_get_object(MonoClass* klass);
// The class a System.Type object stands for; null for null.
MonoClass* scripting_class_from_systemtype(MonoObject* systemType);
MonoImage* scripting_get_corlib();

// Types and fields.
MonoClass* scripting_type_get_class(MonoType* type);
int scripting_type_get_type(MonoType* type);
MonoClass* scripting_class_from_type(MonoType* type);
MonoClass* scripting_field_get_class(MonoClassField* field);
const char* scripting_field_get_name(MonoClassField* field);
MonoType* scripting_field_get_type(MonoClassField* field);
uint32_t scripting_field_get_flags(MonoClassField* field);
MonoClass* scripting_field_get_parent(MonoClassField* field);
// Byte offset of the field inside its object (header included).
uint32_t scripting_field_get_offset(MonoClassField* field);
// The same offset; the runtime's field records are read through its accessor on this build.
uint32_t scripting_field_get_offset_direct(MonoClassField* field);
bool scripting_field_has_attribute(MonoClassField* field, MonoClass* attributeClass);
// The access bits (low four) are "public" (6).
bool scripting_flags_is_public(uint32_t flags);

// Strings. The constructors never return null: text the runtime refuses gives "".
MonoString* scripting_string_new(const char* text);
MonoString* scripting_string_new_len(const char* text, unsigned int length);
MonoString* scripting_string_new_utf16(const uint16_t* text);
MonoString* scripting_string_new_str(const KavriStr& text);
// The UTF-8 text of a managed string; "" for null. Short ASCII strings are copied directly.
KavriStr scripting_cpp_string_for(MonoString* text);
bool IsAsciiUtf16(const uint16_t* text, size_t count);
// Copies code units as bytes while they are ASCII; false (with a partial copy) at the first
// that is not.
bool CopyAsciiUtf16(char* destination, const uint16_t* text, size_t count);
void ConvertBackslashesToSlashes(KavriStr& text);
// The managed string's length in UTF-16 code units and its code units (read in place).
int32_t scripting_string_length(MonoString* text);
const uint16_t* scripting_string_chars(MonoString* text);

// Arrays.
// 0 for null.
uintptr_t mono_array_length_safe_wrapper(MonoArray* array);
// The address of element `index` (no bounds check).
void* scripting_array_element_ptr(MonoArray* array, size_t index, size_t elementSize);
MonoArray* scripting_array_new(MonoClass* elementClass, uintptr_t length);
MonoArray* scripting_array_new_2d(MonoClass* elementClass, uintptr_t length0, uintptr_t length1);
MonoArray* scripting_array_new_3d(MonoClass* elementClass, uintptr_t length0, uintptr_t length1, uintptr_t length2);
MonoClass* scripting_array_class_get(MonoClass* elementClass, uint32_t rank);
int32_t scripting_array_element_size(MonoClass* arrayClass);
int32_t scripting_class_array_element_size(MonoClass* elementClass);
// Arrays whose visible length changes in place, for callbacks on foreign threads that must not
// allocate (the audio kit's script readers and filters get one such array per call, shortened to
// the call's count). The array holds at least `capacity` elements and at least
// kScriptingResizableArrayMinimumBytes of them, so that the collector puts it in its large-object
// space, which records each object's size apart from its length field. A smaller array lives in
// the nursery, whose free space after a collection is computed from each survivor's length: a
// shortened one would hand its tail to new objects. Null when the runtime refuses the allocation.
const size_t kScriptingResizableArrayMinimumBytes = 16384;
MonoArray* scripting_array_new_resizable(MonoClass* elementClass, uintptr_t capacity);
// Writes the array's length field: managed code sees `length` elements (Length, bounds checks,
// foreach); the elements past it keep their memory and their values. Only for arrays from
// scripting_array_new_resizable, and never above the element count they were made with (the
// caller keeps it); the array should be pinned so that it stays where the caller wrote.
void scripting_array_set_length(MonoArray* array, uintptr_t length);

// Domain and threads.
MonoDomain* scripting_domain_get();
MonoThread* scripting_thread_current();
MonoThread* scripting_thread_attach(MonoDomain* domain);
void scripting_thread_detach(MonoThread* thread);

// GC handles: pinned strong handles and weak handles that track resurrection.
uint32_t scripting_gchandle_new(MonoObject* object);
uint32_t scripting_gchandle_weak_new(MonoObject* object);
void scripting_gchandle_free(uint32_t handle);
MonoObject* scripting_gchandle_get_target(uint32_t handle);

// Object liveness: reached objects of the filter class are reported through the callback.
MonoLivenessState* scripting_liveness_calculation_begin(MonoClass* filter, uint32_t maximumCount,
                                                        MonoLivenessReport report, void* userData);
void scripting_liveness_calculation_from_statics(MonoLivenessState* state);
void scripting_liveness_calculation_from_root(MonoObject* root, MonoLivenessState* state);
void scripting_liveness_calculation_end(MonoLivenessState* state);
