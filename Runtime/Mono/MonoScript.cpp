/*
 * Names one managed class and resolves it to a script cache holding the class and its kind. The
 * names come from serialized data or from Init, and RebuildFromClass then looks them up through
 * the manager in the context. GetClass and GetScriptType read the cache alone, so they give
 * nothing useful until the script has been awakened.
 */
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"

namespace
{
// Shown as "hidden from the inspector" by the authoring tools; carried in the type tree.
const TransferMetaFlags kScriptFieldFlags = TransferMetaFlags(16);
} // namespace

MonoScript::MonoScript(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_ExecutionOrder(0), m_ScriptCache(nullptr), m_IsEditorScript(false)
{
}

MonoScript::~MonoScript() { ReleaseScriptCache(); }

void MonoScript::ReleaseScriptCache()
{
    // Clearing the pointer makes repeated calls harmless: MainThreadCleanup and the destructor
    // both come here, yet the cache is released once.
    if (m_ScriptCache == nullptr)
        return;
    m_ScriptCache->Release();
    m_ScriptCache = nullptr;
}

void MonoScript::MainThreadCleanup()
{
    ReleaseScriptCache();
    Super::MainThreadCleanup();
}

void MonoScript::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // For a threaded load the rebuild belongs to AwakeFromLoadThreaded, so it is not repeated
    // here.
    if ((mode & kDidLoadThreaded) == 0)
        RebuildFromClass();
}

void MonoScript::AwakeFromLoadThreaded() { RebuildFromClass(); }

// Sets the names without resolving the class; the caller has to awaken the script afterwards.
void MonoScript::Init(const KavriStr& className, const KavriStr& nameSpace, const KavriStr& assemblyName,
                      bool isEditorScript)
{
    m_ClassName = className;
    m_Namespace = nameSpace;
    m_AssemblyName = assemblyName;
    m_IsEditorScript = isEditorScript;
    m_PropertiesHash.Reset();
    // Registration comes last, when the names are complete, and is skipped when there is no
    // manager.
    if (ScriptingManager* manager = GetScriptingManagerPtr())
        manager->GetMonoScriptManager().RegisterRuntimeScript(*this);
}

void MonoScript::RebuildFromClass()
{
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* klass =
        manager != nullptr ? manager->GetMonoClassWithAssemblyName(m_ClassName, m_Namespace, m_AssemblyName) : nullptr;
    // The old cache is released before the pointer is overwritten, or its reference would be lost.
    // The class may be null here, when the manager or the class is not found.
    ReleaseScriptCache();
    m_ScriptCache = GetOrCreateScriptCache(klass, this);
}

MonoClass* MonoScript::GetClass() const { return m_ScriptCache != nullptr ? m_ScriptCache->klass : nullptr; }

int MonoScript::GetScriptType() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->scriptType : kScriptKindNotInitialized;
}

KavriStr MonoScript::GetScriptFullClassName() const
{
    // "Game" and "Player" give "Game.Player"; without a namespace the result is just "Player".
    return m_Namespace.empty() ? m_ClassName : m_Namespace + "." + m_ClassName;
}

template<class TransferFunction> void MonoScript::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder", kScriptFieldFlags);
    transfer.Transfer(m_PropertiesHash, "m_PropertiesHash", kScriptFieldFlags);
    transfer.Transfer(m_ClassName, "m_ClassName", kScriptFieldFlags);
    transfer.Transfer(m_Namespace, "m_Namespace", kScriptFieldFlags);
    transfer.Transfer(m_AssemblyName, "m_AssemblyName", kScriptFieldFlags);
    transfer.Transfer(m_IsEditorScript, "m_IsEditorScript", kMetaInnerField);
    if (!transfer.IsReading() || !transfer.IsVersionSmallerOrEqual(1))
        return;
    // Old data named the assembly by an identifier; the engine's own had fixed ones.
    KavriStr identifier;
    transfer.Transfer(identifier, "m_AssemblyIdentifier");
    // If the old field is absent, the names read above stay as they are.
    if (!transfer.DidReadLastProperty())
        return;
    if (identifier == "Kavri Engine Special")
    {
        m_AssemblyName = "KavriEngine.dll";
        m_Namespace = "KavriEngine";
    }
    else if (identifier == "Kavri Editor Special")
    {
        m_AssemblyName = "KavriEditor.dll";
        m_Namespace = "KavriEditor";
    }
    else
    {
        // The identifier "CSharp" gives "Assembly - CSharp.dll". The namespace keeps the value
        // already read, unlike in the two cases above.
        m_AssemblyName = "Assembly - " + identifier + ".dll";
    }
}

MonoScript* CreateMonoScriptForClass(MonoClass* klass)
{
    MonoScript* script = static_cast<MonoScript*>(Object::Produce(ClassID(MonoScript)));
    if (script == nullptr)
        return nullptr;
    script->Reset();
    // The extension is added so that the name can match the manager's list, where an image "Game"
    // appears as "Game.dll".
    script->Init(scripting_class_get_name(klass), scripting_class_get_namespace(klass),
                 KavriStr(scripting_class_get_image_name(klass)) + ".dll", false);
    // Must follow Init, because awakening looks the class up by the names set there.
    script->AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
    return script;
}

IMPLEMENT_REGISTER_CLASS(MonoScript)
IMPLEMENT_OBJECT_SERIALIZE(MonoScript)
