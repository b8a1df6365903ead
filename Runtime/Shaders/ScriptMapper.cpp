/*
 * Holds the table of shader names and carries it through serialization. In memory the table works
 * in both directions; for storage Transfer turns it into a map from shader reference to name and
 * rebuilds the table from that. After loading, AwakeFromLoad merges in the names collected before
 * the manager existed, and lookups then run on the merged table.
 */
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"

namespace
{
// The stored half of the name table: shader to name, by instance ID.
struct StoredShaderNames
{
    std::map<PPtr<Shader>, KavriStr> m_ObjectToName;
    DECLARE_SERIALIZE(NameToObjectMap)
};

template<class TransferFunction> void StoredShaderNames::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ObjectToName, "m_ObjectToName");
}
} // namespace

ScriptMapper::ScriptMapper(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

ScriptMapper::~ScriptMapper() = default;

template<class TransferFunction> void ScriptMapper::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Leaving the table out of that walk means that being listed by name does not by itself count
    // as a use of a shader.
    if ((transfer.GetFlags() & kUnusedAssetWalk) == 0 || m_PreloadShaders)
    {
        StoredShaderNames stored;
        // Remapping is not reading, so it fills the copy too; the changed IDs come back in the
        // copy and reach the table below.
        if (!transfer.IsReading())
            for (const auto& [instanceID, name] : m_Shaders.GetObjectToName())
                stored.m_ObjectToName.emplace(PPtr<Shader>(instanceID), KavriStr(name.c_str()));
        transfer.Transfer(stored, "m_Shaders");
        // Reading (and remapping, which changes the IDs) rebuilds the table in the map's order.
        if (transfer.IsReading() || transfer.IsRemapPPtrTransfer() || transfer.IsReadingPPtr())
        {
            // Without clearing, entries under the old IDs would stay beside the remapped ones.
            m_Shaders.Clear();
            for (const auto& [shader, name] : stored.m_ObjectToName)
                m_Shaders.Add(name.c_str(), shader.GetInstanceID());
        }
    }
    transfer.Transfer(m_PreloadShaders, "m_PreloadShaders");
}

IMPLEMENT_REGISTER_CLASS(ScriptMapper)
IMPLEMENT_OBJECT_SERIALIZE(ScriptMapper)

void ScriptMapper::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Merged after the load, so an ID the stored table holds keeps its stored name.
    MergeParsedShaderNames(m_Shaders);
}

Shader* ScriptMapper::FindShader(const std::string& name) const { return FindShaderInNameMap(m_Shaders, name); }

void ScriptMapper::AddShader(Shader& shader) { m_Shaders.Add(shader.GetShaderName(), shader.GetInstanceID()); }

void ScriptMapper::AddBuiltinShader(const std::string& name, PPtr<Shader> shader)
{
    m_Shaders.Add(name, shader.GetInstanceID());
}

ScriptMapper* GetScriptMapperPtr()
{
    Object* object = GetManagerPtrFromContext(ManagerContext::kScriptMapper);
    return object != nullptr && object->IsDerivedFrom(ClassID(ScriptMapper)) ? static_cast<ScriptMapper*>(object)
                                                                             : nullptr;
}

// Requires a loaded manager; callers that may run earlier test GetScriptMapperPtr instead.
ScriptMapper& GetScriptMapper() { return *GetScriptMapperPtr(); }
