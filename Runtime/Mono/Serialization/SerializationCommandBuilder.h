#pragma once
// Compiles a script class into a command list for one transfer kind: which managed fields are
// serialized (public ones, non-public ones marked SerializeField or in a class marked
// SerializePrivateVariables; never static, readonly, constant, not-serialized or delegate
// fields), in which order (the most basic serializable base class first, each class's fields in
// metadata order), and which command transfers each. Nested serializable classes and arrays
// walk one level deeper; past depth 7 class and array fields are left out with one error per
// compilation.
#include "Runtime/Mono/Serialization/SerializationCommand.h"

struct ScriptDataClasses;
class AllowNameConversions;

struct ScriptClassWalk
{
    MonoClass* klass; // the class whose own fields are walked
    const ScriptDataClasses* classes;
    int depth; // 0 for the script class, +1 per nested level
    SerializationCommandKey key;
    // The type name under which the reader looks the walked fields up (the class the walk
    // started from, not a base class), and the table that collects their former names (only
    // compiled for the type-tree reader; null when not collected).
    const char* ownerTypeName;
    AllowNameConversions* renames;
};

// Compiles the list of the key's transfer kind for a script class (depth 0), collecting the
// former field names into renames when given.
void CompileSerializationCommands(SerializationCommandKey key, MonoClass* klass, SerializationCommandList& list,
                                  AllowNameConversions* renames);

template<class Kind>
void BuildSerializationCommands(const ScriptClassWalk& walk, SerializationCommandList& list, bool isBaseClassStep);

// A one-dimensional array, or the core library's generic list.
bool IsArrayOrList(MonoClass* klass);
// Serializable, neither abstract nor an interface, and declared in one of the loaded script
// assemblies (or the engine's), not in the core library.
bool IsSerializableNestedClass(MonoClass* klass);
void ReportSerializationDepthLimit(MonoClass* klass);
