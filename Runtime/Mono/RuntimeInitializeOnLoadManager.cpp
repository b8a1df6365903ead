/*
 * Runs stored lists of static managed methods and transfers the tables that describe them.
 * ExecuteInitializeOnLoad hands two order lists in turn to ExecuteMethods, which follows indices
 * from a list entry to a method record, from there to a class record, and on to the assembly and
 * namespace names. The names are then resolved in the managed runtime and the method found is
 * invoked. The tables are filled by the Transfer functions, so a run before loading finds empty
 * lists and does nothing.
 */
#include "Runtime/Mono/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"

namespace
{
// The element at a stored index, or null when the index lies outside the table.
template<class T> const T* StoredAt(const std::vector<T>& table, int32_t index)
{
    // With three elements, indices 0 to 2 give a pointer, while -1 and 3 give null. The pointer
    // leads into the vector's own storage, so it is good only until that table is resized.
    return index >= 0 && static_cast<size_t>(index) < table.size() ? &table[index] : nullptr;
}
} // namespace

RuntimeInitializeOnLoadManager::RuntimeInitializeOnLoadManager(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void RuntimeInitializeOnLoadManager::ExecuteInitializeOnLoad()
{
    ExecuteMethods(m_KavriMethodExecutionOrders, "engine");
    // The second list is copied only when this call starts, so it is taken as the engine's methods
    // left it. The text argument serves only the wording of warnings.
    ExecuteMethods(m_MethodExecutionOrders, "game");
}

// The list is a copy: a method may reach this manager while its list runs.
void RuntimeInitializeOnLoadManager::ExecuteMethods(std::vector<int32_t> order, const char* listName) const
{
    for (const int32_t entry : order)
    {
        // The indices are stored data, so each is checked before it is followed. Entry 2, for
        // example, picks method record 2; if its m_ClassIndex is 0, class record 0 supplies the
        // two name indices. A failed step skips this entry alone.
        const ClassMethodInfo* method = StoredAt(m_ClassMethodInfos, entry);
        if (method == nullptr)
        {
            WarningStringObject(Format("Run-on-load entry %d of the %s list is outside the %zu stored methods; skipped",
                                       entry, listName, m_ClassMethodInfos.size()),
                                GetInstanceID());
            continue;
        }
        const ClassInfo* klass = StoredAt(m_ClassInfos, method->m_ClassIndex);
        if (klass == nullptr)
        {
            WarningStringObject(
                Format("Run-on-load method '%s' names class %d, outside the %zu stored classes; skipped",
                       method->m_MethodName.c_str(), method->m_ClassIndex, m_ClassInfos.size()),
                GetInstanceID());
            continue;
        }
        const KavriStr* assembly = StoredAt(m_AssemblyNames, klass->m_AssemblyNameIndex);
        const KavriStr* nameSpace = StoredAt(m_NamespaceNames, klass->m_NamespaceIndex);
        if (assembly == nullptr || nameSpace == nullptr)
        {
            WarningStringObject(Format("Run-on-load class '%s' names assembly %d and namespace %d, outside the %zu "
                                       "assemblies and %zu namespaces stored; skipped",
                                       klass->m_ClassName.c_str(), klass->m_AssemblyNameIndex, klass->m_NamespaceIndex,
                                       m_AssemblyNames.size(), m_NamespaceNames.size()),
                                GetInstanceID());
            continue;
        }
        MonoClass* scriptClass =
            MonoManager::FindClassByName(assembly->c_str(), nameSpace->c_str(), klass->m_ClassName.c_str());
        if (scriptClass == nullptr)
            continue;
        // The call passes no arguments and no object, so only a static method without
        // parameters may be reached: any other would read arguments that were never given.
        const ScriptingMethodMono target =
            scripting_method_find_by_name(scriptClass, method->m_MethodName.c_str(), 0, kScriptingMethodStaticOnly);
        if (!target.IsValid())
        {
            WarningStringObject(Format("Run-on-load method '%s' of class '%s' is not a static method without "
                                       "arguments; skipped",
                                       method->m_MethodName.c_str(), klass->m_ClassName.c_str()),
                                GetInstanceID());
            continue;
        }
        // Nothing after the call uses the pointers into the tables, and the next entry looks its
        // records up afresh, so a method that changes the tables leaves no stale pointer in use
        // here.
        ScriptingInvocationNoArgs invocation(target);
        invocation.Invoke();
    }
}

// The order of these calls is the stored layout: moving or dropping one shifts whatever is read by
// position after it, even for fields that ExecuteMethods does not use.
template<class TransferFunction> void RuntimeInitializeOnLoadManager::ClassInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_AssemblyNameIndex, "m_AssemblyNameIndex");
    transfer.Transfer(m_NamespaceIndex, "m_NamespaceIndex");
    transfer.Align();
    transfer.Transfer(m_ClassName, "m_ClassName");
    transfer.Align();
    transfer.Transfer(m_NumOfMethods, "m_NumOfMethods");
    transfer.Transfer(m_MethodIndex, "m_MethodIndex");
    transfer.Align();
    transfer.Transfer(m_IsKavriClass, "m_IsKavriClass");
    transfer.Align();
}
INSTANTIATE_TEMPLATE_TRANSFER(RuntimeInitializeOnLoadManager::ClassInfo)

template<class TransferFunction>
void RuntimeInitializeOnLoadManager::ClassMethodInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ClassIndex, "m_ClassIndex");
    transfer.Transfer(m_MethodName, "m_MethodName");
    transfer.Align();
    // Execution does not sort by this number; the sequence comes from the two order lists alone.
    transfer.Transfer(m_OrderNumber, "m_OrderNumber");
    transfer.Align();
}
INSTANTIATE_TEMPLATE_TRANSFER(RuntimeInitializeOnLoadManager::ClassMethodInfo)

template<class TransferFunction> void RuntimeInitializeOnLoadManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
    transfer.Transfer(m_NamespaceNames, "m_NamespaceNames");
    transfer.Align();
    transfer.Transfer(m_ClassInfos, "m_ClassInfos");
    transfer.Align();
    transfer.Transfer(m_ClassMethodInfos, "m_ClassMethodInfos");
    transfer.Align();
    // Both lists hold indices into m_ClassMethodInfos, not into m_ClassInfos.
    transfer.Transfer(m_KavriMethodExecutionOrders, "m_KavriMethodExecutionOrders");
    transfer.Transfer(m_MethodExecutionOrders, "m_MethodExecutionOrders");
    transfer.Align();
}

RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManager()
{
    // The cast is unchecked and relies on the slot holding this type. An empty slot passes through
    // as null, so callers must test the result.
    return static_cast<RuntimeInitializeOnLoadManager*>(
        GetManagerPtrFromContext(ManagerContext::kRuntimeInitializeOnLoadManager));
}

IMPLEMENT_REGISTER_CLASS(RuntimeInitializeOnLoadManager)
IMPLEMENT_OBJECT_SERIALIZE(RuntimeInitializeOnLoadManager)
