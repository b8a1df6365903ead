#pragma once
// RenderTexture (class 84): a texture the device draws into. Its pixels live only on the device:
// the object holds the settings of its surfaces (size, colour format, depth buffer,
// anti-aliasing, dimension, mip maps, sRGB) and up to three surface handles (colour, the
// single-sample colour an anti-aliased colour resolves into, depth). The settings are free while
// no surface exists and frozen while the texture is created; Create makes the surfaces (directly,
// or on first activation or grab) and Release destroys them.
//
// Activation (SetActive and friends) makes a texture's surfaces, or the back buffer's, the
// device's render targets; the device records which texture is active.
#include <cstdint>
#include "Runtime/Foundation/Containers/LinkedList.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Textures/Texture.h"

struct GfxRenderTargetSetup;

// Colour formats of render textures (stored in files; the numbers never change).
enum RenderTextureFormat : int32_t
{
    kRTFormatUNorm8x4 = 0,
    kRTFormatDepth = 1,
    kRTFormatHalf4 = 2,
    kRTFormatShadowmap = 3,
    kRTFormatPacked565 = 4,
    kRTFormatPacked4444 = 5,
    kRTFormatPacked1555 = 6,
    kRTFormatDefault = 7,
    kRTFormatPacked1010102 = 8,
    kRTFormatDefaultHdr = 9,
    kRTFormatUNorm16x4 = 10,
    kRTFormatFloat4 = 11,
    kRTFormatFloat2 = 12,
    kRTFormatHalf2 = 13,
    kRTFormatFloat1 = 14,
    kRTFormatHalf1 = 15,
    kRTFormatUNorm8x1 = 16,
    kRTFormatInt4 = 17,
    kRTFormatInt2 = 18,
    kRTFormatInt1 = 19,
    kRTFormatBGRA8 = 20,
    kRTFormatReserved21 = 21,
    kRTFormatCount = 22
};

enum DepthBufferFormat : int32_t
{
    kDepthFormatNone = 0,
    kDepthFormat16 = 1,
    kDepthFormat24 = 2 // with 8 bits of stencil
};

// Bits of the activation flags of RenderTexture::SetActive.
enum RenderTextureActivationFlags : uint32_t
{
    kRTActivateKeepViewport = 1,
    kRTActivateSetupFlag3 = 2,   // becomes setup flag bit 3
    kRTActivateDiscardColor = 4, // colour load action 2, setup flag bit 0
    kRTActivateDiscardDepth = 8  // depth load action 2, setup flag bit 1
};

// Calls the activation makes into the rendering layer (filled by it when it starts): the
// viewport of the back buffer (the current camera's while it renders, else the window rectangle,
// flipped as the device needs) and the origin of the window rectangle, which back-buffer reads
// are measured from. Unfilled, the back buffer's own size and the origin (0, 0) are used, and
// the temporary pool has no camera.
struct RenderTextureHooks
{
    bool (*getBackBufferViewport)(RectInt& outViewport) = nullptr;
    bool (*getWindowOrigin)(int& outX, int& outY) = nullptr;
    // The integer screen viewport of the render manager's current camera; false without one.
    // The temporary pool sizes requests of width or height below 1 from it.
    bool (*getCurrentCameraViewport)(RectInt& outViewport) = nullptr;
};
RenderTextureHooks& GetRenderTextureHooks();

class RenderTexture : public Texture
{
    REGISTER_CLASS(RenderTexture, Texture)
    DECLARE_OBJECT_SERIALIZE(RenderTexture)

public:
    RenderTexture(MemLabelId label, ObjectCreationMode mode);
    ~RenderTexture() override;

    // --- Object and Texture operations ---
    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }
    size_t GetRuntimeMemorySize() const override;
    int GetDimension() const override { return m_Dimension; }
    bool ExtractImage(ImageReference&, int = 0) const override { return false; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool IsNPOTAllowed() const override { return false; }
    bool HasMipMap() const override { return m_MipMap; }
    int CountMipmaps() const override;
    void ApplySettings() override;
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}

    // --- Settings ---
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetVolumeDepth() const { return m_VolumeDepth; }
    int GetAntiAliasing() const { return m_AntiAliasing; }
    bool IsAntiAliased() const { return m_AntiAliasing > 1; }
    bool GetMipMap() const { return m_MipMap; }
    bool GetGenerateMips() const { return m_GenerateMips; }
    bool GetSRGBReadWrite() const { return m_SRGB; }
    bool GetEnableRandomWrite() const { return m_EnableRandomWrite; }
    int GetColorFormat() const { return m_ColorFormat; }
    int GetDepthFormat() const { return m_DepthFormat; }
    bool GetCreatedFromScript() const { return m_CreatedFromScript; }
    void SetCreatedFromScript(bool value) { m_CreatedFromScript = value; }
    bool GetSampleOnlyDepth() const { return m_SampleOnlyDepth; }
    void SetSampleOnlyDepth(bool value) { m_SampleOnlyDepth = value; }
    bool GetAllowVerticalFlip() const { return m_AllowVerticalFlip; }
    void SetAllowVerticalFlip(bool value) { m_AllowVerticalFlip = value; }
    RenderSurfaceHandle GetColorSurfaceHandle() const { return m_ColorSurface; }
    RenderSurfaceHandle GetResolvedColorSurfaceHandle() const { return m_ResolvedColorSurface; }
    RenderSurfaceHandle GetDepthSurfaceHandle() const { return m_DepthSurface; }
    TextureID GetSecondaryTextureID() const { return m_SecondaryTextureID; }
    bool GetDepthUsesSecondaryID() const { return m_DepthUsesSecondaryID; }
    // Width and height each have at most one bit set (0 counts as a power of two).
    bool GetIsPowerOfTwo() const;
    bool IsCreated() const { return m_ColorSurface.IsValid() || m_DepthSurface.IsValid(); }

    // Setters of the settings frozen while created; a refused change logs and keeps the value.
    void SetWidth(int width);
    void SetHeight(int height);
    void SetVolumeDepth(int depth);
    void SetDimension(int dimension);
    void SetAntiAliasing(int samples);
    void SetMipMap(bool mipMap);
    void SetGenerateMips(bool generate);
    void SetSRGBReadWrite(bool sRGB);
    void SetEnableRandomWrite(bool enable);
    void SetDepthFormat(int format);
    void SetColorFormat(int format);
    // The mip flag the device can honour for this texture's dimension.
    bool GetSupportedMipMapFlag(bool wanted) const;

    // --- Surfaces ---
    // Makes the device surfaces; true when created afterwards.
    bool Create();
    // Destroys the surfaces; the settings stay and a later Create makes them again. (The
    // script-side retain count is Texture::Release.)
    void Release();
    void DiscardContents() { DiscardContents(true, true); }
    void DiscardContents(bool color, bool depth);
    void MarkRestoreExpected();
    void ResolveAntiAliasedSurface();
    // Copies a rectangle of the current frame buffer into the texture.
    void GrabPixels(int left, int bottom, int width, int height);
    void UpdateTexelSize();
    void CorrectVerticalTexelSize(bool shouldBePositive);

    // --- Class-wide ---
    static bool IsEnabled();
    static void SetEnabled(bool enabled);
    static RenderTexture* GetActive();
    // Activates the back buffer, then destroys the surfaces of every live render texture.
    static void ReleaseAll();
    static unsigned GetLiveRenderTextureCount();
    // The texture, created on demand; null when it cannot be created or textures are disabled.
    static RenderTexture* GetCreatedRenderTexture(RenderTexture* texture);
    static bool SupportsStencil(const RenderTexture* texture);
    static int EstimateRenderTextureSize(int width, int height, int volumeDepth, int colorFormat, int depthFormat,
                                         int dimension, bool mipMap);

    // --- Activation ---
    // One texture (null: the back buffer) at a mip level and cube face (-1: none).
    static void SetActive(RenderTexture* texture, int mipLevel = 0, int face = -1, uint32_t flags = 0);
    // Several colour surfaces (null handles: the back buffer's) and one depth surface.
    static bool SetActive(int count, const RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                          RenderTexture* texture, int mipLevel = 0, int face = -1, uint32_t flags = 0);
    static bool SetActive(RenderTexture* texture, const GfxRenderTargetSetup& setup, uint32_t flags = 0);
    static void FindAndSetSRGBWrite(const RenderTexture* texture);
    // Makes the texture the value of a global shader texture property (the global pass
    // context's sheet) with unit scale and zero offset; answers the sheet's environment (null
    // while no global sheet exists).
    Tintral::TexEnv* SetGlobalProperty(Tintral::FastPropertyName name);

private:
    // The texture IDs the device surfaces are made for (0: a surface no ID samples).
    struct SurfaceIDs
    {
        TextureID color = 0, resolved = 0, depth = 0;
    };
    bool CreateSurfaces();
    // Creation in its phases: the request checked (and the size shrunk to what the device takes),
    // the sample count (mip maps off for multisampled targets), the IDs each surface is sampled
    // through, the device surfaces, and the bookkeeping of a created texture.
    bool CheckSurfaceRequest();
    int ChooseSampleCount(bool& mipMap) const;
    SurfaceIDs AssignSurfaceIDs(int samples, bool resolvesSeparately);
    bool CreateDeviceSurfaces(const SurfaceIDs& ids, int samples, bool mipMap, bool resolvesSeparately);
    void RegisterCreatedSurfaces();
    void DestroySurfaces();
    void ReleaseActiveBeforeDestroy();
    bool IsDepthColorFormat() const;

    int m_Width = 256;
    int m_Height = 256;
    int m_AntiAliasing = 1;
    int m_VolumeDepth = 1;
    int m_ColorFormat = kRTFormatUNorm8x4;
    int m_DepthFormat = kDepthFormat24;
    int m_Dimension = kTexDim2D;
    bool m_GenerateMips = true;
    bool m_SRGB = false;
    bool m_EnableRandomWrite = false;
    bool m_CreatedFromScript = false;
    bool m_SampleOnlyDepth = false;
    bool m_AllowVerticalFlip = true;
    bool m_DepthUsesSecondaryID = false;
    TextureID m_SecondaryTextureID = 0;
    RenderSurfaceHandle m_ColorSurface;
    RenderSurfaceHandle m_ResolvedColorSurface;
    RenderSurfaceHandle m_DepthSurface;
    int m_RegisteredMemorySize = 0;
    ListNode<RenderTexture> m_LiveListNode;
};

// Script activation of render buffers: a buffer is the instance ID of its render texture and one
// of its surfaces.
struct ScriptingRenderBuffer
{
    int instanceID = 0;
    RenderSurfaceBase* surface = nullptr;
};

// The bodies of the script calls that set render targets (the bindings check the buffers
// first). The full forms take the load and store actions (the low byte of each value); the simple
// forms take the surfaces' pending actions.
void SetRenderTargetsFromScript(const ScriptingRenderBuffer* colors, int colorCount, const ScriptingRenderBuffer& depth,
                                int mipLevel, int face, const int* colorLoadActions, const int* colorStoreActions,
                                int depthLoadAction, int depthStoreAction);
void SetRenderTargetsFromScript(const ScriptingRenderBuffer* colors, int colorCount, const ScriptingRenderBuffer& depth,
                                int mipLevel, int face);
