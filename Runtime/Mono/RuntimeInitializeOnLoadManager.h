#pragma once
// The run-on-load methods (global game manager 300, manager-context slot 17), loaded from
// "mainData": static methods the game builder found marked to run once when the game starts.
// The stored tables name each method's assembly, namespace, class and method; two order lists
// say what runs, the engine's list before the game's. Registered with the core classes
// (RegisterClass_RuntimeInitializeOnLoadManager). Main thread only.
#include <cstdint>
#include <vector>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/ObjectModel/Managers/GameManager.h"
#include "Runtime/SerializationTransfer/Transfer/SerializeTraits.h"

class RuntimeInitializeOnLoadManager : public GlobalGameManager
{
    REGISTER_CLASS(RuntimeInitializeOnLoadManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE(RuntimeInitializeOnLoadManager)

public:
    // A class holding run-on-load methods. Only the indices and the name are read at run time;
    // the rest is carried as stored.
    struct ClassInfo
    {
        DECLARE_SERIALIZE_NO_PPTR(ClassInfo)

        int32_t m_AssemblyNameIndex = 0;
        int32_t m_NamespaceIndex = 0;
        KavriStr m_ClassName;
        int32_t m_NumOfMethods = 0;
        int32_t m_MethodIndex = 0;
        bool m_IsKavriClass = false;
    };
    struct ClassMethodInfo
    {
        DECLARE_SERIALIZE_NO_PPTR(ClassMethodInfo)

        int32_t m_ClassIndex = 0;
        KavriStr m_MethodName;
        int32_t m_OrderNumber = 0;
    };

    RuntimeInitializeOnLoadManager(MemLabelId label, ObjectCreationMode mode);

    // Runs the engine's order list, then the game's. An entry whose indices fall outside the
    // stored tables, or whose class has no static method of that name without arguments, is
    // skipped with a warning; a class that is not loaded is skipped silently; an exception is
    // logged and the next entry runs.
    void ExecuteInitializeOnLoad();

    std::vector<KavriStr> m_AssemblyNames;
    std::vector<KavriStr> m_NamespaceNames;
    std::vector<ClassInfo> m_ClassInfos;
    std::vector<ClassMethodInfo> m_ClassMethodInfos;
    std::vector<int32_t> m_KavriMethodExecutionOrders;
    std::vector<int32_t> m_MethodExecutionOrders;

private:
    void ExecuteMethods(std::vector<int32_t> order, const char* listName) const;
};

// The manager in slot 17, or null when "mainData" holds none.
RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManager();
