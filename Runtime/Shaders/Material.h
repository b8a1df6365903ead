#pragma once
// Material (class 21): a shader with property values and keywords. The values live twice: the
// stored ones (KavriPropertySheet, what the asset file holds) and a runtime property sheet
// built from the shader's declared defaults with the stored values applied, which is what
// reaches the device. Setters change both (the stored entry only when the material already
// stores the name); getters read the runtime sheet. Colours are given and read back in gamma
// space and enter the runtime sheet in linear space when the active colour space is linear.
//
// A material without a usable shader draws with the error shader; a shader reference that
// does not resolve, or stored values whose kind differs from the shader's declaration, are
// logged naming the material.
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/Shaders/SavedMaterialProperties.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"

class GfxDisplayList;
class RuntimePass;
class RuntimeShader;
class ChannelAssigns;

namespace Kavri
{
// One cached pass set-up: the display list recorded for it (null when none), the channel
// bindings applying the pass returned, and what it was recorded under: the pass context's
// keywords (the material's included), the global fog mode and the stencil switch (a list
// recorded while the deferred lighting turns the switch off sets no stencil state, one
// recorded with it on does).
struct MaterialPassCacheEntry
{
    GfxDisplayList* displayList = nullptr;
    const ChannelAssigns* channels = nullptr;
    ShaderKeywordSet keywords;
    int fogMode = 0;
    bool stencilSwitch = true;
};

// The cached set-ups of one sub-shader: by pass index, and its shadow-caster pass.
struct MaterialSubShaderPassCache
{
    std::vector<MaterialPassCacheEntry> passes;
    MaterialPassCacheEntry shadowCaster;
};

class Material : public NamedObject
{
    REGISTER_CLASS(Material, NamedObject)
    DECLARE_OBJECT_SERIALIZE(Material)

public:
    Material(MemLabelId label, ObjectCreationMode mode);
    ~Material() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void MainThreadCleanup() override;

    // The shader, or null when none is set or the reference does not resolve (the material then
    // draws with the error shader: GetRuntimeShader).
    Shader* GetShader() const;
    PPtr<Shader> GetShaderPPtr() const { return m_Shader; }
    // The runtime shader drawn with: the shader's, else the error shader's (null only while
    // the shader's runtime form is dropped).
    const RuntimeShader* GetRuntimeShader() const;
    // A shader rebuilds the runtime sheet; null only clears the reference.
    void SetShader(Shader* shader);

    // The passes of the active sub-shader of the runtime shader drawn with.
    int GetPassCount() const;
    // The value of a sub-shader tag: of the active sub-shader only, or of the first sub-shader
    // in order that has it; -1 (the default text) when none has it or there is no shader.
    int GetTag(int tagID, bool currentSubShaderOnly) const;
    std::string GetTag(const char* tag, bool currentSubShaderOnly, const std::string& defaultValue) const;

    int GetCustomRenderQueue() const { return m_CustomRenderQueue; }
    void SetCustomRenderQueue(int queue) { m_CustomRenderQueue = queue; }
    // The custom queue when 0 or more, else the shader's.
    int GetActualRenderQueue() const;
    uint32_t GetGlobalIlluminationFlags() const { return m_LightmapFlags; }
    void SetGlobalIlluminationFlags(uint32_t flags) { m_LightmapFlags = flags; }

    // The runtime sheet: built from the shader's defaults and the stored values.
    void BuildProperties();
    void EnsurePropertiesExist();
    const Tintral::PropertySheet* GetProperties();
    Tintral::PropertySheet* GetWritableProperties();
    void ClearProperties();
    bool HasRuntimeProperties() const { return m_Properties != nullptr; }
    bool ArePropertiesDirty() const { return m_PropertiesDirty; }
    void ClearPropertiesDirty() { m_PropertiesDirty = false; }

    KavriPropertySheet& GetSavedProperties() { return m_SavedProperties; }
    const KavriPropertySheet& GetSavedProperties() const { return m_SavedProperties; }

    void SetFloat(Tintral::FastPropertyName name, float value);
    void SetColor(Tintral::FastPropertyName name, const ColorRGBAf& color);
    void SetColorIndexed(Tintral::FastPropertyName name, int component, float value);
    void SetMatrix(Tintral::FastPropertyName name, const Matrix4x4f& matrix);
    void SetTexture(Tintral::FastPropertyName name, Texture* texture);
    void SetTextureOffset(Tintral::FastPropertyName name, const Vector2f& offset);
    void SetTextureScale(Tintral::FastPropertyName name, const Vector2f& scale);
    // 0, 1: scale x, y; 2, 3: offset x, y.
    void SetTextureScaleAndOffsetIndexed(Tintral::FastPropertyName name, int index, float value);

    float GetFloat(Tintral::FastPropertyName name);
    ColorRGBAf GetColor(Tintral::FastPropertyName name);
    Matrix4x4f GetMatrix(Tintral::FastPropertyName name);
    // The stored texture of the name (null when the name is not stored).
    Texture* GetTexture(Tintral::FastPropertyName name);
    Vector2f GetTextureScale(Tintral::FastPropertyName name);
    Vector2f GetTextureOffset(Tintral::FastPropertyName name);
    bool HasProperty(Tintral::FastPropertyName name);

    // Keywords: the set and its text (sorted names separated by single spaces once changed).
    void EnableKeyword(const char* name);
    void DisableKeyword(const char* name);
    bool IsKeywordEnabled(const char* name) const;
    void SetShaderKeywords(const ShaderKeywordSet& set);
    void SetShaderKeywords(const char* text);
    // The keywords as sorted names; setting them replaces the set (empty names are skipped).
    void GetShaderKeywordNames(std::vector<KavriStr>& names) const;
    void SetShaderKeywordNames(const std::vector<KavriStr>& names);
    const KavriStr& GetShaderKeywords() const { return m_ShaderKeywords; }
    const ShaderKeywordSet& GetShaderKeywordSet() const { return m_ShaderKeywordSet; }

    // The hash of the values the shader's device states read, and of the shadow-caster pass's.
    uint32_t GetStateKeyHash();
    uint32_t GetShadowCasterHash();
    bool AreHashesDirty() const { return m_HashesDirty; }
    void InvalidateHashes() { m_HashesDirty = true; }
    // CRC-32 of shader, keywords and stored values.
    uint32_t ComputeCRC() const;

    void CopyPropertiesFromMaterial(Material& other);
    size_t GetRuntimeMemorySize() const override;

    // Pass set-up: applies pass `pass` of sub-shader `subShader` of the shader drawn with, the
    // material's keywords added to the context for the duration, and returns the channel
    // bindings to draw with. On a device that records (the threaded client) the first set-up of
    // a pass records a display list that later set-ups with the same keywords and fog mode
    // replay; any property change (properties-dirty), SetShader, InvalidateDisplayLists and
    // ResetAllMaterialsCachedPasses make it record again. Every set-up is counted on the device.
    // Passes that grab or whose states read undeclared properties are never recorded. While
    // recording, values the material's sheet holds are written as they are; named values found
    // elsewhere are looked up again at every replay (GfxShaderServices::LookUpPatchValue). A pass
    // with GPU programs does not record on the client (its program values are made at set-up),
    // so it is applied each time.
    const ChannelAssigns* SetPass(int pass, Tintral::ShaderPassContext& context, int subShader, bool useCache = true);
    // With the material's own shader this is SetPass; with another shader nothing is cached.
    const ChannelAssigns* SetPassWithShader(int pass, Shader* shader, Tintral::ShaderPassContext& context,
                                            int subShader);
    // The sub-shader's shadow-caster pass (always cached; the fog mode is not compared). Null
    // when the sub-shader has none.
    const ChannelAssigns* SetShadowCasterPass(int subShader, Tintral::ShaderPassContext& context);
    const ChannelAssigns* SetShadowCasterPassWithShader(Shader* shader, Tintral::ShaderPassContext& context,
                                                        int subShader);
    // A caller's own set-up of pass `pass` of sub-shader `subShader` of the material's own
    // shader (`runtimePass` is that pass) through the material's cache: the render loops choose
    // program variants and default channels themselves, so `apply` makes the set-up, with the
    // material's keywords in the context. Counted and replayed as SetPass; a set-up that gives
    // no channels (nothing to draw) is never kept.
    typedef const ChannelAssigns* (*PassApplier)(Material& material, RuntimePass& pass,
                                                 Tintral::ShaderPassContext& context);
    const ChannelAssigns* SetPassThroughCache(int pass, int subShader, RuntimePass& runtimePass,
                                              Tintral::ShaderPassContext& context, PassApplier apply);
    // Releases every recorded list and clears properties-dirty.
    void InvalidateDisplayLists();
    const std::vector<MaterialSubShaderPassCache>& GetPassCache() const { return m_PassCache; }
    bool IsInCachedMaterials() const { return m_InCachedList; }
    // Empties every material's cache (after shader changes, reloads and the end-of-frame
    // shader processing); the list of materials holding lists ends empty.
    static void ResetAllMaterialsCachedPasses();
    // Marks every material's hashes stale (after the shaders were parsed again: the properties
    // their state reads and their shadow casters may be others now).
    static void InvalidateAllMaterialHashes();
    // Every material (of this class or a derived one) lets its runtime sheet go and marks its
    // properties changed; each builds it again from the shader and its stored values when next
    // used (after what the conversion of the stored values depends on changed: the colour space).
    static void ReleaseAllMaterialsPropertySheets();
    static size_t GetCachedMaterialCount();

    // Creation: a new material for the shader (named after it), a copy of a material's shader
    // and stored values (not its keywords, queue or flags), or a material for a new shader made
    // from text. The flag is not used.
    static Material* CreateMaterial(Shader& shader, int hideFlags, bool scriptable = false);
    static Material* CreateMaterial(Material& source, int hideFlags, bool scriptable = false);
    static Material* CreateMaterial(const char* shaderText, int hideFlags, bool scriptable = false);
    // The material without a shader (drawn with the error shader, hide flags 61), made on
    // first use.
    static Material* GetDefault();
    // A material of the "Standard" shader (else the error shader), made again when destroyed.
    static Material* GetDefaultDiffuseMaterial();
    // The material's copy for an owner object ("<name> (Instance)"); the material itself when
    // it was made for that owner. A null material gives the default diffuse material.
    static Material* GetInstantiatedMaterial(Material* material, Object* owner, bool allowOutsidePlayMode);
    PPtr<Object> GetOwner() const { return m_Owner; }

protected:
    // The new material an instance of this one starts from, before GetInstantiatedMaterial copies
    // the base state into it: a plain material here; materials with state of their own (the
    // procedural ones) make one of their class.
    virtual Material* CreateInstance();

private:
    MaterialPassCacheEntry* CacheEntryFor(int subShader, int pass);
    bool ReplayCachedPass(MaterialPassCacheEntry* entry, Tintral::ShaderPassContext& context, bool compareFog);
    const ChannelAssigns* ApplyCachedPass(MaterialPassCacheEntry* entry, const Shader* shader, RuntimePass& pass,
                                          Tintral::ShaderPassContext& context, bool compareFog,
                                          PassApplier apply = nullptr);
    // Counts the set-up and brings hashes, sheet and cache up to date (a stale sheet empties
    // the cache).
    void PrepareSetUp();
    void AddToAllCachedMaterials();
    void RemoveFromAllCachedMaterials();

    void ReleaseProperties();
    void UpdateHashes();
    void UpdateHashesOnPropertyChange(Tintral::FastPropertyName name);
    void DidModifyShaderKeywordSet();
    void ReportMismatchedSavedProperties(const Tintral::PropertySheet& defaults) const;

    PPtr<Shader> m_Shader;
    Tintral::PropertySheet* m_Properties = nullptr;
    bool m_PropertiesDirty = false;
    int m_CustomRenderQueue = -1;
    KavriPropertySheet m_SavedProperties;
    KavriStr m_ShaderKeywords;
    ShaderKeywordSet m_ShaderKeywordSet;
    uint32_t m_ShadowCasterHash = 0;
    uint32_t m_StateKeyHash = 0;
    uint32_t m_LightmapFlags = 5;
    bool m_HashesDirty = false;
    std::vector<MaterialSubShaderPassCache> m_PassCache;
    PPtr<Object> m_Owner;
    // The list of materials holding recorded lists.
    Material* m_CachedPrev = nullptr;
    Material* m_CachedNext = nullptr;
    bool m_InCachedList = false;
};

} // namespace Kavri

// A runtime sheet holding a shader's declared properties with their defaults (colours and
// gamma-flagged floats marked for the linear conversion).
Tintral::PropertySheet* CreateShaderPropertySheet(const RuntimeShader& shader);
