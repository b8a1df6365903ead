/*
 * Turns the layers of a terrain asset into materials ready to draw with. UpdateShaders picks the
 * three shaders, then Update creates the materials that are missing and writes textures, tiling
 * and legacy values into them. The setters store their value, return early when nothing changed
 * and otherwise end in Update. A change of template or name table goes through Cleanup first,
 * because a material that exists is never given another shader. The template's CRC, kept between
 * calls, decides whether its properties are copied again.
 */
#include "Runtime/Terrain/SplatMaterials.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include <cstdio>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/TerrainData.h"

using Kavri::Material;

namespace
{
constexpr int kSplatMaterialHideFlags = 61;
constexpr int kLayersPerPass = 4;

const TerrainShaderNames kStandardNames = {"Nature/Terrain/Standard", "Hidden/TerrainEngine/Splatmap/Standard-AddPass",
                                           "Diffuse"};
const TerrainShaderNames kDiffuseNames = {"Nature/Terrain/Diffuse", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass",
                                          "Diffuse"};
const TerrainShaderNames kSpecularNames = {"Nature/Terrain/Specular", "Hidden/TerrainEngine/Splatmap/Specular-AddPass",
                                           "Hidden/TerrainEngine/Splatmap/Specular-Base"};

// The interned property names, made once.
struct SplatPropertyNames
{
    Tintral::FastPropertyName mainTex{"_MainTex"}, control{"_Control"}, specColor{"_SpecColor"},
        shininess{"_Shininess"}, smoothness{"_Smoothness"}, specularMetallicTex{"_SpecularMetallicTex"};
    Tintral::FastPropertyName splat[kLayersPerPass], normal[kLayersPerPass], specular[kLayersPerPass],
        metallic[kLayersPerPass];
    SplatPropertyNames()
    {
        // The longest name built here, such as _Specular3, has 10 characters, so 32 bytes leave
        // ample room for the terminator.
        char name[32];
        for (int j = 0; j < kLayersPerPass; ++j)
        {
            std::snprintf(name, sizeof(name), "_Splat%d", j);
            splat[j] = Tintral::FastPropertyName(name);
            std::snprintf(name, sizeof(name), "_Normal%d", j);
            normal[j] = Tintral::FastPropertyName(name);
            std::snprintf(name, sizeof(name), "_Specular%d", j);
            specular[j] = Tintral::FastPropertyName(name);
            std::snprintf(name, sizeof(name), "_Metallic%d", j);
            metallic[j] = Tintral::FastPropertyName(name);
        }
    }
};

// The static is built on the first call, not during program start, and later calls share it.
const SplatPropertyNames& Names()
{
    static const SplatPropertyNames s_Names;
    return s_Names;
}

// Reads the shader's own dependency list, where the value stored under the key names another
// shader. Null means the key is not listed or could not be resolved, and UpdateShaders then goes
// on to the name table.
Shader* DependencyOf(Shader& shader, const char* key)
{
    const RuntimeShader* runtime = shader.GetOwnRuntimeShader();
    if (runtime == nullptr)
        return nullptr;
    for (const auto& [name, value] : runtime->dependencies)
        if (name == key)
            return FindShaderForDependency(value, shader.GetDependencies(), shader.IsBaked());
    return nullptr;
}

// Writes only what the shader declares, so one routine can serve shaders with different property
// sets. A null texture is written too, which clears an earlier one.
void SetTextureIfPresent(Material& material, Tintral::FastPropertyName name, Texture* texture)
{
    if (material.HasProperty(name))
        material.SetTexture(name, texture);
}

// Takes the pointer by reference to leave the slot null, since null is how the update methods see
// that a material has to be made.
void DestroyMaterial(Material*& material)
{
    if (material != nullptr)
        DestroySingleObject(material);
    material = nullptr;
}
} // namespace

// Returns the static tables themselves: SetMaterialTemplate compares their addresses to detect a
// change, so a copy would look like a new table each time.
const TerrainShaderNames& GetTerrainShaderNames(int materialType)
{
    switch (materialType)
    {
        case 0: return kStandardNames;
        case 2: return kSpecularNames;
        default: return kDiffuseNames;
    }
}

SplatMaterials::SplatMaterials(PPtr<TerrainData> terrainData, PPtr<Material> materialTemplate,
                               const TerrainShaderNames& shaderNames, ColorRGBA32 legacySpecular, float legacyShininess,
                               float defaultSmoothness)
    : m_TerrainData(terrainData), m_MaterialTemplate(materialTemplate), m_ShaderNames(&shaderNames),
      m_LegacySpecular(legacySpecular), m_LegacyShininess(legacyShininess),
      m_DefaultSmoothness(defaultSmoothness < 0 ? -1.0f : defaultSmoothness)
{
    // The shaders must be known first, as Update creates the materials from them.
    UpdateShaders();
    Update();
}

SplatMaterials::~SplatMaterials() { Cleanup(); }

// The shaders do not depend on the asset, so the pass materials are kept and Update only refills
// them, adding or destroying slots to match the new texture count.
void SplatMaterials::SetTerrainData(PPtr<TerrainData> terrainData)
{
    if (terrainData.GetInstanceID() == m_TerrainData.GetInstanceID())
        return;
    m_TerrainData = terrainData;
    Update();
}

void SplatMaterials::SetMaterialTemplate(PPtr<Material> materialTemplate, const TerrainShaderNames& shaderNames)
{
    if (materialTemplate.GetInstanceID() == m_MaterialTemplate.GetInstanceID() && &shaderNames == m_ShaderNames)
        return;
    m_MaterialTemplate = materialTemplate;
    m_ShaderNames = &shaderNames;
    // UpdatePassMaterials fills only empty slots, so without this the old materials would stay in
    // use with the old shaders. It also resets the CRC, so the new template is copied.
    Cleanup();
    UpdateShaders();
    Update();
}

void SplatMaterials::SetLegacySpecular(ColorRGBA32 specular, float shininess)
{
    if (specular.r == m_LegacySpecular.r && specular.g == m_LegacySpecular.g && specular.b == m_LegacySpecular.b &&
        specular.a == m_LegacySpecular.a && shininess == m_LegacyShininess)
        return;
    m_LegacySpecular = specular;
    m_LegacyShininess = shininess;
    Update();
}

void SplatMaterials::SetDefaultSmoothness(float smoothness)
{
    // Folding negative values into one makes -0.5 followed by -2 count as no change.
    const float stored = smoothness < 0 ? -1.0f : smoothness;
    if (stored == m_DefaultSmoothness)
        return;
    m_DefaultSmoothness = stored;
    Update();
}

// Each shader is searched from the most specific source to the most general. The first pass comes
// first because the dependencies of the other two are read from it.
void SplatMaterials::UpdateShaders()
{
    Material* materialTemplate = m_MaterialTemplate;
    m_FirstPassShader = materialTemplate != nullptr ? materialTemplate->GetShader() : nullptr;
    if (m_FirstPassShader == nullptr)
        m_FirstPassShader = FindShaderByName(m_ShaderNames->firstPass);
    m_AddPassShader = m_BaseMapShader = nullptr;
    if (m_FirstPassShader != nullptr)
    {
        m_AddPassShader = DependencyOf(*m_FirstPassShader, "AddPassShader");
        m_BaseMapShader = DependencyOf(*m_FirstPassShader, "BaseMapShader");
    }
    if (m_AddPassShader == nullptr)
        m_AddPassShader = FindShaderByName(m_ShaderNames->addPass);
    if (m_BaseMapShader == nullptr)
        m_BaseMapShader = FindShaderByName(m_ShaderNames->baseMap);
    bool fellBack = false;
    // The last resort is the same for all three, and one message covers however many were missing.
    // If this lookup fails as well, the pointer stays null and the update methods make no material
    // from it.
    for (Shader** shader : {&m_BaseMapShader, &m_FirstPassShader, &m_AddPassShader})
        if (*shader == nullptr)
        {
            *shader = FindShaderByName("Diffuse");
            fellBack = true;
        }
    if (fellBack)
        ErrorString("Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader "
                    "in Graphics settings.");
}

// A template is handed on for copying only when its CRC differs from the last one seen, while
// layer values are written on each call. The legacy values are written only without a template, so
// they never replace values the template brought.
void SplatMaterials::Update()
{
    Material* materialTemplate = m_MaterialTemplate;
    const int32_t crc = materialTemplate != nullptr ? static_cast<int32_t>(materialTemplate->ComputeCRC()) : 0;
    Material* changed = crc != m_TemplateCRC ? materialTemplate : nullptr;
    UpdatePassMaterials(changed, materialTemplate == nullptr);
    UpdateBaseMapMaterial(changed, materialTemplate == nullptr);
    m_TemplateCRC = crc;
}

// Stops at the first empty slot, which is right only while the slots have no gap. The bound is
// tested before the slot is read, so a full array gives 8.
int SplatMaterials::GetSplatMaterialCount() const
{
    int count = 0;
    while (count < kMaxPasses && m_PassMaterials[count] != nullptr)
        ++count;
    return count;
}

void SplatMaterials::UpdatePassMaterials(Material* changedTemplate, bool builtin)
{
    TerrainData* data = m_TerrainData;
    // Five layers need two alphamap textures and so give two passes. An asset without textures, or
    // no asset, still gives one pass; more than eight textures are cut to eight, so layers from
    // index 32 on get no pass.
    const int passes = data != nullptr ? std::clamp(data->GetSplatDatabase().GetAlphaTextureCount(), 1, kMaxPasses) : 1;
    for (int i = 0; i < kMaxPasses; ++i)
    {
        Material*& material = m_PassMaterials[i];
        if (i >= passes)
        {
            // Going from three textures to one destroys slots 1 and 2 here.
            DestroyMaterial(material);
            continue;
        }
        if (material == nullptr)
        {
            // A shader that cannot be found draws nothing rather than with a material of no shader.
            Shader* shader = i == 0 ? m_FirstPassShader : m_AddPassShader;
            // Leaving the loop, rather than going on to the next slot, keeps the filled slots
            // without a gap.
            if (shader == nullptr)
                return;
            material = Material::CreateMaterial(*shader, kSplatMaterialHideFlags);
            // The pass index is added to the queue of the pass's own shader, so that among add
            // passes with a common queue a later one is drawn after an earlier one.
            material->SetCustomRenderQueue(material->GetActualRenderQueue() + i);
        }
        if (changedTemplate != nullptr)
        {
            // The template goes in before the layer properties, which have to overwrite anything
            // it holds under the same names. The normal-map keyword is likewise decided
            // afterwards.
            material->CopyPropertiesFromMaterial(*changedTemplate);
            material->SetShaderKeywords(changedTemplate->GetShaderKeywords().c_str());
        }
        SetLayerProperties(*material, i, data);
        if (builtin)
            SetLegacyProperties(*material);
    }
}

void SplatMaterials::UpdateBaseMapMaterial(Material* changedTemplate, bool builtin)
{
    TerrainData* data = m_TerrainData;
    if (m_BaseMapShader == nullptr || data == nullptr)
    {
        // Without a shader or an asset there is nothing to show at distance, and
        // GetBaseMapMaterial returns null.
        DestroyMaterial(m_BaseMapMaterial);
        return;
    }
    if (m_BaseMapMaterial == nullptr)
        m_BaseMapMaterial = Material::CreateMaterial(*m_BaseMapShader, kSplatMaterialHideFlags);
    const SplatPropertyNames& names = Names();
    if (changedTemplate != nullptr)
    {
        m_BaseMapMaterial->CopyPropertiesFromMaterial(*changedTemplate);
        m_BaseMapMaterial->SetShaderKeywords(changedTemplate->GetShaderKeywords().c_str());
    }
    const SplatDatabase& splats = data->GetSplatDatabase();
    // Takes the base maps as they are now, null before they are built. A map made later reaches
    // this material only through another Update.
    m_BaseMapMaterial->SetTexture(names.mainTex, splats.GetBasemap());
    m_BaseMapMaterial->SetTexture(names.specularMetallicTex, splats.GetSpecularMetallicBasemap());
    if (builtin)
        SetLegacyProperties(*m_BaseMapMaterial);
}

void SplatMaterials::SetLayerProperties(Material& material, int pass, TerrainData* data) const
{
    const SplatPropertyNames& names = Names();
    if (data == nullptr)
    {
        // Clears the textures so the material no longer shows those of a former asset.
        SetTextureIfPresent(material, names.mainTex, nullptr);
        SetTextureIfPresent(material, names.control, nullptr);
        for (int j = 0; j < kLayersPerPass; ++j)
        {
            SetTextureIfPresent(material, names.splat[j], nullptr);
            SetTextureIfPresent(material, names.normal[j], nullptr);
        }
        return;
    }
    const SplatDatabase& splats = data->GetSplatDatabase();
    SetTextureIfPresent(material, names.mainTex, splats.GetBasemap());
    // Only a shader tagged for four layers gets the values below. Any other is left with the base
    // map set above, if it has a _MainTex.
    if (material.GetTag("SplatCount", true, std::string()) != "4")
        return;
    const Vector3f size = data->GetHeightmap().GetSize();
    const std::vector<SplatPrototype>& layers = splats.GetSplatPrototypes();
    SetTextureIfPresent(material, names.control, splats.GetAlphaTexture(pass));
    bool normalMaps = false;
    for (int j = 0; j < kLayersPerPass; ++j)
    {
        // Slot 2 of pass 1 is layer 6; with six layers (0 to 5) it is unused and gets neutral
        // values, which also wipe those of a layer since removed.
        const size_t k = static_cast<size_t>(kLayersPerPass * pass + j);
        const bool used = k < layers.size();
        if (material.HasProperty(names.splat[j]))
        {
            // A layer past the terrain's draws black: whatever weight its channel of the alphamap
            // holds (an image without alpha reads as opaque) adds nothing.
            material.SetTexture(names.splat[j], used ? static_cast<Texture2D*>(layers[k].texture) : GetBlackTexture());
            if (used)
            {
                // The scale is the number of tiles across the terrain: 1000 units with tiles of 10
                // give 100. The offset becomes a count of tiles, so 5 units give 5 / 1000 * 100 =
                // 0.5. The tile's y runs along the terrain's z.
                const Vector2f scale(size.x / layers[k].tileSize.x, size.z / layers[k].tileSize.y);
                material.SetTextureScale(names.splat[j], scale);
                material.SetTextureOffset(names.splat[j], Vector2f(layers[k].tileOffset.x / size.x * scale.x,
                                                                   layers[k].tileOffset.y / size.z * scale.y));
            }
        }
        Texture2D* normalMap = used ? static_cast<Texture2D*>(layers[k].normalMap) : nullptr;
        normalMaps = normalMaps || normalMap != nullptr;
        SetTextureIfPresent(material, names.normal[j], normalMap);
        // The first three components are the specular colour and the fourth is the metallic value.
        const Vector4f value = used ? layers[k].specularMetallic : Vector4f(0, 0, 0, 0);
        if (material.HasProperty(names.specular[j]))
            material.SetColor(names.specular[j], ColorRGBAf(value.x, value.y, value.z, 0));
        if (material.HasProperty(names.metallic[j]))
            material.SetFloat(names.metallic[j], value.w);
    }
    // Decided per pass: one normal map among its four layers is enough. The keyword must be
    // switched off explicitly, as the material lives on between updates.
    if (normalMaps)
        material.EnableKeyword("_TERRAIN_NORMAL_MAP");
    else
        material.DisableKeyword("_TERRAIN_NORMAL_MAP");
}

void SplatMaterials::SetLegacyProperties(Material& material) const
{
    const SplatPropertyNames& names = Names();
    if (material.HasProperty(names.specColor))
        material.SetColor(names.specColor, ColorRGBAf(m_LegacySpecular.r / 255.0f, m_LegacySpecular.g / 255.0f,
                                                      m_LegacySpecular.b / 255.0f, m_LegacySpecular.a / 255.0f));
    if (material.HasProperty(names.shininess))
        material.SetFloat(names.shininess, m_LegacyShininess);
    if (!material.HasProperty(names.smoothness))
    {
        material.DisableKeyword("_TERRAIN_OVERRIDE_SMOOTHNESS");
        return;
    }
    // Zero is a real override; only a negative value means none.
    if (m_DefaultSmoothness >= 0)
    {
        material.EnableKeyword("_TERRAIN_OVERRIDE_SMOOTHNESS");
        material.SetFloat(names.smoothness, m_DefaultSmoothness);
    }
    else
    {
        material.SetFloat(names.smoothness, 0);
        material.DisableKeyword("_TERRAIN_OVERRIDE_SMOOTHNESS");
    }
}

void SplatMaterials::Cleanup()
{
    for (Material*& material : m_PassMaterials)
        DestroyMaterial(material);
    DestroyMaterial(m_BaseMapMaterial);
    // Makes the next Update copy a template again, since the materials that held its values are
    // gone.
    m_TemplateCRC = -1;
}
