#pragma once
// The graphics settings (class 30, a global game manager, manager-context slot 6): the light
// shaders of the two deferred render paths, the shaders every build contains and the shader
// variant collections warmed up at start-up.
//
// Each deferred path keeps its own light material in a slot of its own; GetOrCreateMaterial
// keeps that slot holding a material of the setting's shader (a new one the first time, the
// same one re-targeted when the setting names another shader).
#include <cstdint>
#include <vector>
#include "Runtime/ObjectModel/Managers/GameManager.h"
#include "Runtime/ObjectModel/PPtr.h"

class Shader;
class ShaderVariantCollection;
namespace Kavri
{
class Material;
}

// One built-in shader choice: the shader and its mode (stored, not read by the player).
struct BuiltinShaderSettings
{
    PPtr<Shader> m_Shader;
    int32_t m_Mode = 1;

    static const char* GetTypeString() { return "BuiltinShaderSettings"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // Keeps slot holding a material of the shader when the shader's active sub-shader has at
    // least minimumPassCount passes (else logs "This custom render path shader needs to have at
    // least %i passes." and leaves the slot alone); nothing
    // happens without a shader. The caller owns the slot and its material.
    void GetOrCreateMaterial(Kavri::Material*& slot, int minimumPassCount) const;
};

class GraphicsSettings : public GlobalGameManager
{
    REGISTER_CLASS(GraphicsSettings, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE(GraphicsSettings)

public:
    GraphicsSettings(MemLabelId label, ObjectCreationMode mode);

    void SmartReset() override;

    BuiltinShaderSettings& GetDeferred() { return m_Deferred; }
    const BuiltinShaderSettings& GetDeferred() const { return m_Deferred; }
    BuiltinShaderSettings& GetLegacyDeferred() { return m_LegacyDeferred; }
    const BuiltinShaderSettings& GetLegacyDeferred() const { return m_LegacyDeferred; }
    std::vector<PPtr<Shader>>& GetAlwaysIncludedShaders() { return m_AlwaysIncludedShaders; }
    std::vector<PPtr<ShaderVariantCollection>>& GetPreloadedShaders() { return m_PreloadedShaders; }

    // Warms up each preloaded collection that resolves, in list order; returns how many did.
    int WarmUpPreloadedShaders();

private:
    BuiltinShaderSettings m_Deferred;
    BuiltinShaderSettings m_LegacyDeferred;
    std::vector<PPtr<Shader>> m_AlwaysIncludedShaders;
    std::vector<PPtr<ShaderVariantCollection>> m_PreloadedShaders;
};

// The instance, or null before the global managers are loaded.
GraphicsSettings* GetGraphicsSettingsPtr();
