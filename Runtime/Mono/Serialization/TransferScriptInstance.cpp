/*
 * Runs a script class's serialization commands over one managed instance. The entry point asks the
 * cache slot for a compiled list and, when it gets none, compiles one on the stack that is dropped
 * on return. Both paths end in RunOnInstance, which for the safe reader keeps the class's renames
 * in force just for the run.
 */
#include "Runtime/Mono/Serialization/TransferScriptInstance.h"
#include "Runtime/Mono/Serialization/ScriptTransferKinds.h"
#include "Runtime/Mono/Serialization/SerializationCommandBuilder.h"
#include "Runtime/Mono/Serialization/SerializationCommandCache.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/AllowNameConversions.h"

namespace
{
// The type-tree reader also accepts the fields' former names while the script's fields run.
class ScopedScriptRenames
{
public:
    ScopedScriptRenames(SafeBinaryRead& reader, const AllowNameConversions* renames)
        : m_Reader(reader), m_Previous(reader.GetReaderNameConversions())
    {
        // Null leaves the reader's present table in force; the destructor then puts back the same
        // one.
        if (renames != nullptr)
            m_Reader.SetAllowNameConversions(const_cast<AllowNameConversions*>(renames));
    }
    ~ScopedScriptRenames() { m_Reader.SetAllowNameConversions(m_Previous); }
    ScopedScriptRenames(const ScopedScriptRenames&) = delete;
    ScopedScriptRenames& operator=(const ScopedScriptRenames&) = delete;

private:
    SafeBinaryRead& m_Reader;
    AllowNameConversions* m_Previous;
};

template<class Kind>
void RunOnInstance(Kind& transfer, const SerializationCommandList& list, MonoObject* instance, MonoClass* klass,
                   const AllowNameConversions* renames)
{
    if constexpr (kIsSafeRead<Kind>)
    {
        ScopedScriptRenames scope(transfer, renames);
        RunSerializationCommands(list.commands.data(), list.commands.size(), &transfer, true, instance, klass);
    }
    else
    {
        RunSerializationCommands(list.commands.data(), list.commands.size(), &transfer, true, instance, klass);
    }
}
} // namespace

template<class Kind>
void TransferScriptInstance(Kind& transfer, MonoObject* instance, MonoClass* klass, SerializationCommandCacheSlot* slot)
{
    // Without an instance or a class nothing at all is transferred, not even default values.
    if (instance == nullptr || klass == nullptr)
        return;
    const SerializationCommandKey key = kCommandKey<Kind>;
    bool depthLimitReported = false;
    const AllowNameConversions* renames = nullptr;
    if (const SerializationCommandList* cached =
            GetSerializationCommands(slot, klass, key, depthLimitReported, &renames))
    {
        RunOnInstance(transfer, *cached, instance, klass, renames);
        return;
    }
    // No cached list (byte-swapped reading, or no script cache): compiled for this call only.
    SerializationCommandList list;
    // The reader holds this table by pointer during the run, so it must outlive RunOnInstance.
    // Only a safe read fills and uses it; the other kinds ignore the argument.
    AllowNameConversions temporaryRenames(true);
    CompileSerializationCommands(key, klass, list, kIsSafeRead<Kind> ? &temporaryRenames : nullptr);
    RunOnInstance(transfer, list, instance, klass, &temporaryRenames);
}

// The template body is visible only here, so a kind left out of the list would fail to link.
#define KAVRI_INSTANTIATE_ENTRY_POINT(Kind) \
    template void TransferScriptInstance(Kind&, MonoObject*, MonoClass*, SerializationCommandCacheSlot*);
KAVRI_FOR_EACH_SCRIPT_TRANSFER_KIND(KAVRI_INSTANTIATE_ENTRY_POINT)
