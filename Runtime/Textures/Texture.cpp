/*
 * Shared behaviour of textures: sampling settings, device handles, links to texture environments,
 * and state held once for the whole class. A setter stores its value and calls ApplySettings,
 * which sends the sampling to the device and the mip bias to the linked environments. Anisotropy
 * passes through user limits derived from the current mode, so a change of mode or forced limits
 * rewrites those limits first and then reapplies the loaded textures. Reloads go through the
 * loaded textures first, then the callbacks for textures their owners reload, and last the notice
 * that textures were reloaded.
 */
#include "Runtime/Textures/Texture.h"
#include <algorithm>
#include <map>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/GfxDevice/ActiveColorSpace.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/ObjectModel/Modules/GlobalCallbacks.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"

namespace
{
const int kDefaultForcedMinAniso = 9;
const int kDefaultForcedMaxAniso = 16;

struct TextureClassState
{
    std::map<TextureID, Texture*> idMap;
    int masterTextureLimit = 0;
    int anisoMode = 1;
    int forcedMinAniso = kDefaultForcedMinAniso;
    int forcedMaxAniso = kDefaultForcedMaxAniso;
    // The limits GetEffectiveAniso reads. They are derived from anisoMode and the forced pair by
    // ApplyAnisoMode, so changing those fields alone has no effect on sampling.
    int userMinAniso = 1;
    int userMaxAniso = 16;
};

TextureClassState& ClassState()
{
    // A function-local static is built on the first call, so the state is ready even for code that
    // runs during static initialization.
    static TextureClassState state;
    return state;
}

// Every loaded texture (class 27 and derived), found by instance ID.
template<class Function> void ForEachLoadedTexture(Function function)
{
    // The objects are gathered before the first call and held as plain pointers, so the function
    // must not destroy a texture that is still to be visited.
    dynamic_array<Object*> objects(kMemTempAlloc);
    Object::FindObjectsOfType(ClassID(Texture), &objects);
    for (Object* object : objects)
        function(*static_cast<Texture*>(object));
}

// Procedural textures are reloaded by their materials (GlobalCallbacks::ownedTexturesReload), never
// by the class-wide reloads.
bool IsReloadedByTheClass(const Texture& texture) { return texture.GetClassID() != ClassID(ProceduralTexture); }
} // namespace

int TextureSettings::GetEffectiveAniso() const
{
    // Off and point filtering are tested before the limits, so forced anisotropy does not reach
    // them. With limits 9 and 16, a level of 0 gives 1, while a bilinear texture with level 1
    // gives 9.
    if (m_Aniso == 0 || m_FilterMode == kFilterPoint)
        return 1;
    const TextureClassState& state = ClassState();
    if (m_Aniso < state.userMinAniso)
        return state.userMinAniso;
    if (m_Aniso > state.userMaxAniso)
        return state.userMaxAniso;
    return m_Aniso;
}

void TextureSettings::Apply(TextureID texture, int dimension, bool hasMipMap, int colorSpace) const
{
    if (!IsGfxDevice())
        return;
    // Anisotropic filtering follows the footprint down the mip chain; a texture without one is
    // filtered at its base level alone (the device drops trilinear to bilinear there too), where
    // anisotropy only multiplies the taps: a software rasterizer pays some forty times the
    // frame's drawing for it.
    GetGfxDevice().SetTextureParams(texture, TextureDimension(dimension), m_FilterMode, m_WrapMode,
                                    hasMipMap ? GetEffectiveAniso() : 1, hasMipMap, colorSpace);
}

// Only stores the limits. Textures already on the device keep their old anisotropy until their
// settings are applied again, which ApplyAnisoMode does right after this call.
void SetUserAnisoLimits(int minimum, int maximum)
{
    TextureClassState& state = ClassState();
    state.userMinAniso = minimum;
    state.userMaxAniso = maximum;
    if (minimum < 1)
        ErrorString("gUserMinAniso < 1");
    if (maximum > 16)
        ErrorString("gUserMaxAniso > 16");
}

void GetUserAnisoLimits(int& minimum, int& maximum)
{
    minimum = ClassState().userMinAniso;
    maximum = ClassState().userMaxAniso;
}

// The ID is taken here but not entered in the class-wide map, so FindTextureByID does not find the
// texture until RegisterTextureID is called.
Texture::Texture(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_TexID(NewTextureID()), m_TexEnvUsers(label)
{
}

Texture::~Texture() = default;

void Texture::ApplySettings()
{
    m_TextureSettings.Apply(m_TexID, GetDimension(), HasMipMap(), GetActiveTextureColorSpace());
    // A changed mip bias takes effect through this call, since Apply does not send it.
    NotifyMipBiasChanged();
}

void Texture::MainThreadCleanup()
{
    // Must come before m_TexID is zeroed, because the ID is the key of the map entry.
    UnregisterTextureID(m_TexID);
    if (m_TexID != 0 && IsGfxDevice())
        GetRealGfxDevice().FreeTextureID(m_TexID);
    m_TexID = 0;
    // Environments hold a plain pointer back to this texture, so they are unlinked here rather
    // than left pointing at a destroyed object.
    ClearTexEnvUsers();
}

void Texture::CheckConsistency()
{
    // The bounds are the first and last enum values: a stored filter mode of 5 becomes 2
    // (trilinear), and -1 becomes 0 (point).
    m_TextureSettings.m_FilterMode = std::clamp(m_TextureSettings.m_FilterMode, 0, 2);
    m_TextureSettings.m_WrapMode = std::clamp(m_TextureSettings.m_WrapMode, 0, 1);
}

void Texture::Reset()
{
    Super::Reset();
    m_UsageMode = 0;
    m_ColorSpace = 0;
}

void Texture::SetFilterMode(int mode)
{
    if (m_TextureSettings.m_FilterMode == mode)
        return;
    m_TextureSettings.m_FilterMode = mode;
    ApplySettings();
}

void Texture::SetWrapMode(int mode)
{
    if (m_TextureSettings.m_WrapMode == mode)
        return;
    m_TextureSettings.m_WrapMode = mode;
    ApplySettings();
}

void Texture::SetAnisoLevel(int level)
{
    if (m_TextureSettings.m_Aniso == level)
        return;
    m_TextureSettings.m_Aniso = level;
    ApplySettings();
}

void Texture::SetMipMapBias(float bias)
{
    if (m_TextureSettings.m_MipBias == bias)
        return;
    m_TextureSettings.m_MipBias = bias;
    ApplySettings();
}

void Texture::SetUsageMode(int mode)
{
    if (m_UsageMode == mode)
        return;
    m_UsageMode = mode;
    ApplySettings();
}

void Texture::SetStoredColorSpace(int colorSpace)
{
    if (m_ColorSpace == colorSpace)
        return;
    m_ColorSpace = colorSpace;
    ApplySettings();
}

int Texture::GetActiveTextureColorSpace() const { return GetActiveColorSpace() == 1 ? m_ColorSpace : 0; }

void Texture::SetUVScale(float x, float y)
{
    m_UVScaleX = x;
    m_UVScaleY = y;
    // The scale reaches materials only through the linked environments; no device call is made for
    // it.
    NotifyUVScaleChanged();
}

void* Texture::GetNativeTexturePtr() const
{
    return IsGfxDevice() ? GetGfxDevice().GetNativeTexturePointer(m_TexID) : nullptr;
}

intptr_t Texture::GetNativeTextureID() const { return IsGfxDevice() ? GetGfxDevice().GetNativeTextureID(m_TexID) : 0; }

void DeleteDeviceTexture(TextureID texture)
{
    if (IsGfxDevice())
        GetGfxDevice().DeleteTexture(texture);
}

TextureID NewTextureID()
{
    return IsGfxDevice() ? GetRealGfxDevice().CreateTextureID() : GfxDevice::AllocateTextureID();
}

// The environment must not be linked to another texture at this point: its link fields are
// overwritten, and the other texture's list would still hold it.
void Texture::AddTexEnvUser(TextureEnvironmentLink* environment)
{
    // The size before the push is the slot the environment is about to take.
    environment->m_LinkIndex = int(m_TexEnvUsers.size());
    environment->m_LinkedTexture = this;
    // Capacity doubles from 1 (1, 2, 4, 8), so adding many users one at a time causes few
    // reallocations.
    if (m_TexEnvUsers.size() == m_TexEnvUsers.capacity())
        m_TexEnvUsers.reserve(m_TexEnvUsers.capacity() == 0 ? 1 : m_TexEnvUsers.capacity() * 2);
    m_TexEnvUsers.push_back(environment);
}

// Removes in constant time by moving the last entry into the freed slot, so the order of users is
// not kept. The index must be the environment's current m_LinkIndex. Removing index 1 from A, B,
// C, D leaves A, D, C, with D's index changed from 3 to 1.
void Texture::RemoveTexEnvUser(TextureEnvironmentLink* environment, int index)
{
    TextureEnvironmentLink* last = m_TexEnvUsers.back();
    m_TexEnvUsers[size_t(index)] = last;
    last->m_LinkIndex = index;
    last->m_LinkedTexture = this;
    m_TexEnvUsers.pop_back();
    // Clearing comes last because the environment may itself be the last entry, in which case the
    // lines above have just linked it again.
    environment->m_LinkedTexture = nullptr;
    environment->m_LinkIndex = 0;
}

void Texture::ClearTexEnvUsers()
{
    for (TextureEnvironmentLink* environment : m_TexEnvUsers)
    {
        environment->m_LinkedTexture = nullptr;
        environment->m_LinkIndex = 0;
    }
    m_TexEnvUsers.clear();
}

void Texture::NotifyMipBiasChanged()
{
    for (TextureEnvironmentLink* environment : m_TexEnvUsers)
        environment->SetMipBias(m_TextureSettings.m_MipBias);
}

void Texture::NotifyUVScaleChanged()
{
    for (TextureEnvironmentLink* environment : m_TexEnvUsers)
        environment->SetUVScale(m_UVScaleX, m_UVScaleY);
}

// The texture may be gone when this returns, so the caller must not use it afterwards. A count
// that goes from 0 to -1 destroys nothing.
void Texture::Release()
{
    if (--m_RefCount == 0)
        DestroySingleObject(this);
}

// A second registration of the same ID replaces the earlier texture.
void Texture::RegisterTextureID(TextureID texture) { ClassState().idMap[texture] = this; }

void Texture::UnregisterTextureID(TextureID texture) { ClassState().idMap.erase(texture); }

Texture* Texture::FindTextureByID(TextureID texture)
{
    const auto& map = ClassState().idMap;
    // Uses find rather than the index operator, which would insert a null entry for each unknown
    // ID.
    const auto found = map.find(texture);
    return found != map.end() ? found->second : nullptr;
}

void Texture::SetMasterTextureLimit(int limit, bool reloadAll)
{
    TextureClassState& state = ClassState();
    if (limit == state.masterTextureLimit)
        return;
    // Stored before the reload so that the uploads below see the new limit. With reloadAll false,
    // loaded textures are left as they are.
    state.masterTextureLimit = limit;
    if (!reloadAll)
        return;
    ForEachLoadedTexture([](Texture& texture) {
        if (!IsReloadedByTheClass(texture))
            return;
        // Unlike ReloadAll with its default arguments, this keeps the texture environments linked.
        texture.UnloadFromGfxDevice(false);
        texture.UploadToGfxDevice();
    });
    GlobalCallbacks::Get().ownedTexturesReload.Invoke(true, true);
    GlobalCallbacks::Get().texturesReloaded.Invoke();
}

int Texture::GetMasterTextureLimit() { return ClassState().masterTextureLimit; }

void Texture::ReloadAll(bool unload, bool load, bool forceUnloadAll, bool keepTexEnvUsers)
{
    ForEachLoadedTexture([&](Texture& texture) {
        if (!IsReloadedByTheClass(texture))
            return;
        // Unload and load are done texture by texture, not in two passes over all of them. A
        // caller can also ask for one half alone, for example unload before a device goes away and
        // load afterwards.
        if (unload)
        {
            texture.UnloadFromGfxDevice(forceUnloadAll);
            if (!keepTexEnvUsers)
                texture.ClearTexEnvUsers();
        }
        if (load)
            texture.UploadToGfxDevice();
    });
    GlobalCallbacks::Get().ownedTexturesReload.Invoke(unload, load);
    GlobalCallbacks::Get().texturesReloaded.Invoke();
}

namespace
{
// Turns the mode into user limits: 0 gives 1 to 1, 2 gives the forced pair, and any other value
// gives 1 to the forced maximum. With the defaults, a level of 4 is sent as 1, 9 or 4
// respectively.
void ApplyAnisoMode(int mode)
{
    const TextureClassState& state = ClassState();
    if (mode == 0)
        SetUserAnisoLimits(1, 1);
    else if (mode == 2)
        SetUserAnisoLimits(state.forcedMinAniso, state.forcedMaxAniso);
    else
        SetUserAnisoLimits(1, state.forcedMaxAniso);
    // The limits are read only when settings are applied, so each loaded texture is sent again.
    // Procedural textures are included, as nothing is reloaded here.
    ForEachLoadedTexture([](Texture& texture) { texture.ApplySettings(); });
}
} // namespace

void Texture::SetAnisoLimit(int mode)
{
    TextureClassState& state = ClassState();
    if (mode == state.anisoMode)
        return;
    state.anisoMode = mode;
    ApplyAnisoMode(mode);
}

int Texture::GetAnisoLimit() { return ClassState().anisoMode; }

void Texture::SetGlobalAnisoLimits(int forcedMin, int forcedMax)
{
    TextureClassState& state = ClassState();
    // The -1 values are replaced before the comparison, so passing -1 for both while the defaults
    // are in force returns early without touching any texture.
    if (forcedMin == -1)
        forcedMin = kDefaultForcedMinAniso;
    if (forcedMax == -1)
        forcedMax = kDefaultForcedMaxAniso;
    if (forcedMin == state.forcedMinAniso && forcedMax == state.forcedMaxAniso)
        return;
    state.forcedMinAniso = forcedMin;
    state.forcedMaxAniso = forcedMax;
    ApplyAnisoMode(state.anisoMode);
}

// Resets the numbers only: the ID map keeps its entries, and no texture is reapplied or reloaded.
void Texture::ResetClassState()
{
    TextureClassState& state = ClassState();
    state.masterTextureLimit = 0;
    state.anisoMode = 1;
    state.forcedMinAniso = kDefaultForcedMinAniso;
    state.forcedMaxAniso = kDefaultForcedMaxAniso;
    state.userMinAniso = 1;
    state.userMaxAniso = 16;
}

// Adds no field to the base object's data; the sampling settings are not transferred at this
// level.
template<class TransferFunction> void Texture::Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

IMPLEMENT_REGISTER_CLASS(Texture)
IMPLEMENT_OBJECT_SERIALIZE(Texture)
