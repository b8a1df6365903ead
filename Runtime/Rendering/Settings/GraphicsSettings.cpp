/*
 * Stores the light shaders of the two deferred paths and the lists of always included and
 * preloaded shaders, and turns a chosen shader into a material. A path hands its own slot to
 * GetOrCreateMaterial, which checks the shader first and only then creates or re-targets the
 * material.
 */
#include "Runtime/Rendering/Settings/GraphicsSettings.h"

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"

template<class TransferFunction> void BuiltinShaderSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Mode, "m_Mode");
    transfer.Transfer(m_Shader, "m_Shader");
}
INSTANTIATE_TEMPLATE_TRANSFER(BuiltinShaderSettings)

void BuiltinShaderSettings::GetOrCreateMaterial(Kavri::Material*& slot, int minimumPassCount) const
{
    Shader* shader = m_Shader;
    if (shader == nullptr)
        return;
    const RuntimeShader* runtime = shader->GetRuntimeShader();
    // The tests run left to right, so the active index is known to lie inside subShaders before it
    // is used; a shader with no runtime form counts as having too few passes.
    const bool enoughPasses =
        runtime != nullptr && !runtime->subShaders.empty() && runtime->activeSubShader >= 0 &&
        runtime->activeSubShader < int(runtime->subShaders.size()) &&
        int(runtime->subShaders[size_t(runtime->activeSubShader)].passes.size()) >= minimumPassCount;
    if (!enoughPasses)
    {
        ErrorStringObject(Format("This custom render path shader needs to have at least %i passes.", minimumPassCount),
                          shader->GetInstanceID());
        return;
    }
    // An existing material keeps its address when the shader changes, so pointers to it stay
    // valid.
    if (slot == nullptr)
        slot = Kavri::Material::CreateMaterial(*shader, 61);
    else if (slot->GetShader() != shader)
        slot->SetShader(shader);
}

GraphicsSettings::GraphicsSettings(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

void GraphicsSettings::SmartReset()
{
    Super::SmartReset();
    // Only the two modes are set; the shaders and both lists keep what they hold.
    m_Deferred.m_Mode = 1;
    m_LegacyDeferred.m_Mode = 1;
}

int GraphicsSettings::WarmUpPreloadedShaders()
{
    int warmed = 0;
    // Entries that resolve to null are not counted: three entries with one unresolved return 2.
    for (const PPtr<ShaderVariantCollection>& entry : m_PreloadedShaders)
        if (ShaderVariantCollection* collection = entry)
        {
            collection->WarmUp();
            ++warmed;
        }
    return warmed;
}

template<class TransferFunction> void GraphicsSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Deferred, "m_Deferred");
    transfer.Transfer(m_LegacyDeferred, "m_LegacyDeferred");
    transfer.Transfer(m_AlwaysIncludedShaders, "m_AlwaysIncludedShaders");
    transfer.Transfer(m_PreloadedShaders, "m_PreloadedShaders");
}

IMPLEMENT_REGISTER_CLASS(GraphicsSettings)
IMPLEMENT_OBJECT_SERIALIZE(GraphicsSettings)

GraphicsSettings* GetGraphicsSettingsPtr()
{
    // The class ID is tested before the cast, so another object in this slot gives null.
    Object* object = GetManagerPtrFromContext(ManagerContext::kGraphicsSettings);
    return object != nullptr && object->GetClassID() == ClassID(GraphicsSettings)
               ? static_cast<GraphicsSettings*>(object)
               : nullptr;
}
