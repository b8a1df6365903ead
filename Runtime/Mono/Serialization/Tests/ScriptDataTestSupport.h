/*
 * Every transfer helper wraps the instance in a `ScriptRoot` and hands it to a different transfer
 * object, so writing, reading and describing all run through the one `Transfer` template. `Write`
 * yields bytes that `Read` consumes directly, while `ReadThrough` also needs a `TypeTree`, such as
 * the one `Describe` builds, to say how those bytes are laid out. Both readers return a
 * `ReadResult`, so a test can check where reading stopped as well as the field values. The field
 * accessors look names up on the object's runtime class and go through `ScriptRuntimeCalls`.
 */
#pragma once
// Script data tests: a script instance under a root entry "Base" (typed with the script class's
// name, as a script component's data is), written, read and described through the entry
// points, and managed field access by name.
#include <cstring>
#include <string>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Serialization/ScriptRuntimeCalls.h"
#include "Runtime/Mono/Serialization/SerializationCommandCache.h"
#include "Runtime/Mono/Serialization/TransferScriptInstance.h"
#include "Runtime/Mono/Tests/MonoTestEnvironment.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/SafeBinaryRead.h"
#include "Runtime/SerializationTransfer/Transfer/MemoryCacher.h"
#include "Runtime/SerializationTransfer/Transfer/RemapPPtrTransfer.h"
#include "Runtime/SerializationTransfer/Transfer/StreamedBinaryRead.h"
#include "Runtime/SerializationTransfer/Transfer/StreamedBinaryWrite.h"
#include "Runtime/SerializationTransfer/TypeTree/ProxyTransfer.h"

namespace ScriptDataTest
{
// The script's fields as the children of one root entry.
struct ScriptRoot
{
    MonoObject* instance;
    MonoClass* klass;
    // May be null, which is the default in all the helpers; a test passes its own slot to use the
    // same one across several transfers.
    SerializationCommandCacheSlot* slot;

    // Static, so it cannot depend on `klass`; callers that need the real class name as the root's
    // type use `TransferWithTypeString` instead.
    static const char* GetTypeString() { return "MonoBehaviour"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferScriptInstance(transfer, instance, klass, slot);
    }
};

// The script data test classes (namespace KavriTests.ScriptData of the test scripts).
inline MonoClass* TestClass(const char* name)
{
    return GetTestMonoManager().GetMonoClassWithAssemblyName(name, "KavriTests.ScriptData", "KavriTestScripts.dll");
}

// A new instance of a test script, constructed (its field initialisers run).
inline MonoObject* NewScript(const char* className)
{
    MonoClass* klass = TestClass(className);
    MonoObject* object = MonoApi::mono_object_new(MonoApi::mono_domain_get(), klass);
    // `mono_object_new` only allocates zeroed memory, so without this call the fields would lack
    // the initial values the tests expect.
    ScriptRuntimeCalls::RuntimeObjectInit(object);
    return object;
}

inline MonoClassField* FieldOf(MonoObject* object, const char* name)
{
    return MonoApi::mono_class_get_field_from_name(MonoApi::mono_object_get_class(object), name);
}

// `T` must have the field's exact width, because the runtime copies the whole field into `value`;
// a managed bool is read as `uint8_t`, for example.
template<class T> T GetField(MonoObject* object, const char* name)
{
    T value{};
    ScriptRuntimeCalls::FieldGetValue(object, FieldOf(object, name), &value);
    return value;
}

template<class T> void SetField(MonoObject* object, const char* name, T value)
{
    ScriptRuntimeCalls::FieldSetValue(object, FieldOf(object, name), &value);
}

inline void SetObjectField(MonoObject* object, const char* name, void* value)
{
    // A reference field takes the object pointer itself, not the address of a variable holding it
    // as in `SetField`; null clears the field.
    ScriptRuntimeCalls::FieldSetValue(object, FieldOf(object, name), value);
}

inline std::string GetStringField(MonoObject* object, const char* name)
{
    MonoString* text = GetField<MonoString*>(object, name);
    // The marker keeps a null reference distinguishable from an empty string, which comes back as
    // "".
    return text != nullptr ? std::string(scripting_cpp_string_for(text).c_str()) : std::string("<null>");
}

inline ScriptRoot RootOf(MonoObject* instance, SerializationCommandCacheSlot* slot = nullptr)
{
    return ScriptRoot{instance, MonoApi::mono_object_get_class(instance), slot};
}

template<bool kSwap = false>
dynamic_array<uint8_t> Write(MonoObject* instance, SerializationCommandCacheSlot* slot = nullptr)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ArrayCacheWriter cacher(bytes);
    StreamedBinaryWrite<kSwap> transfer;
    transfer.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget()).BeginWriting(&cacher);
    ScriptRoot root = RootOf(instance, slot);
    transfer.Transfer(root, "Base");
    // Must come before the return, so that whatever the cached writer still holds reaches `bytes`
    // through `cacher`.
    transfer.GetCachedWriter().FinishWriting();
    return bytes;
}

struct ReadResult
{
    // Equal to the size of the input when the read consumed exactly what was written.
    size_t endPosition;
    bool outOfBounds;
};

template<bool kSwap>
ReadResult Read(const dynamic_array<uint8_t>& bytes, MonoObject* instance,
                SerializationCommandCacheSlot* slot = nullptr)
{
    ArrayCacheReader cacher(bytes);
    StreamedBinaryRead<kSwap> transfer;
    CachedReader& reader = transfer.Init(kNoTransferInstructionFlags, kMemTempAlloc);
    reader.BeginReading(&cacher, 0, bytes.size());
    ScriptRoot root = RootOf(instance, slot);
    transfer.Transfer(root, "Base");
    // Taken before `EndReading` closes the session; the end position comes from that call.
    const bool outOfBounds = reader.IsOutOfBounds();
    return ReadResult{reader.EndReading(), outOfBounds};
}

inline TypeTree Describe(MonoObject* instance, SerializationCommandCacheSlot* slot = nullptr)
{
    TypeTree tree;
    ProxyTransfer transfer(tree, kNoTransferInstructionFlags, nullptr, 0);
    ScriptRoot root = RootOf(instance, slot);
    // The root's type is the script class's name here, and `ReadThrough` passes the same form, so
    // the stored and requested root types agree for the same class.
    transfer.TransferWithTypeString(root, "Base", MonoApi::mono_class_get_name(root.klass));
    return tree;
}

inline ReadResult ReadThrough(const TypeTree& stored, const dynamic_array<uint8_t>& bytes, MonoObject* instance,
                              SerializationCommandCacheSlot* slot = nullptr)
{
    ArrayCacheReader cacher(bytes);
    SafeBinaryRead transfer;
    // The reader works from the root of `stored`, so the tree has to stay alive for the whole
    // read.
    CachedReader& reader = transfer.Init(stored.Root(), 0, bytes.size(), kNoTransferInstructionFlags, kMemTempAlloc);
    reader.BeginReading(&cacher, 0, bytes.size());
    ScriptRoot root = RootOf(instance, slot);
    transfer.TransferWithTypeString(root, "Base", MonoApi::mono_class_get_name(root.klass));
    const bool outOfBounds = reader.IsOutOfBounds();
    return ReadResult{reader.EndReading(), outOfBounds};
}

// Byte-for-byte expectations: a little-endian 32-bit word.
inline void AppendWord(std::vector<uint8_t>& bytes, uint32_t word)
{
    // Shifting makes the order independent of the host: 0x01020304 is appended as 4, 3, 2, 1.
    for (int i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(word >> (8 * i)));
}

inline std::vector<uint8_t> ToVector(const dynamic_array<uint8_t>& bytes)
{
    // Copied to a standard vector so that gtest can compare it with an expected one and print both
    // on a mismatch.
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}
} // namespace ScriptDataTest
