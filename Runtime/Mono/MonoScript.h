#pragma once
// A script asset (class 115): names one managed class by class name, namespace and assembly,
// and carries the execution order of its components. Awaking it resolves the class and takes a
// reference to the class's script cache (MonoScriptCache.h), which its components share.
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Utility/Hash128.h"
#include "Runtime/Mono/MonoTypes.h"
#include "Runtime/ObjectModel/TextAsset/TextAsset.h"

struct MonoScriptCache;

class MonoScript : public TextAsset
{
    REGISTER_CLASS(MonoScript, TextAsset)
    DECLARE_OBJECT_SERIALIZE(MonoScript)

public:
    MonoScript(MemLabelId label, ObjectCreationMode mode);
    ~MonoScript() override;

    // Gives back the script cache reference.
    void MainThreadCleanup() override;
    // Rebuilds the cache from the class, unless the mode has the bit of value 2.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeFromLoadThreaded() override;

    // Sets the names and the flag, clears the properties hash and enters the asset into the
    // runtime script set.
    void Init(const KavriStr& className, const KavriStr& nameSpace, const KavriStr& assemblyName, bool isEditorScript);
    // Looks the class up and swaps the cache for that class's (a missing class gets one too).
    void RebuildFromClass();

    MonoClass* GetClass() const;
    // The cache's kind (ScriptKind), -1 without a cache.
    int GetScriptType() const;
    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }

    const KavriStr& GetScriptClassName() const override { return m_ClassName; }
    const KavriStr& GetNameSpace() const { return m_Namespace; }
    const KavriStr& GetAssemblyName() const { return m_AssemblyName; }
    // "Namespace.Class", or the class name for the global namespace.
    KavriStr GetScriptFullClassName() const;
    int GetExecutionOrder() const { return m_ExecutionOrder; }
    void SetExecutionOrder(int order) { m_ExecutionOrder = order; }
    const Hash128& GetPropertiesHash() const { return m_PropertiesHash; }
    bool IsEditorScript() const { return m_IsEditorScript; }

private:
    void ReleaseScriptCache();

    int m_ExecutionOrder;
    Hash128 m_PropertiesHash;
    MonoScriptCache* m_ScriptCache;
    KavriStr m_ClassName;
    KavriStr m_Namespace;
    KavriStr m_AssemblyName;
    bool m_IsEditorScript;
};

// A script asset made at run time for a managed class that has none (a fresh run-time ID,
// awoken so that its cache exists).
MonoScript* CreateMonoScriptForClass(MonoClass* klass);
