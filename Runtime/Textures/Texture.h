#pragma once
// Texture (class 27, abstract): the base of every texture asset. It owns the device handle
// (TextureID), the sampling settings and their application to the device, the stored colour
// space and usage mode, the texel size and UV scale, the texture environments of materials that
// show it, and a script-side retain count. Class-wide it maps TextureIDs to textures, keeps the
// master texture limit (top mip levels that uploads skip) and the anisotropy policy, and reloads
// every texture on the device at once after a device reset or a quality change.
#include <cstdint>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"
#include "Runtime/SerializationTransfer/Transfer/SerializeTraits.h"
#include "Runtime/Shaders/TexEnv.h" // TextureEnvironmentLink: the texture side of a texture environment

class ImageReference;
class SharedTextureData;
class Texture;

// Sampling settings, stored as "m_TextureSettings" of type "GLTextureSettings" by every texture
// kind: four 32-bit values in this order.
struct TextureSettings
{
    enum
    {
        kFilterPoint = 0,
        kFilterBilinear = 1,
        kFilterTrilinear = 2
    };
    enum
    {
        kWrapRepeat = 0,
        kWrapClamp = 1
    };

    int m_FilterMode = kFilterBilinear;
    int m_Aniso = 1; // 0 or 1: off
    float m_MipBias = 0.0f;
    int m_WrapMode = kWrapRepeat;

    DECLARE_SERIALIZE(GLTextureSettings)

    void Reset() { *this = TextureSettings(); }
    // The anisotropy the device is sent: 1 when off or point-filtered, else m_Aniso within the
    // user limits.
    int GetEffectiveAniso() const;
    // Sends the settings (not the mip bias, which travels through the texture environments);
    // anisotropy only to a texture with mip maps.
    void Apply(TextureID texture, int dimension, bool hasMipMap, int colorSpace) const;
};

template<class TransferFunction> void TextureSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_FilterMode, "m_FilterMode");
    transfer.Transfer(m_Aniso, "m_Aniso");
    transfer.Transfer(m_MipBias, "m_MipBias");
    transfer.Transfer(m_WrapMode, "m_WrapMode");
}

class Texture : public NamedObject
{
    REGISTER_ABSTRACT_CLASS(Texture, NamedObject)
    DECLARE_OBJECT_SERIALIZE(Texture)

public:
    Texture(MemLabelId label, ObjectCreationMode mode);
    ~Texture() override;

    // --- Virtual operations added after Object's, in this order ---
    virtual int GetDimension() const = 0;
    virtual bool ExtractImage(ImageReference& image, int imageIndex = 0) const = 0;
    virtual TextureID GetUnscaledTextureID() const { return m_TexID; }
    virtual int GetDataWidth() const = 0;
    virtual int GetDataHeight() const = 0;
    virtual bool IsNPOTAllowed() const { return false; }
    virtual int GetGLWidth() const { return GetDataWidth(); }
    virtual int GetGLHeight() const { return GetDataHeight(); }
    virtual bool HasMipMap() const { return m_MipMap; }
    virtual int CountMipmaps() const = 0;
    virtual void ApplySettings();
    virtual void UnloadFromGfxDevice(bool forceUnloadAll) = 0;
    virtual void UploadToGfxDevice() = 0;
    // The texture's stored data could not be made into a picture (a movie whose bytes are no
    // movie): renderers showing it say so, naming their object.
    virtual bool IsDataDamaged() const { return false; }

    void MainThreadCleanup() override;
    void CheckConsistency() override;
    void Reset() override;

    // Settings: each setter does nothing for the current value, else stores it and applies.
    void SetFilterMode(int mode);
    void SetWrapMode(int mode);
    void SetAnisoLevel(int level);
    void SetMipMapBias(float bias);
    void SetUsageMode(int mode);
    void SetStoredColorSpace(int colorSpace);
    void SetUsageModeNoDirtyNoApply(int mode) { m_UsageMode = mode; }
    void SetStoredColorSpaceNoDirtyNoApply(int colorSpace) { m_ColorSpace = colorSpace; }

    const TextureSettings& GetSettings() const { return m_TextureSettings; }
    TextureSettings& GetSettings() { return m_TextureSettings; }
    int GetFilterMode() const { return m_TextureSettings.m_FilterMode; }
    int GetWrapMode() const { return m_TextureSettings.m_WrapMode; }
    int GetAnisoLevel() const { return m_TextureSettings.m_Aniso; }
    float GetMipMapBias() const { return m_TextureSettings.m_MipBias; }
    int GetUsageMode() const { return m_UsageMode; }
    int GetStoredColorSpace() const { return m_ColorSpace; }
    // The stored colour space when the player renders in linear space, else 0.
    int GetActiveTextureColorSpace() const;
    TextureID GetTextureID() const { return m_TexID; }
    float GetUVScaleX() const { return m_UVScaleX; }
    float GetUVScaleY() const { return m_UVScaleY; }
    float GetTexelSizeX() const { return m_TexelSizeX; }
    float GetTexelSizeY() const { return m_TexelSizeY; }
    void SetUVScale(float x, float y);
    void SetTexelSize(float x, float y)
    {
        m_TexelSizeX = x;
        m_TexelSizeY = y;
    }
    void* GetNativeTexturePtr() const;
    intptr_t GetNativeTextureID() const;

    // Texture environments that show this texture.
    void AddTexEnvUser(TextureEnvironmentLink* environment);
    void RemoveTexEnvUser(TextureEnvironmentLink* environment, int index);
    void ClearTexEnvUsers();
    int GetTexEnvUserCount() const { return int(m_TexEnvUsers.size()); }
    void NotifyMipBiasChanged();
    void NotifyUVScaleChanged();

    // The script-side retain count; the release that brings it from 1 to 0 destroys the texture.
    void Retain() { ++m_RefCount; }
    void Release();
    int GetRefCount() const { return m_RefCount; }

    // --- Class-wide ---
    static Texture* FindTextureByID(TextureID texture);
    static void SetMasterTextureLimit(int limit, bool reloadAll = true);
    static int GetMasterTextureLimit();
    static void ReloadAll(bool unload = true, bool load = true, bool forceUnloadAll = false,
                          bool keepTexEnvUsers = false);
    // 0 off, 1 per texture, 2 forced on.
    static void SetAnisoLimit(int mode);
    static int GetAnisoLimit();
    // -1 stands for the defaults (9, 16).
    static void SetGlobalAnisoLimits(int forcedMin, int forcedMax);
    // Back to the state at start-up (mode 1, forced 9 and 16, user limits 1 and 16, limit 0).
    static void ResetClassState();

protected:
    // Records (texture, this) in the class-wide map (the concrete classes' uploads do this).
    void RegisterTextureID(TextureID texture);
    static void UnregisterTextureID(TextureID texture);

    TextureSettings m_TextureSettings;
    TextureID m_TexID;
    SharedTextureData* m_TexData = nullptr;
    int m_UsageMode = 0;
    int m_ColorSpace = 0;
    int m_RefCount = 0;
    float m_UVScaleX = 1.0f;
    float m_UVScaleY = 1.0f;
    float m_TexelSizeX = 1.0f;
    float m_TexelSizeY = 1.0f;
    dynamic_array<TextureEnvironmentLink*> m_TexEnvUsers;
    bool m_MipMap = false;
};

// A texture ID from the real device, or from the same process-wide counter while there is no
// device. Textures made without a device are never uploaded: every device call of the texture
// classes is skipped then.
TextureID NewTextureID();
// DeleteTexture on the current device, when there is one.
void DeleteDeviceTexture(TextureID texture);

// The clamp TextureSettings::Apply puts on anisotropy; values outside 1..16 are logged and kept.
void SetUserAnisoLimits(int minimum, int maximum);
void GetUserAnisoLimits(int& minimum, int& maximum);

// Fills the class-table rows of the texture family (textures, 2D textures, cubemaps, volume and
// sparse textures, web camera textures, and the stand-ins of the texture kinds still to come), so
// that they are registered in their place among the core and module classes. Call it before the
// classes are registered.
void RegisterTextureClasses();
