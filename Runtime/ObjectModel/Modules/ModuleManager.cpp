#include "Runtime/ObjectModel/Modules/ModuleManager.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/ObjectModel/Modules/ModuleEntryPoints.h"

static const ModuleEntryFunction* PlayerModuleEntries(int& count) { return GetPlayerModuleEntryFunctions(count); }

ModuleManager& ModuleManager::Get()
{
    // Created on first use, which may be inside another static initialiser; its destructor does
    // nothing, so modules may still be cleaned up during exit.
    static int s_EntryCount = 0;
    static const ModuleEntryFunction* s_Entries = PlayerModuleEntries(s_EntryCount);
    static ModuleManager s_Manager(s_Entries, s_EntryCount);
    return s_Manager;
}

ModuleManager::ModuleManager(const ModuleEntryFunction* entries, int entryCount)
    : m_Loaded(false), m_Entries(entries), m_EntryCount(entryCount)
{
}

void ModuleManager::Load()
{
    if (m_Loaded)
        return;

    for (int i = 0; i < m_EntryCount; ++i)
    {
        if (m_Entries[i] != nullptr)
            m_Entries[i]();
    }

    // Modules may have entered (initialise, clean-up) pairs from their entry functions.
    RunStaticInitializers();

    m_Init.Invoke(*this);
    m_Loaded = true;
}

void ModuleManager::InvokeSetup()
{
    Load();
    m_Setup.Invoke();
}

void ModuleManager::InvokeRegisterClasses(ClassRegistrationContext& context)
{
    Load();
    m_RegisterClasses.Invoke(context);
}

void ModuleManager::InvokeRegisterICalls()
{
    Load();
    m_RegisterICalls.Invoke();
}

void ModuleManager::InvokeCleanupAllModules()
{
    Load();
    m_CleanupAllModules.Invoke();
}
