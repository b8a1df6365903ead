#pragma once
// The compiled form of a script class's serialized fields. For each script class and transfer
// kind the fields are compiled once into a flat list of commands (a native function and the
// parameters it needs); transferring an instance is running that list against it, with no
// look-up of class metadata on the way.
//
// A list is a flattened tree: a nested-class command, and an array command whose elements
// are serializable classes, are followed by the commands of their sub-list, whose length
// (deeper sub-lists included) the command stores.
#include <cstddef>
#include <cstdint>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Mono/MonoTypes.h"
#include "Runtime/Mono/ScriptingMethod.h"
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"

struct SerializationCommand;
struct SerializationCommandContext;
struct ScriptArrayView;

typedef void (*SerializationCommandFunction)(const SerializationCommand& command, SerializationCommandContext& context);

// The runtime's numbering of the element types (ECMA-335) that script data distinguishes.
enum ScriptTypeCode : int32_t
{
    kScriptTypeBool = 0x02,
    kScriptTypeChar = 0x03,
    kScriptTypeSInt8 = 0x04,
    kScriptTypeUInt8 = 0x05,
    kScriptTypeSInt16 = 0x06,
    kScriptTypeUInt16 = 0x07,
    kScriptTypeInt32 = 0x08,
    kScriptTypeUInt32 = 0x09,
    kScriptTypeSInt64 = 0x0A,
    kScriptTypeUInt64 = 0x0B,
    kScriptTypeFloat = 0x0C,
    kScriptTypeDouble = 0x0D,
    kScriptTypeString = 0x0E,
    kScriptTypeValueType = 0x11,
    kScriptTypeClass = 0x12,
    kScriptTypeGenericInstance = 0x15,
    kScriptTypeArray = 0x1D
};

// A managed object begins with two pointers (vtable and monitor); field offsets count them.
constexpr uint32_t kScriptObjectHeaderSize = 2 * sizeof(void*);

struct ScriptFieldDescriptor
{
    MonoClassField* field;
    const char* name;      // written, described and looked up under this name
    const char* typeName;  // the declared type's class name (nested-class nodes)
    MonoClass* fieldClass; // the declared type's class
    int32_t typeCode;      // the declared type's code
    uint32_t offset;       // from the start of a boxed instance (header included)
    uint32_t metaFlags;    // TransferMetaFlags
    MonoClass* valueClass; // the element's for arrays and lists, else fieldClass
    int32_t valueTypeCode; // the element's for arrays and lists, else typeCode
};

// One compiled step. Which members a command reads depends on its function: field commands
// the descriptor; array commands also the element members and, for lists, the two list
// fields; nested-class commands the descriptor and the sub-list length; callback commands the
// method and the two flags.
struct SerializationCommand
{
    SerializationCommandFunction function;
    ScriptFieldDescriptor descriptor;
    // Arrays and lists.
    const char* elementTypeName;
    SerializationCommandFunction elementFunction;
    MonoClassField* listItemsField; // the list's element array ("_items"); null for arrays
    MonoClassField* listSizeField;  // the list's element count ("_size")
    uint32_t elementSize;           // bytes per element in the managed array
    // Nested classes and arrays of them: the commands that follow this one.
    uint32_t subListLength;
    // Serialization callbacks.
    ScriptingMethodMono method;
    bool skipOnRead;
    bool readBackOnly;
};

struct SerializationCommandList
{
    explicit SerializationCommandList(bool depthReported = false)
        : commands(kMemDynamicArray), depthLimitReported(depthReported)
    {
    }

    dynamic_array<SerializationCommand> commands;
    bool depthLimitReported; // the depth message was logged while compiling this list
};

// The transfer kind a list is compiled for, and whether it keeps only the fields that may hold
// references to engine objects.
struct SerializationCommandKey
{
    uint8_t kind;
    uint8_t referencesOnly;

    friend bool operator==(SerializationCommandKey a, SerializationCommandKey b)
    {
        return a.kind == b.kind && a.referencesOnly == b.referencesOnly;
    }
};

enum SerializationCommandKind : uint8_t
{
    kCommandKindStreamedRead = 1,
    kCommandKindStreamedReadSwapped = 2,
    kCommandKindStreamedWrite = 3,
    kCommandKindStreamedWriteSwapped = 4,
    kCommandKindSafeBinaryRead = 5,
    kCommandKindProxyTransfer = 6,
    kCommandKindRemapPPtr = 7
};

struct SerializationCommandIterator
{
    const SerializationCommand* first;
    const SerializationCommand* current;
    const SerializationCommand* end;
    size_t left; // commands after the one running

    static SerializationCommandIterator Over(const SerializationCommand* begin, size_t count)
    {
        return SerializationCommandIterator{begin, begin, begin + count, count};
    }
};

struct SerializationCommandContext
{
    bool isObject; // base is a managed object, not the raw data of a struct stored inline
    void* base;    // null when there is no instance (type trees of array elements)
    MonoClass* klass;
    SerializationCommandIterator* iterator;
    void* transfer;             // the transfer object of the kind the list was compiled for
    ScriptArrayView* arrayView; // element functions of array commands only

    template<class TransferFunction> TransferFunction& GetTransfer() const
    {
        return *static_cast<TransferFunction*>(transfer);
    }
};

// The address of a field of the context's instance; null without an instance.
inline void* GetScriptFieldAddress(const ScriptFieldDescriptor& descriptor, const SerializationCommandContext& context)
{
    if (context.base == nullptr)
        return nullptr;
    return static_cast<char*>(context.base) + descriptor.offset - (context.isObject ? 0 : kScriptObjectHeaderSize);
}

// Runs the commands from the iterator's current one to its end against {isObject, base,
// klass} of the given context.
void ExecuteSerializationCommands(SerializationCommandIterator& iterator, void* transfer,
                                  const SerializationCommandContext& instance);
// Runs a whole list against a managed object (or the raw data of a struct when isObject is
// false).
void RunSerializationCommands(const SerializationCommand* commands, size_t count, void* transfer, bool isObject,
                              void* base, MonoClass* klass);
// Takes the sub-list that follows the running command: advances the running iterator past it
// and answers an iterator over exactly its commands.
SerializationCommandIterator TakeSubList(const SerializationCommand& command, SerializationCommandContext& context);

// The command function that does nothing (fields that hold no references, under remapping).
void EmptySerializationCommand(const SerializationCommand& command, SerializationCommandContext& context);
