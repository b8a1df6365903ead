/*
 * Keeps a material's stored values, the runtime property sheet built from them, its keywords and
 * its two hashes in step. Loading, Reset and SetShader with a shader go through BuildProperties,
 * which makes a fresh sheet and ends by computing the hashes. A sheet that was let go is built
 * again by the next getter or setter that needs it, through EnsurePropertiesExist. Value setters
 * change the stored entry first and the sheet second, then mark the hashes stale if the shader may
 * read that property. Two flags carry this state: m_PropertiesDirty says that recorded pass
 * set-ups are out of date, m_HashesDirty that the hashes must be computed before they are next
 * handed out.
 */
#include "Runtime/Shaders/Material.h"
#include <algorithm>
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/GfxDevice/ActiveColorSpace.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/Shaders/Language/PassApplication.h"
#include "Runtime/Shaders/Language/PassStateHash.h"
#include "Runtime/Shaders/Language/ErrorShader.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/Language/ShaderTags.h"
#include "Runtime/Shaders/PropertySheet.h"

using Tintral::FastPropertyName;

// Makes one entry for each declared property of a type handled below; other types leave no entry,
// so lookups of them answer null. The caller owns the new sheet; Material gives its own up in
// ReleaseProperties.
Tintral::PropertySheet* CreateShaderPropertySheet(const RuntimeShader& shader)
{
    Tintral::PropertySheet* sheet = KAVRI_NEW_ALIGNED(Tintral::PropertySheet, kMemShader, 16)();
    for (const ParsedProperty& property : shader.properties)
    {
        const FastPropertyName name(property.name.c_str());
        const float* v = property.defaultValue;
        switch (property.type)
        {
            case kParsedPropertyColor:
                sheet->SetVector(name, Vector4f(v[0], v[1], v[2], v[3]));
                sheet->AddColorProperty(name);
                break;
            case kParsedPropertyVector: sheet->SetVector(name, Vector4f(v[0], v[1], v[2], v[3])); break;
            // A range is held as a plain float: only v[0] is taken. A float is marked for
            // conversion only when flagged as gamma, while a colour always is and a plain vector
            // never is.
            case kParsedPropertyFloat:
            case kParsedPropertyRange:
                sheet->SetFloat(name, v[0]);
                if ((property.flags & kPropertyGamma) != 0)
                    sheet->AddColorProperty(name);
                break;
            case kParsedPropertyTexture:
                sheet->AddTexEnv(name, Tintral::TexEnv(property.defaultTexture.c_str(), property.textureDimension));
                break;
            default: break;
        }
    }
    return sheet;
}

namespace Kavri
{
namespace
{
// What a declared property is, for the check of stored values against the shader.
const char* DeclaredKind(const Tintral::PropertySheet& defaults, FastPropertyName name)
{
    // Looks the name up kind by kind in a sheet that must hold only declared defaults. Null means
    // that the shader declares no float, vector or texture of this name, which keeps the mismatch
    // report silent.
    if (defaults.GetFloat(name) != nullptr)
        return "a float";
    if (defaults.GetVector(name) != nullptr)
        return "a colour or vector";
    if (defaults.GetTexEnv(name) != nullptr)
        return "a texture";
    return nullptr;
}
} // namespace

Material::Material(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

Material::~Material()
{
    // The recorded lists go first, then the link to the list of materials holding them.
    // ReleaseProperties must run before the members die, because the sheet points at
    // m_PropertiesDirty.
    InvalidateDisplayLists();
    RemoveFromAllCachedMaterials();
    ReleaseProperties();
}

void Material::MainThreadCleanup()
{
    // Only the sheet's hold on its textures ends here; the sheet itself stays in m_Properties
    // until ReleaseProperties.
    if (m_Properties != nullptr)
        m_Properties->ReleaseTexEnvUsers();
    RemoveFromAllCachedMaterials();
    Super::MainThreadCleanup();
}

// Only the sources are stored: the keyword text, but not the keyword set, the runtime sheet or the
// hashes. AwakeFromLoad derives those again, so a new derived member needs its rebuild there.
template<class TransferFunction> void Material::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(5);
    transfer.Transfer(m_Shader, "m_Shader");
    transfer.Transfer(m_ShaderKeywords, "m_ShaderKeywords");
    transfer.Transfer(m_LightmapFlags, "m_LightmapFlags");
    transfer.Transfer(m_CustomRenderQueue, "m_CustomRenderQueue");
    transfer.Transfer(m_SavedProperties, "m_SavedProperties");
}

IMPLEMENT_REGISTER_CLASS(Material)
IMPLEMENT_OBJECT_SERIALIZE(Material)

void Material::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The set must be parsed before BuildProperties, since the shadow-caster hash computed at its
    // end takes the keywords from the set and not from the text.
    ShaderKeywordSetFromString(m_ShaderKeywords.c_str(), m_ShaderKeywordSet);
    // An instance ID of 0 means that no shader was ever referenced, which is not an error; only an
    // ID that does not resolve is logged.
    if (m_Shader.GetInstanceID() != 0 && GetShader() == nullptr)
        ErrorStringObject(Format("Material '%s' has a missing shader: it draws with the error shader.", GetName()),
                          GetInstanceID());
    ReleaseProperties();
    // Set even if no sheet can be built below, so that pass set-ups recorded from the values
    // before the load are not replayed.
    m_PropertiesDirty = true;
    BuildProperties();
}

void Material::Reset()
{
    Super::Reset();
    // A negative queue hands the choice to the shader (GetActualRenderQueue). The shader
    // reference, the keyword text and m_LightmapFlags are not changed in this method.
    m_CustomRenderQueue = -1;
    ReleaseProperties();
    m_PropertiesDirty = true;
    // Must be emptied before BuildProperties, which would otherwise assign the old stored values
    // to the new sheet.
    m_SavedProperties.Clear();
    ShaderKeywordSetFromString(m_ShaderKeywords.c_str(), m_ShaderKeywordSet);
    BuildProperties();
}

Shader* Material::GetShader() const { return m_Shader; }

const RuntimeShader* Material::GetRuntimeShader() const
{
    if (const Shader* shader = GetShader())
        return shader->GetRuntimeShader();
    return GetErrorShader().get();
}

void Material::SetShader(Shader* shader)
{
    // Assigned before the rebuild, because BuildProperties finds the shader, and so the defaults
    // and the hashes, through this reference.
    m_Shader = shader;
    // Lists recorded with the old shader must not play for the new one (the error shader's,
    // without a shader).
    InvalidateDisplayLists();
    if (shader != nullptr)
        BuildProperties();
}

int Material::GetPassCount() const
{
    const RuntimeShader* runtime = GetRuntimeShader();
    // An active index outside the list counts as no passes: with two sub-shaders, -1 and 2 both
    // give 0. The sign is tested before the cast to an unsigned type.
    if (runtime == nullptr || runtime->activeSubShader < 0 ||
        size_t(runtime->activeSubShader) >= runtime->subShaders.size())
        return 0;
    return int(runtime->subShaders[size_t(runtime->activeSubShader)].passes.size());
}

int Material::GetTag(int tagID, bool currentSubShaderOnly) const
{
    // Asks the material's own shader and not GetRuntimeShader, so the error shader's tags never
    // answer for a missing shader.
    const Shader* shader = GetShader();
    const RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr)
        return -1;
    for (size_t i = 0; i < runtime->subShaders.size(); ++i)
    {
        if (currentSubShaderOnly && int(i) != runtime->activeSubShader)
            continue;
        const ShaderTagMap& tags = runtime->subShaders[i].tags;
        const auto found = tags.find(tagID);
        if (found != tags.end())
            return found->second;
    }
    return -1;
}

std::string Material::GetTag(const char* tag, bool currentSubShaderOnly, const std::string& defaultValue) const
{
    // Both the tag's name and its value are IDs from the one registry. ID 0 is a real value, so
    // only a negative result means not found. Asking for a name not seen before interns it.
    const int value = GetTag(GetShaderTagID(tag), currentSubShaderOnly);
    return value < 0 ? defaultValue : GetShaderTagName(value);
}

int Material::GetActualRenderQueue() const
{
    // 0 is a valid custom queue, hence the test for 0 or more; 2000 is the answer when there is no
    // runtime shader to ask.
    if (m_CustomRenderQueue >= 0)
        return m_CustomRenderQueue;
    const RuntimeShader* runtime = GetRuntimeShader();
    return runtime != nullptr ? runtime->shaderRenderQueue : 2000;
}

void Material::ReleaseProperties()
{
    if (m_Properties == nullptr)
        return;
    // The sheet holds a pointer to this material's m_PropertiesDirty. It is cut before the
    // release, so a sheet still held elsewhere cannot reach into a material that is gone.
    m_Properties->SetCachedStateFlag(nullptr);
    m_Properties->Release();
    m_Properties = nullptr;
}

// Logs a stored value only when the shader declares the same name as another kind, for example a
// stored float whose name is declared as a texture. Stored names that the shader does not declare
// are passed over silently. It changes nothing.
void Material::ReportMismatchedSavedProperties(const Tintral::PropertySheet& defaults) const
{
    const Shader* shader = GetShader();
    const char* shaderName = shader != nullptr ? shader->GetShaderName().c_str() : "error shader";
    auto report = [&](FastPropertyName name, const char* storedAs, bool matches) {
        const char* declared = DeclaredKind(defaults, name);
        if (declared != nullptr && !matches)
            ErrorStringObject(Format("Material '%s': property '%s' is stored as %s but shader '%s' declares %s; the "
                                     "stored value is ignored.",
                                     GetName(), name.GetName(), storedAs, shaderName, declared),
                              GetInstanceID());
    };
    for (const auto& [name, value] : m_SavedProperties.m_Floats)
        report(name, "a float", defaults.GetFloat(name) != nullptr);
    for (const auto& [name, value] : m_SavedProperties.m_Colors)
        report(name, "a colour", defaults.GetVector(name) != nullptr);
    for (const auto& [name, value] : m_SavedProperties.m_TexEnvs)
        report(name, "a texture", defaults.GetTexEnv(name) != nullptr);
}

void Material::BuildProperties()
{
    // The old sheet goes before the runtime shader is looked up, so if there is none m_Properties
    // stays null and the next EnsurePropertiesExist tries again. Pointers from GetProperties or
    // GetWritableProperties must not be kept across this call.
    ReleaseProperties();
    const RuntimeShader* runtime = GetRuntimeShader();
    if (runtime == nullptr)
        return;
    m_Properties = CreateShaderPropertySheet(*runtime);
    m_Properties->SetCachedStateFlag(&m_PropertiesDirty);
    // The check and AddMissingShaderProperties need the sheet while it holds only the declared
    // defaults, so both come before the stored values are assigned over them.
    ReportMismatchedSavedProperties(*m_Properties);
    m_SavedProperties.AddMissingShaderProperties(*m_Properties);
    m_SavedProperties.AssignDefinedPropertiesTo(*m_Properties);
    // Comes last, because the hashes are taken from the finished sheet.
    UpdateHashes();
}

// Leaves m_Properties null when there is no runtime shader, so callers still have to test the
// pointer.
void Material::EnsurePropertiesExist()
{
    if (m_Properties == nullptr)
        BuildProperties();
}

const Tintral::PropertySheet* Material::GetProperties()
{
    EnsurePropertiesExist();
    return m_Properties;
}

Tintral::PropertySheet* Material::GetWritableProperties()
{
    EnsurePropertiesExist();
    // Marked on every request, before any write and even if the new value equals the old one, so
    // ask for the writable sheet only in order to change it.
    m_PropertiesDirty = true;
    return m_Properties;
}

// The stored values stay, and the next use builds the sheet from them. The hashes need no mark,
// because that rebuild computes them.
void Material::ClearProperties()
{
    ReleaseProperties();
    m_PropertiesDirty = true;
}

void Material::ReleaseAllMaterialsPropertySheets()
{
    std::vector<Object*> materials;
    Object::FindObjectsOfType(ClassID(Material), &materials);
    for (Object* object : materials)
        static_cast<Material*>(object)->ClearProperties();
}

void Material::CopyPropertiesFromMaterial(Material& other)
{
    // Copies the stored values and the sheet only; shader, keywords and queue stay this material's
    // own.
    m_SavedProperties = other.m_SavedProperties;
    ReleaseProperties();
    // The other sheet is copied and not rebuilt from the stored values, since it can hold values
    // that are not stored, such as matrices. It is therefore built first if it had been let go.
    other.EnsurePropertiesExist();
    if (other.m_Properties != nullptr)
    {
        m_Properties = KAVRI_NEW_ALIGNED(Tintral::PropertySheet, kMemShader, 16)(*other.m_Properties);
        // The new sheet has to point at this material's flag, not at the other's.
        m_Properties->SetCachedStateFlag(&m_PropertiesDirty);
    }
    m_PropertiesDirty = true;
    // BuildProperties is bypassed here, so nothing has computed hashes for the new values; the
    // next hash getter does.
    m_HashesDirty = true;
}

size_t Material::GetRuntimeMemorySize() const
{
    return m_Properties != nullptr ? size_t(m_Properties->GetMemoryUsage()) : 0;
}

// Property values. Without a runtime sheet (the shader's runtime form is dropped) only the
// stored values change and the getters answer the defaults.

void Material::SetFloat(FastPropertyName name, float value)
{
    if (auto saved = m_SavedProperties.m_Floats.find(name); saved != m_SavedProperties.m_Floats.end())
        saved->second = value;
    Tintral::PropertySheet* sheet = GetWritableProperties();
    if (sheet == nullptr)
        return;
    // The stored entry keeps the value as given, while the sheet gets the converted one. For a
    // gamma-marked float set to 0.5 in linear colour space, the store holds 0.5 and the sheet
    // GammaToLinearSpace(0.5). Later rebuilds depend on the store staying unconverted.
    sheet->SetFloat(name, UsesLinearConversion(*sheet, name) ? GammaToLinearSpace(value) : value);
    UpdateHashesOnPropertyChange(name);
}

void Material::SetColor(FastPropertyName name, const ColorRGBAf& color)
{
    if (auto saved = m_SavedProperties.m_Colors.find(name); saved != m_SavedProperties.m_Colors.end())
        saved->second = color;
    Tintral::PropertySheet* sheet = GetWritableProperties();
    if (sheet == nullptr)
        return;
    const ColorRGBAf value = UsesLinearConversion(*sheet, name) ? GammaToLinearSpaceColor(color) : color;
    sheet->SetVector(name, Vector4f(value.r, value.g, value.b, value.a));
    UpdateHashesOnPropertyChange(name);
}

void Material::SetColorIndexed(FastPropertyName name, int component, float value)
{
    if (component < 0 || component > 3)
    {
        ErrorStringObject(Format("Material '%s': colour component %d of '%s' is out of range 0 to 3.", GetName(),
                                 component, name.GetName()),
                          GetInstanceID());
        return;
    }
    // Indexing from r relies on the colour being four consecutive floats in the order r, g, b, a;
    // component 2 is b.
    if (auto saved = m_SavedProperties.m_Colors.find(name); saved != m_SavedProperties.m_Colors.end())
        (&saved->second.r)[component] = value;
    Tintral::PropertySheet* sheet = GetWritableProperties();
    if (sheet == nullptr)
        return;
    sheet->SetVectorComponent(name, component, UsesLinearConversion(*sheet, name) ? GammaToLinearSpace(value) : value);
    UpdateHashesOnPropertyChange(name);
}

// Nothing is written to the stored values, so a matrix lives only in the runtime sheet and is lost
// when the sheet is next built, for example after ClearProperties or SetShader.
void Material::SetMatrix(FastPropertyName name, const Matrix4x4f& matrix)
{
    Tintral::PropertySheet* sheet = GetWritableProperties();
    if (sheet == nullptr)
        return;
    sheet->SetMatrix(name, matrix);
    UpdateHashesOnPropertyChange(name);
}

void Material::SetTexture(FastPropertyName name, Texture* texture)
{
    // The store keeps an instance ID and not a pointer; GetTexture resolves it again at each call.
    if (auto saved = m_SavedProperties.m_TexEnvs.find(name); saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Texture.instanceID = GetSavedTextureInstanceID(texture);
    // Returns before GetWritableProperties, so without a runtime shader neither an existing sheet
    // nor m_PropertiesDirty is touched.
    if (GetRuntimeShader() == nullptr)
        return;
    Tintral::PropertySheet* sheet = GetWritableProperties();
    if (sheet == nullptr)
        return;
    sheet->SetTexture(name, texture);
    UpdateHashesOnPropertyChange(name);
}

void Material::SetTextureOffset(FastPropertyName name, const Vector2f& offset)
{
    if (auto saved = m_SavedProperties.m_TexEnvs.find(name); saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Offset = offset;
    if (Tintral::PropertySheet* sheet = GetWritableProperties())
    {
        sheet->SetTextureOffset(name, offset.x, offset.y);
        UpdateHashesOnPropertyChange(name);
    }
}

void Material::SetTextureScale(FastPropertyName name, const Vector2f& scale)
{
    if (auto saved = m_SavedProperties.m_TexEnvs.find(name); saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Scale = scale;
    if (Tintral::PropertySheet* sheet = GetWritableProperties())
    {
        sheet->SetTextureScale(name, scale.x, scale.y);
        UpdateHashesOnPropertyChange(name);
    }
}

void Material::SetTextureScaleAndOffsetIndexed(FastPropertyName name, int index, float value)
{
    if (index < 0 || index > 3)
    {
        ErrorStringObject(Format("Material '%s': scale and offset component %d of '%s' is out of range 0 to 3.",
                                 GetName(), index, name.GetName()),
                          GetInstanceID());
        return;
    }
    if (auto saved = m_SavedProperties.m_TexEnvs.find(name); saved != m_SavedProperties.m_TexEnvs.end())
    {
        // The upper half of the index picks the pair and its parity the axis: 1 is scale y, 2 is
        // offset x, 3 is offset y.
        Vector2f& pair = index < 2 ? saved->second.m_Scale : saved->second.m_Offset;
        (index % 2 == 0 ? pair.x : pair.y) = value;
    }
    if (Tintral::PropertySheet* sheet = GetWritableProperties())
    {
        sheet->SetTextureScaleOffsetComponent(name, index, value);
        UpdateHashesOnPropertyChange(name);
    }
}

float Material::GetFloat(FastPropertyName name)
{
    const Tintral::PropertySheet* sheet = GetProperties();
    const float* value = sheet != nullptr ? sheet->GetFloat(name) : nullptr;
    // Null covers both a missing sheet and an unknown name, so the sheet is known to exist below
    // this test. The conversion made by SetFloat is then undone, so callers read back gamma
    // values.
    if (value == nullptr)
        return 0.0f;
    return UsesLinearConversion(*sheet, name) ? LinearToGammaSpace(*value) : *value;
}

// Plain vectors can be read this way too and come back unconverted, since only marked properties
// are converted. An unknown name gives all zeros, alpha included.
ColorRGBAf Material::GetColor(FastPropertyName name)
{
    const Tintral::PropertySheet* sheet = GetProperties();
    const Vector4f* value = sheet != nullptr ? sheet->GetVector(name) : nullptr;
    if (value == nullptr)
        return ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    const ColorRGBAf color(value->x, value->y, value->z, value->w);
    return UsesLinearConversion(*sheet, name) ? LinearToGammaSpaceColor(color) : color;
}

Matrix4x4f Material::GetMatrix(FastPropertyName name)
{
    const Tintral::PropertySheet* sheet = GetProperties();
    const Matrix4x4f* value = sheet != nullptr ? sheet->GetMatrix(name) : nullptr;
    return value != nullptr ? *value : Matrix4x4f::identity;
}

Texture* Material::GetTexture(FastPropertyName name)
{
    // The sheet is not read here, but building it runs AddMissingShaderProperties on the stored
    // values, so it must happen before the search.
    EnsurePropertiesExist();
    const auto saved = m_SavedProperties.m_TexEnvs.find(name);
    return saved != m_SavedProperties.m_TexEnvs.end() ? ResolveSavedTexture(saved->second.m_Texture.instanceID)
                                                      : nullptr;
}

Vector2f Material::GetTextureScale(FastPropertyName name)
{
    const Tintral::PropertySheet* sheet = GetProperties();
    if (const Tintral::TexEnv* env = sheet != nullptr ? sheet->GetTexEnv(name) : nullptr)
        return Vector2f(env->GetScaleX(), env->GetScaleY());
    // Reached when there is no sheet or it has no such texture; a stored entry then still answers,
    // and without one the scale is 1, 1.
    const auto saved = m_SavedProperties.m_TexEnvs.find(name);
    return saved != m_SavedProperties.m_TexEnvs.end() ? saved->second.m_Scale : Vector2f(1.0f, 1.0f);
}

Vector2f Material::GetTextureOffset(FastPropertyName name)
{
    const Tintral::PropertySheet* sheet = GetProperties();
    if (const Tintral::TexEnv* env = sheet != nullptr ? sheet->GetTexEnv(name) : nullptr)
        return Vector2f(env->GetOffsetX(), env->GetOffsetY());
    const auto saved = m_SavedProperties.m_TexEnvs.find(name);
    return saved != m_SavedProperties.m_TexEnvs.end() ? saved->second.m_Offset : Vector2f(0.0f, 0.0f);
}

bool Material::HasProperty(FastPropertyName name)
{
    // Only the runtime sheet is asked, so without one the answer is false even for names that are
    // stored.
    const Tintral::PropertySheet* sheet = GetProperties();
    return sheet != nullptr && sheet->HasProperty(name);
}

// Keywords.

void Material::DidModifyShaderKeywordSet()
{
    // The text follows the set, so it must be rewritten after each change or the change would not
    // be saved. The hashes go stale because the shadow-caster hash takes the keywords in.
    ShaderKeywordSetToString(m_ShaderKeywordSet, m_ShaderKeywords);
    m_HashesDirty = true;
}

void Material::EnableKeyword(const char* name)
{
    const int index = CreateShaderKeyword(name);
    // Returning here leaves the text exactly as it was loaded and the hashes valid when nothing
    // changes.
    if (m_ShaderKeywordSet.IsEnabled(index))
        return;
    m_ShaderKeywordSet.Enable(index);
    DidModifyShaderKeywordSet();
}

void Material::DisableKeyword(const char* name)
{
    const int index = CreateShaderKeyword(name);
    if (!m_ShaderKeywordSet.IsEnabled(index))
        return;
    m_ShaderKeywordSet.Disable(index);
    DidModifyShaderKeywordSet();
}

bool Material::IsKeywordEnabled(const char* name) const
{
    return m_ShaderKeywordSet.IsEnabled(CreateShaderKeyword(name));
}

void Material::SetShaderKeywords(const ShaderKeywordSet& set)
{
    if (set == m_ShaderKeywordSet)
        return;
    m_ShaderKeywordSet = set;
    DidModifyShaderKeywordSet();
}

void Material::SetShaderKeywords(const char* text)
{
    // Parsed into a local set first, so the text may be the material's own keyword string, which
    // is rewritten only afterwards. Text that parses to the current set changes nothing.
    ShaderKeywordSet set;
    ShaderKeywordSetFromString(text, set);
    SetShaderKeywords(set);
}

void Material::GetShaderKeywordNames(std::vector<KavriStr>& names) const
{
    GetShaderKeywordSetNames(m_ShaderKeywordSet, names);
}

void Material::SetShaderKeywordNames(const std::vector<KavriStr>& names)
{
    KavriStr text;
    ShaderKeywordNamesToString(names, text);
    SetShaderKeywords(text.c_str());
}

// Hashes.

void Material::UpdateHashes()
{
    // The results are zeroed and the flag cleared before the early returns, so a material without
    // a shader or sheet answers 0 and does not retry at every call. BuildProperties calls this
    // again once a sheet exists.
    m_ShadowCasterHash = 0;
    m_StateKeyHash = 0;
    m_HashesDirty = false;
    const Shader* shader = GetShader();
    if (shader == nullptr || m_Properties == nullptr)
        return;
    const RuntimeShader* runtime = shader->GetRuntimeShader();
    if (runtime == nullptr)
        return;
    Tintral::ShaderPassContext& context = GetDefaultPassContext();
    // The caster pass's state hash: what its programs are given for the material's keywords.
    if (const RuntimePass* caster = shader->GetShadowCasterPass())
        m_ShadowCasterHash = ComputePassStateHash(*caster, m_ShaderKeywordSet, m_Properties, context);
    // Covers only the values that the shader's states read; unlike the caster hash above, it is
    // not given the keywords.
    m_StateKeyHash = HashStatePropertyValues(runtime->statePropertyIDs, m_Properties, context);
}

// Only marks the hashes and computes nothing, so a run of setters costs one computation at the
// next hash getter. For example, with statePropertyIDs 12 and 40 and no caster pass, setting
// property 12 marks them stale and setting 13 does not.
void Material::UpdateHashesOnPropertyChange(FastPropertyName name)
{
    const Shader* shader = GetShader();
    if (shader == nullptr || m_Properties == nullptr)
        return;
    const RuntimeShader* runtime = shader->GetRuntimeShader();
    if (runtime == nullptr)
        return;
    auto holds = [&](const std::vector<int32_t>& ids) {
        return std::find(ids.begin(), ids.end(), name.index) != ids.end();
    };
    // The caster's programs may read any property (their bindings are the variants'), so a caster
    // with programs takes every change as one it may depend on.
    const RuntimePass* caster = shader->GetShadowCasterPass();
    if ((caster != nullptr && (PassStateHashReadsProperties(*caster) || holds(caster->state.statePropertyIDs))) ||
        holds(runtime->statePropertyIDs))
        m_HashesDirty = true;
}

uint32_t Material::GetStateKeyHash()
{
    // May build the sheet, which computes the hashes and clears the flag; the test after it then
    // catches changes made to a sheet that already existed.
    EnsurePropertiesExist();
    if (m_HashesDirty)
        UpdateHashes();
    return m_StateKeyHash;
}

uint32_t Material::GetShadowCasterHash()
{
    EnsurePropertiesExist();
    if (m_HashesDirty)
        UpdateHashes();
    return m_ShadowCasterHash;
}

// Feeds fields one by one, so struct padding never enters the sum. One stored texture, two floats
// and one colour make 4 + 16 + 24 + 16 + 20 = 80 bytes. The order of feeding counts, so moving a
// loop changes every result. Queue, lightmap flags and values held only in the runtime sheet do
// not take part.
uint32_t Material::ComputeCRC() const
{
    uint32_t crc = kCRC32Start;
    auto feed = [&crc](const void* data, size_t size) { crc = CRC32Update(crc, data, size); };
    const int32_t shaderID = m_Shader.GetInstanceID();
    feed(&shaderID, 4);
    // The 16 is the number of bytes read from the keyword words and must change together with the
    // size of that array.
    feed(m_ShaderKeywordSet.words, 16);
    for (const auto& [name, tex] : m_SavedProperties.m_TexEnvs)
    {
        feed(&name.index, 4);
        feed(&tex.m_Scale, 8);
        feed(&tex.m_Offset, 8);
        feed(&tex.m_Texture.instanceID, 4);
    }
    for (const auto& [name, value] : m_SavedProperties.m_Floats)
    {
        feed(&name.index, 4);
        feed(&value, 4);
    }
    for (const auto& [name, color] : m_SavedProperties.m_Colors)
    {
        feed(&name.index, 4);
        feed(&color, 16);
    }
    return CRC32Finish(crc);
}

} // namespace Kavri
