#pragma once
// SplatMaterials: the materials one Terrain draws its patches with. Near patches are drawn in
// passes of four splat layers each (pass i blends layers 4i .. 4i + 3 with the weights of
// alphamap texture i; the first pass with the first-pass shader, the others added on top with
// the add-pass shader, one render queue apart in pass order); far patches are drawn once with the
// base-map material, which shows the splat database's base map. The shaders come from the
// terrain's material type (a table of three shader names) or its custom template; the
// first-pass shader's "AddPassShader" and "BaseMapShader" dependencies take precedence over the
// table's names. Materials are hidden run-time objects, owned and destroyed here.
//
// Invariants: pass materials fill slots 0 .. count - 1 with no gap, count being the asset's
// alphamap texture count (at least 1, at most kMaxPasses); template properties are copied only
// when the template's CRC changed, per-layer properties on every Update.
#include <array>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/Shaders/Material.h"

class Shader;
class TerrainData;

// The three shader names a material type selects: first pass, add pass, base map.
struct TerrainShaderNames
{
    const char* firstPass;
    const char* addPass;
    const char* baseMap;
};
// The table of a stored material type (0 standard, 1 legacy diffuse, 2 legacy specular, 3
// custom: its template's shader first, else the legacy diffuse names); any other value reads
// as legacy diffuse.
const TerrainShaderNames& GetTerrainShaderNames(int materialType);

class SplatMaterials
{
public:
    static constexpr int kMaxPasses = 8;

    SplatMaterials(PPtr<TerrainData> terrainData, PPtr<Kavri::Material> materialTemplate,
                   const TerrainShaderNames& shaderNames, ColorRGBA32 legacySpecular, float legacyShininess,
                   float defaultSmoothness);
    ~SplatMaterials();
    SplatMaterials(const SplatMaterials&) = delete;
    SplatMaterials& operator=(const SplatMaterials&) = delete;

    void SetTerrainData(PPtr<TerrainData> terrainData);
    void SetMaterialTemplate(PPtr<Kavri::Material> materialTemplate, const TerrainShaderNames& shaderNames);
    void SetLegacySpecular(ColorRGBA32 specular, float shininess);
    // A negative value (no override) is stored as -1.
    void SetDefaultSmoothness(float smoothness);
    float GetDefaultSmoothness() const { return m_DefaultSmoothness; }

    // Rebuilds the pass materials and the base-map material from the asset's current layers.
    void Update();
    // The pass materials in slot order.
    int GetSplatMaterialCount() const;
    Kavri::Material* GetSplatMaterial(int pass) const { return m_PassMaterials[pass]; }
    Kavri::Material* GetBaseMapMaterial() const { return m_BaseMapMaterial; }
    Shader* GetFirstPassShader() const { return m_FirstPassShader; }
    Shader* GetAddPassShader() const { return m_AddPassShader; }
    Shader* GetBaseMapShader() const { return m_BaseMapShader; }

    // Destroys every material (the next Update makes them from the shaders again).
    void Cleanup();

private:
    void UpdateShaders();
    void UpdatePassMaterials(Kavri::Material* changedTemplate, bool builtin);
    void UpdateBaseMapMaterial(Kavri::Material* changedTemplate, bool builtin);
    void SetLayerProperties(Kavri::Material& material, int pass, TerrainData* data) const;
    void SetLegacyProperties(Kavri::Material& material) const;

    PPtr<TerrainData> m_TerrainData;
    PPtr<Kavri::Material> m_MaterialTemplate;
    int32_t m_TemplateCRC = -1; // -1 nothing copied yet; 0 no template
    const TerrainShaderNames* m_ShaderNames;
    ColorRGBA32 m_LegacySpecular;
    float m_LegacyShininess;
    float m_DefaultSmoothness;
    Shader* m_BaseMapShader = nullptr;
    Shader* m_FirstPassShader = nullptr;
    Shader* m_AddPassShader = nullptr;
    std::array<Kavri::Material*, kMaxPasses> m_PassMaterials = {};
    Kavri::Material* m_BaseMapMaterial = nullptr;
};
