// A material's pass set-up with its cache of recorded display lists, and the creation of
// materials (from a shader, a material or a shader text; the default materials; per-object
// instances).
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/threaded/GfxDisplayList.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/Shaders/Language/PassApplication.h"
#include "Runtime/Shaders/Language/ErrorShader.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"

namespace Kavri
{
namespace
{
// The materials holding at least one recorded list, in the order they recorded their first.
Material* s_CachedHead = nullptr;
// New materials are linked behind the tail, so adding one takes constant time. Head and tail are
// both null exactly when the list is empty.
Material* s_CachedTail = nullptr;
size_t s_CachedCount = 0;

const int kDefaultMaterialHideFlags = 61;

// Clearing the pointer makes a second call do nothing and tells ApplyCachedPass that the entry is
// free to record into. The remaining fields keep their old values, which do not matter while there
// is no list.
void ReleaseDisplayList(MaterialPassCacheEntry& entry)
{
    if (entry.displayList == nullptr)
        return;
    entry.displayList->Release();
    entry.displayList = nullptr;
}
} // namespace

// Grows both levels on demand: on an empty cache, sub-shader 2 and pass 1 create three records and
// two entries in the third. Both indexes must be non-negative, because size_t(-1) + 1 wraps to 0
// and nothing would grow before the access. The pointer leads into a vector that a later call may
// reallocate, so it is fetched for one set-up and not kept.
MaterialPassCacheEntry* Material::CacheEntryFor(int subShader, int pass)
{
    if (m_PassCache.size() < size_t(subShader) + 1)
        m_PassCache.resize(size_t(subShader) + 1);
    std::vector<MaterialPassCacheEntry>& passes = m_PassCache[size_t(subShader)].passes;
    if (passes.size() < size_t(pass) + 1)
        passes.resize(size_t(pass) + 1);
    return &passes[size_t(pass)];
}

namespace
{
// Whether a recorded list is played rather than the pass applied again. Behind a render thread a
// play is one call command and the patched values; on a client without one the calling thread
// decodes every recorded command, which costs more than applying the pass itself (the
// MaterialSetPass benchmark), so there the list is kept but the pass is applied.
bool ReplayBeatsApplying() { return GetGfxDevice().IsThreaded(); }
} // namespace

// Plays the entry's list when it was recorded under the context's keywords (and fog mode) and the
// current stencil switch and a play beats applying the pass; a matching list that is not played
// stays in the entry, a stale one is released.
bool Material::ReplayCachedPass(MaterialPassCacheEntry* entry, Tintral::ShaderPassContext& context, bool compareFog)
{
    if (entry == nullptr || entry->displayList == nullptr)
        return false;
    if (entry->keywords == context.keywords && (!compareFog || entry->fogMode == GetShaderGlobalFogMode()) &&
        entry->stencilSwitch == GetShaderStencilSwitch())
    {
        if (!ReplayBeatsApplying())
            return false;
        entry->displayList->Call(context);
        return true;
    }
    // An entry has room for one list, so a stale one must go before ApplyCachedPass can record its
    // successor. A material that alternates between two keyword sets loses its list at each
    // switch.
    ReleaseDisplayList(*entry);
    return false;
}

// Replays the entry's list when it matches, else applies the pass (with `apply` when given),
// recording it into the entry when the device records and the entry holds no matching list.
const ChannelAssigns* Material::ApplyCachedPass(MaterialPassCacheEntry* entry, const Shader* shader, RuntimePass& pass,
                                                Tintral::ShaderPassContext& context, bool compareFog, PassApplier apply)
{
    // SetPass has already tried a replay by the time it gets here; SetPassThroughCache and
    // SetShadowCasterPass rely on this one.
    if (ReplayCachedPass(entry, context, compareFog))
        return entry->channels;
    GfxDevice& device = GetGfxDevice();
    // Fog mode and stencil switch are read before the pass is applied, so the entry is labelled
    // with the values in force when recording began.
    const int fogMode = GetShaderGlobalFogMode();
    const bool stencilSwitch = GetShaderStencilSwitch();
    // A list still in the entry matches and was kept rather than played.
    const bool recording =
        entry != nullptr && entry->displayList == nullptr && RuntimePassCanBeRecorded(pass) && device.BeginRecording();
    // The default applier below is handed m_Properties and m_StateKeyHash. The sheet is ensured
    // here, while the hash must already have been refreshed by the caller.
    EnsurePropertiesExist();
    const ChannelAssigns* channels = apply != nullptr
                                         ? apply(*this, pass, context)
                                         : ApplyRuntimeShaderPass(pass, shader, m_StateKeyHash, m_Properties, context);
    GfxDisplayList* list = nullptr;
    // The short circuit keeps EndRecording paired with a BeginRecording that succeeded. When it
    // yields no list, the entry stays empty, the channels are still returned, and a later set-up
    // tries to record again.
    if (recording && device.EndRecording(&list, context))
    {
        // This applies to a caller's own applier. A null result of the default applier is stored
        // with its list, and a replay then returns null as well.
        if (apply != nullptr && channels == nullptr)
        {
            // Nothing was drawn with it (a program variant missing): not worth keeping.
            list->Release();
            return channels;
        }
        // From here the entry holds the list until ReleaseDisplayList. The values stored beside it
        // are what ReplayCachedPass compares, so they must be written together with it.
        entry->displayList = list;
        entry->channels = channels;
        entry->keywords = context.keywords;
        entry->fogMode = fogMode;
        entry->stencilSwitch = stencilSwitch;
        // Links the material so that ResetAllMaterialsCachedPasses can reach the new list.
        // Repeated calls are cheap, as a linked material returns at once.
        AddToAllCachedMaterials();
    }
    return channels;
}

// Must run before the cache is consulted: lists recorded with older property values are dropped
// here, and a replay would otherwise bring those values back. The set-pass call is counted even if
// a list is then replayed or SetPass finds no pass.
void Material::PrepareSetUp()
{
    EnsurePropertiesExist();
    if (m_HashesDirty)
        UpdateHashes();
    if (m_PropertiesDirty)
        InvalidateDisplayLists();
    GetGfxDevice().AddSetPassCall();
}

// For callers that bring their own runtime pass and applier. The entry is found by sub-shader and
// pass index alone, so a given pair must keep standing for the same pass and applier, or a list
// recorded for one would be played for the other. The indexes are not checked here and must not be
// negative.
const ChannelAssigns* Material::SetPassThroughCache(int pass, int subShader, RuntimePass& runtimePass,
                                                    Tintral::ShaderPassContext& context, PassApplier apply)
{
    // Opened before the cache lookup, because the context's keywords are compared with those
    // stored in the entry, and kept open until the pass has been applied and recorded.
    ShaderKeywordScope scope(context, m_ShaderKeywordSet);
    PrepareSetUp();
    // The shader is the default applier's alone.
    return ApplyCachedPass(CacheEntryFor(subShader, pass), nullptr, runtimePass, context, true, apply);
}

// Looks in the cache before resolving the shader, so a replay skips the pass lookup. With useCache
// false the entry is null, which both prevents a replay and keeps the pass from being recorded.
// Returns null for a negative index or a pass that is not found.
const ChannelAssigns* Material::SetPass(int pass, Tintral::ShaderPassContext& context, int subShader, bool useCache)
{
    if (pass < 0 || subShader < 0)
        return nullptr;
    ShaderKeywordScope scope(context, m_ShaderKeywordSet);
    PrepareSetUp();
    MaterialPassCacheEntry* entry = useCache ? CacheEntryFor(subShader, pass) : nullptr;
    // A replay needs nothing of the shader: its changes, reloads and destruction empty the cache.
    if (ReplayCachedPass(entry, context, true))
        return entry->channels;
    const Shader* shader = GetShader();
    // A material without a shader draws with the error shader's passes, while the applier still
    // receives a null shader.
    const RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : GetErrorShader().get();
    RuntimePass* found = runtime != nullptr ? FindRuntimePass(*runtime, subShader, pass) : nullptr;
    if (found == nullptr)
        return nullptr;
    return ApplyCachedPass(entry, shader, *found, context, true);
}

// The cache belongs to the material's own shader, so another shader's pass is applied directly and
// leaves the recorded lists alone. A null shader gives null, unless the material has none either:
// the two then compare equal and SetPass falls back to the error shader.
const ChannelAssigns* Material::SetPassWithShader(int pass, Shader* shader, Tintral::ShaderPassContext& context,
                                                  int subShader)
{
    if (shader == GetShader())
        return SetPass(pass, context, subShader, true);
    ShaderKeywordScope scope(context, m_ShaderKeywordSet);
    if (m_HashesDirty)
        UpdateHashes();
    EnsurePropertiesExist();
    return shader != nullptr ? shader->ApplyPass(subShader, pass, m_StateKeyHash, m_Properties, context) : nullptr;
}

// Follows the same steps as SetPass, but the pass is chosen by the shader instead of the caller
// and has one entry of its own per sub-shader. The sub-shader index must not be negative.
const ChannelAssigns* Material::SetShadowCasterPass(int subShader, Tintral::ShaderPassContext& context)
{
    ShaderKeywordScope scope(context, m_ShaderKeywordSet);
    const Shader* shader = GetShader();
    const RuntimeShader* runtime = GetRuntimeShader();
    int passIndex = 0;
    RuntimePass* pass = nullptr;
    if (shader != nullptr)
        pass = shader->GetShadowCasterPassToUse(subShader, passIndex);
    else if (runtime != nullptr)
        pass = ShadowCasterPassForSubShader(*runtime, subShader, nullptr, 0, passIndex);
    EnsurePropertiesExist();
    if (m_HashesDirty)
        UpdateHashes();
    GetGfxDevice().AddSetPassCall();
    if (m_PropertiesDirty)
        InvalidateDisplayLists();
    if (pass == nullptr || runtime == nullptr)
        return nullptr; // callers never ask for a sub-shader without a shadow caster
    // Sized here and not through CacheEntryFor, since the shadow caster's entry lies beside the
    // pass vector and needs no slot in it.
    if (m_PassCache.size() < size_t(subShader) + 1)
        m_PassCache.resize(size_t(subShader) + 1);
    // The last argument leaves fog out of the comparison, so a change of fog mode does not discard
    // a shadow caster's list.
    return ApplyCachedPass(&m_PassCache[size_t(subShader)].shadowCaster, shader, *pass, context, false);
}

const ChannelAssigns* Material::SetShadowCasterPassWithShader(Shader* shader, Tintral::ShaderPassContext& context,
                                                              int subShader)
{
    // Returns before the set-pass call is counted, because SetShadowCasterPass counts it itself.
    if (shader == GetShader())
        return SetShadowCasterPass(subShader, context);
    GetGfxDevice().AddSetPassCall();
    ShaderKeywordScope scope(context, m_ShaderKeywordSet);
    if (m_HashesDirty)
        UpdateHashes();
    int passIndex = 0;
    RuntimePass* pass = shader != nullptr ? shader->GetShadowCasterPassToUse(subShader, passIndex) : nullptr;
    EnsurePropertiesExist();
    return pass != nullptr ? ApplyRuntimeShaderPass(*pass, shader, m_StateKeyHash, m_Properties, context) : nullptr;
}

// Releases the lists but keeps the entries and the material's place among the cached materials, so
// the next recording finds both ready.
void Material::InvalidateDisplayLists()
{
    for (MaterialSubShaderPassCache& record : m_PassCache)
    {
        for (MaterialPassCacheEntry& entry : record.passes)
            ReleaseDisplayList(entry);
        ReleaseDisplayList(record.shadowCaster);
    }
    // No list with older values is left, so the flag can start afresh and mark the next property
    // change.
    m_PropertiesDirty = false;
}

// The list is shared static state changed without a lock, so callers must not run this at the same
// time on several threads.
void Material::AddToAllCachedMaterials()
{
    if (m_InCachedList)
        return;
    m_InCachedList = true;
    m_CachedPrev = s_CachedTail;
    m_CachedNext = nullptr;
    (s_CachedTail != nullptr ? s_CachedTail->m_CachedNext : s_CachedHead) = this;
    s_CachedTail = this;
    ++s_CachedCount;
}

// With A, B and C linked, removing B joins A to C; removing the sole member leaves head and tail
// null. The neighbours hold plain pointers, so a material has to be unlinked before it is
// destroyed. Its display lists are not released here.
void Material::RemoveFromAllCachedMaterials()
{
    if (!m_InCachedList)
        return;
    (m_CachedPrev != nullptr ? m_CachedPrev->m_CachedNext : s_CachedHead) = m_CachedNext;
    (m_CachedNext != nullptr ? m_CachedNext->m_CachedPrev : s_CachedTail) = m_CachedPrev;
    m_CachedPrev = m_CachedNext = nullptr;
    m_InCachedList = false;
    --s_CachedCount;
}

void Material::ResetAllMaterialsCachedPasses()
{
    // Starts from the head each round, because unlinking clears the material's next pointer. Each
    // round removes one material, so the loop ends.
    while (s_CachedHead != nullptr)
    {
        Material* material = s_CachedHead;
        material->InvalidateDisplayLists();
        material->RemoveFromAllCachedMaterials();
    }
}

// Also counts materials whose lists were invalidated since they were linked.
size_t Material::GetCachedMaterialCount() { return s_CachedCount; }

// Searches by type instead of walking the cached list, because a material without recorded lists
// has hashes too.
void Material::InvalidateAllMaterialHashes()
{
    std::vector<Object*> materials;
    Object::FindObjectsOfType(ClassID(Material), &materials);
    for (Object* object : materials)
        static_cast<Material*>(object)->InvalidateHashes();
}

// Creation.

namespace
{
// The common start of the creation functions: Reset comes before AwakeFromLoad, so the material
// wakes with its fields set. Name and shader are left to the caller.
Material* ProduceMaterial(int hideFlags)
{
    auto* material = static_cast<Material*>(Object::Produce(ClassID(Material)));
    material->Reset();
    material->AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
    material->SetHideFlags(hideFlags);
    return material;
}

// Instance IDs are kept instead of pointers, so a default material destroyed in the meantime fails
// the lookup and is made anew. 0 means none has been made.
int s_DefaultMaterialID = 0;
int s_DefaultDiffuseMaterialID = 0;
} // namespace

Material* Material::CreateMaterial(Shader& shader, int hideFlags, bool scriptable)
{
    (void)scriptable;
    Material* material = ProduceMaterial(hideFlags);
    material->SetName(shader.GetName());
    // The shader is assigned before BuildProperties, so that the properties are built for it.
    material->m_Shader = &shader;
    material->BuildProperties();
    return material;
}

// Takes over name, shader and saved properties, the latter before BuildProperties runs. Keywords
// and custom render queue are not copied here, unlike in GetInstantiatedMaterial.
Material* Material::CreateMaterial(Material& source, int hideFlags, bool scriptable)
{
    (void)scriptable;
    Material* material = ProduceMaterial(hideFlags);
    material->SetName(source.GetName());
    material->m_Shader = source.m_Shader;
    material->m_SavedProperties.AddMissingPropertiesFrom(source.m_SavedProperties);
    material->BuildProperties();
    return material;
}

// Each call produces a new shader object, even for the same text, with the material's hide flags.
// The text must be set before AwakeFromLoad, and null counts as empty text.
Material* Material::CreateMaterial(const char* shaderText, int hideFlags, bool scriptable)
{
    auto* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader)));
    shader->Reset();
    shader->SetHideFlags(hideFlags);
    shader->SetSourceText(KavriStr(shaderText != nullptr ? shaderText : ""));
    shader->AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
    return CreateMaterial(*shader, hideFlags, scriptable);
}

Material* Material::GetDefault()
{
    Object* existing = s_DefaultMaterialID != 0 ? PPtrToObject(s_DefaultMaterialID) : nullptr;
    if (existing != nullptr)
        return static_cast<Material*>(existing);
    Material* material = ProduceMaterial(kDefaultMaterialHideFlags);
    s_DefaultMaterialID = material->GetInstanceID();
    return material;
}

// Falls back to a plain material named after its runtime shader when "Standard" is not found. The
// fallback's ID is remembered too, so it stays in use while it exists, even if the shader turns up
// later.
Material* Material::GetDefaultDiffuseMaterial()
{
    Object* existing = s_DefaultDiffuseMaterialID != 0 ? PPtrToObject(s_DefaultDiffuseMaterialID) : nullptr;
    if (existing != nullptr && existing->IsDerivedFrom(ClassID(Material)))
        return static_cast<Material*>(existing);
    Material* material = nullptr;
    if (Shader* standard = FindShaderByName("Standard"))
        material = CreateMaterial(*standard, kDefaultMaterialHideFlags);
    else
    {
        material = ProduceMaterial(kDefaultMaterialHideFlags);
        const RuntimeShader* error = material->GetRuntimeShader();
        material->SetName(error != nullptr ? error->name.c_str() : "");
    }
    s_DefaultDiffuseMaterialID = material->GetInstanceID();
    return material;
}

Material* Material::CreateInstance() { return ProduceMaterial(0); }

// Makes a copy owned by the owner, unless the material is already its own. An object with ID 7
// that passes a shared material gets a copy owned by 7, and passing that copy returns it
// unchanged. The caller must therefore keep the result, as passing the shared material again makes
// another copy.
Material* Material::GetInstantiatedMaterial(Material* material, Object* owner, bool allowOutsidePlayMode)
{
    // This is the shared default itself and not a copy, so changes to it show wherever it is used.
    if (material == nullptr)
        return GetDefaultDiffuseMaterial();
    const int ownerID = owner != nullptr ? owner->GetInstanceID() : 0;
    if (material->m_Owner.GetInstanceID() == ownerID)
        return material;
    // This reports the call but does not stop it; the copy is made all the same.
    if (!allowOutsidePlayMode && !IsWorldPlaying)
        ErrorStringObject("Instantiating material due to calling renderer.material during edit mode. This will leak "
                          "materials into the scene. You most likely want to use renderer.sharedMaterial instead.",
                          ownerID);
    Material* copy = material->CreateInstance();
    // Copying an instance for another owner adds the suffix again, as in "Wood (Instance)
    // (Instance)".
    copy->SetName((std::string(material->GetName()) + " (Instance)").c_str());
    copy->m_Shader = material->m_Shader;
    copy->m_Owner.SetInstanceID(ownerID);
    copy->ReleaseProperties();
    if (material->m_Properties != nullptr)
    {
        copy->m_Properties = KAVRI_NEW_ALIGNED(Tintral::PropertySheet, kMemShader, 16)(*material->m_Properties);
        // Points the new sheet at the copy's own flag, so that changing the copy invalidates the
        // copy's lists and not the source's.
        copy->m_Properties->SetCachedStateFlag(&copy->m_PropertiesDirty);
    }
    copy->m_CustomRenderQueue = material->m_CustomRenderQueue;
    copy->m_SavedProperties = material->m_SavedProperties;
    copy->m_ShaderKeywords = material->m_ShaderKeywords;
    copy->m_ShaderKeywordSet = material->m_ShaderKeywordSet;
    copy->m_StateKeyHash = material->m_StateKeyHash;
    copy->m_ShadowCasterHash = material->m_ShadowCasterHash;
    // Copied along with the hashes, so hashes that are out of date in the source are recomputed in
    // the copy as well.
    copy->m_HashesDirty = material->m_HashesDirty;
    copy->m_PropertiesDirty = true;
    return copy;
}
} // namespace Kavri
