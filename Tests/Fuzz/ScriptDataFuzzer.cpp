// One input is the stored fields of a script, read into a new instance of one of the script
// classes with the managed runtime up, the way a script component reads its data: the first
// byte chooses the class (low five bits) and the reading (bit 5: through a stored type tree,
// else streamed; bit 6: the other byte order). Through a type tree, a 32-bit length and the
// tree (flat form, this machine's order) come next. The rest is the data. Whatever was read is
// then written again, so a value the reader let in that the writer cannot take shows too.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/Serialization/ScriptRuntimeCalls.h"
#include "Runtime/Mono/Serialization/SerializationCommandCache.h"
#include "Runtime/Mono/Serialization/TransferScriptInstance.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/SafeBinaryRead.h"
#include "Runtime/SerializationTransfer/Transfer/MemoryCacher.h"
#include "Runtime/SerializationTransfer/Transfer/StreamedBinaryRead.h"
#include "Runtime/SerializationTransfer/Transfer/StreamedBinaryWrite.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTree.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTreeIO.h"
#include "Tests/Fuzz/FuzzEngine.h"
#include "Tests/Fuzz/FuzzTargets.h"

namespace
{
// The script classes of KavriFuzzScripts.dll whose fields cover every kind a script stores:
// primitives, strings, math values, arrays and lists, nested classes and structs, references
// to engine objects, wrapped native values, serialization callbacks (one of them throws) and
// former field names.
const char* const kScriptClasses[] = {"BoolThenInt",     "StringFields",
                                      "Primitives",      "MathFields",
                                      "ArrayFields",     "EmptyArrays",
                                      "CountTargets",    "Selection",
                                      "PrivateScript",   "BaseScript",
                                      "NestedScript",    "DeepScript",
                                      "CallbackScript",  "ThrowingCallbackScript",
                                      "ReferenceScript", "MixedFields",
                                      "LayoutOld",       "LayoutNew",
                                      "WrappedFields",   "OlderGradientLayout"};
constexpr size_t kScriptClassCount = sizeof(kScriptClasses) / sizeof(kScriptClasses[0]);

struct ScriptClass
{
    MonoClass* klass = nullptr;
    SerializationCommandCacheSlot slot; // the class's compiled lists, kept across inputs
};
ScriptClass s_Classes[kScriptClassCount];

// The script's fields as the children of one root entry, as a script component stores them.
struct ScriptFields
{
    MonoObject* instance;
    ScriptClass* script;

    static const char* GetTypeString() { return "MonoBehaviour"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferScriptInstance(transfer, instance, script->klass, &script->slot);
    }
};

template<bool kSwap> void ReadStreamed(ScriptFields& fields, const dynamic_array<uint8_t>& bytes)
{
    ArrayCacheReader cacher(bytes);
    StreamedBinaryRead<kSwap> transfer;
    CachedReader& reader = transfer.Init(kNoTransferInstructionFlags, kMemTempAlloc);
    reader.BeginReading(&cacher, 0, bytes.size());
    transfer.Transfer(fields, "Base");
    reader.EndReading();
}

void ReadThroughTree(ScriptFields& fields, const TypeTree& tree, const dynamic_array<uint8_t>& bytes, bool swap)
{
    ArrayCacheReader cacher(bytes);
    SafeBinaryRead transfer;
    const TransferInstructionFlags flags = swap ? kConvertEndianess : kNoTransferInstructionFlags;
    CachedReader& reader = transfer.Init(tree.Root(), 0, bytes.size(), flags, kMemTempAlloc);
    reader.BeginReading(&cacher, 0, bytes.size());
    transfer.TransferWithTypeString(fields, "Base", MonoApi::mono_class_get_name(fields.script->klass));
    reader.EndReading();
}

void WriteAgain(ScriptFields& fields)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ArrayCacheWriter cacher(bytes);
    StreamedBinaryWrite<false> transfer;
    transfer.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget()).BeginWriting(&cacher);
    transfer.Transfer(fields, "Base");
    transfer.GetCachedWriter().FinishWriting();
}
} // namespace

static int InitializeTarget(int*, char***)
{
    KavriFuzz::FuzzScriptingManager();
    for (size_t index = 0; index < kScriptClassCount; ++index)
    {
        s_Classes[index].klass = KavriFuzz::FuzzScriptClass(kScriptClasses[index]);
        if (s_Classes[index].klass == nullptr)
        {
            std::fprintf(stderr, "The fuzz scripts have no class %s\n", kScriptClasses[index]);
            std::abort();
        }
    }
    return 0;
}

static int TestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    ScriptClass& script = s_Classes[(data[0] & 0x1f) % kScriptClassCount];
    const bool throughTree = (data[0] & 0x20) != 0;
    const bool swap = (data[0] & 0x40) != 0;
    ++data;
    --size;

    TypeTree tree;
    if (throughTree)
    {
        uint32_t treeSize;
        if (size < 4)
            return 0;
        std::memcpy(&treeSize, data, 4);
        data += 4;
        size -= 4;
        if (treeSize > size)
            return 0;
        const uint8_t* position = data;
        if (!ReadTypeTree(tree, position, data + treeSize, 14, false))
            return 0;
        data += treeSize;
        size -= treeSize;
    }
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data, data + size);

    MonoObject* instance = MonoApi::mono_object_new(MonoApi::mono_domain_get(), script.klass);
    ScriptRuntimeCalls::RuntimeObjectInit(instance);
    ScriptFields fields{instance, &script};
    if (throughTree)
        ReadThroughTree(fields, tree, bytes, swap);
    else if (swap)
        ReadStreamed<true>(fields, bytes);
    else
        ReadStreamed<false>(fields, bytes);
    WriteAgain(fields);
    return 0;
}

KAVRI_FUZZ_TARGET(ScriptDataFuzzer, InitializeTarget, TestOneInput);
