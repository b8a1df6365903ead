/*
 * Manages a texture the device can draw into: its stored settings, the device surfaces behind it
 * and the list of live textures. Settings are changed while no surfaces exist; the setters refuse
 * a change once the texture is created. Create then checks the request against the device's caps,
 * picks a sample count, decides which surface the texture IDs sample, makes the surfaces and
 * registers them. Release undoes this but keeps the settings, so Create can run again. ReleaseAll
 * walks the live list, which AwakeFromLoad and MainThreadCleanup maintain.
 */
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/GfxDevice/ActiveColorSpace.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/TextureFormat.h"

namespace
{
// Colour bytes per pixel of each RenderTextureFormat, for the memory estimate.
const int kRenderTextureFormatBytes[kRTFormatCount] = {4,  4, 8, 4, 2, 2, 2,  4, 4, 8, 8,
                                                       16, 8, 4, 4, 2, 1, 16, 8, 4, 4, 4};
// Depth bytes per pixel of each DepthBufferFormat.
const int kDepthFormatBytes[3] = {0, 2, 4};

// Colour creation flags of GfxDevice::CreateRenderColorSurface and depth flags of
// GfxDevice::CreateRenderDepthSurface.
enum : uint32_t
{
    kSurfaceCreateMipmap = 2,
    kSurfaceCreateSRGB = 4,
    kSurfaceCreateShadowMap = 8,
    kSurfaceCreateRandomWrite = 16,
    kSurfaceCreateSampleOnly = 32,
    kSurfaceCreateNeverUsed = 64,
    kSurfaceCreateAutoGenMips = 128
};

// Works together with the device's own capability in IsEnabled; while it is false, Create refuses.
bool s_RenderTexturesEnabled = true;

// The list links nodes stored inside the textures (m_LiveListNode), so a texture has to leave it
// before it goes away.
List<ListNode<RenderTexture>>& LiveRenderTextures()
{
    static List<ListNode<RenderTexture>> list;
    return list;
}

// Clearing the lowest set bit leaves nothing for a power of two: 8 & 7 is 0, while 6 & 5 is 4.
// Zero passes as well, so callers that must exclude it test the range themselves.
bool IsPowerOfTwoOrZero(int value) { return (value & (value - 1)) == 0; }

bool IsDepthRTFormat(int format) { return format == kRTFormatDepth || format == kRTFormatShadowmap; }

// The format the device creates for a stored one: 7 and 9 stand for the device's defaults.
int DeviceRenderTextureFormat(int format)
{
    if (format == kRTFormatDefault)
        return GetGfxDevice().GetDefaultRTFormat();
    if (format == kRTFormatDefaultHdr)
        return GetGfxDevice().GetDefaultHDRRTFormat();
    return format;
}

const char* const kReleasingActiveMessage = "Releasing render texture that is set to be RenderTexture.active!";
} // namespace

// Hands out one shared instance by reference, so a hook set through it is seen by later callers.
RenderTextureHooks& GetRenderTextureHooks()
{
    static RenderTextureHooks hooks;
    return hooks;
}

RenderTexture::RenderTexture(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_LiveListNode(this)
{
    m_TextureSettings.m_WrapMode = TextureSettings::kWrapClamp;
    // The ID is reserved for the object's whole life, although it is used only when
    // AssignSurfaceIDs lets the depth surface be sampled beside the colour.
    m_SecondaryTextureID = NewTextureID();
}

RenderTexture::~RenderTexture()
{
    // The ID belongs to the device, so without one there is nothing to give it back to.
    if (m_SecondaryTextureID != 0 && IsGfxDevice())
        GetRealGfxDevice().FreeTextureID(m_SecondaryTextureID);
}

template<class TransferFunction> void RenderTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // What follows is numbers, flags and sampler settings, so a pass that remaps object references
    // has nothing to visit.
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_AntiAliasing, "m_AntiAliasing");
    transfer.Transfer(m_DepthFormat, "m_DepthFormat");
    transfer.Transfer(m_ColorFormat, "m_ColorFormat");
    transfer.Transfer(m_MipMap, "m_MipMap");
    transfer.Transfer(m_GenerateMips, "m_GenerateMips");
    transfer.Transfer(m_SRGB, "m_SRGB");
    // Pads after the run of flags so that the settings start at an aligned offset; moving it would
    // change the stored layout.
    transfer.Align();
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    // The dimension and slice count come last: a cube or volume target made by the game builder
    // loads as one, and a file stored without them reads the defaults (2D, one slice).
    transfer.Transfer(m_Dimension, "m_Dimension");
    transfer.Transfer(m_VolumeDepth, "m_VolumeDepth");
}

IMPLEMENT_REGISTER_CLASS(RenderTexture)
IMPLEMENT_OBJECT_SERIALIZE(RenderTexture)

// --- Object and Texture operations ---

void RenderTexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Loading writes the fields directly, past the checks in the setters, so ranges are restored
    // here before anything uses them.
    m_Width = m_Width < 1 ? 1 : m_Width;
    m_Height = m_Height < 1 ? 1 : m_Height;
    if (m_Dimension != kTexDim2D && m_Dimension != kTexDim3D && m_Dimension != kTexDimCube)
    {
        ErrorStringObject(Format("RenderTexture '%s' has an unknown dimension %d; it is used as a 2D texture.",
                                 GetName(), m_Dimension)
                              .c_str(),
                          GetInstanceID());
        m_Dimension = kTexDim2D;
    }
    m_VolumeDepth = m_VolumeDepth < 1 ? 1 : m_VolumeDepth;
    m_AntiAliasing = m_AntiAliasing < 1 ? 1 : (m_AntiAliasing > 8 ? 8 : m_AntiAliasing);
    if (IsDepthRTFormat(m_ColorFormat))
        m_MipMap = false;
    // A cube has square faces. The height is set before the power-of-two test below, which reads
    // both sides.
    if (m_Dimension == kTexDimCube)
        m_Height = m_Width;
    // Repeating is kept just for power-of-two sizes, and depth formats are clamped whatever their
    // size.
    if ((!GetIsPowerOfTwo() && m_TextureSettings.m_WrapMode == TextureSettings::kWrapRepeat) ||
        IsDepthRTFormat(m_ColorFormat))
        m_TextureSettings.m_WrapMode = TextureSettings::kWrapClamp;
    // From here on ReleaseAll can reach the texture.
    LiveRenderTextures().push_front(m_LiveListNode);
    UpdateTexelSize();
}

void RenderTexture::MainThreadCleanup()
{
    // The order matters: the device must let go of the texture before its surfaces are destroyed,
    // and the node leaves the list so that ReleaseAll no longer visits it. The base class cleans
    // up last.
    ReleaseActiveBeforeDestroy();
    DestroySurfaces();
    m_LiveListNode.RemoveFromList();
    UnregisterTextureID(m_SecondaryTextureID);
    Super::MainThreadCleanup();
}

size_t RenderTexture::GetRuntimeMemorySize() const
{
    // Multiplied by the requested sample count, which can be higher than the count
    // ChooseSampleCount settles on.
    return size_t(EstimateRenderTextureSize(m_Width, m_Height, m_VolumeDepth, m_ColorFormat, m_DepthFormat, m_Dimension,
                                            m_MipMap)) *
           size_t(m_AntiAliasing);
}

// The depth is passed as 1, so the slices of a volume do not add levels.
int RenderTexture::CountMipmaps() const { return m_MipMap ? CalculateMipMapCount3D(m_Width, m_Height, 1) : 1; }

void RenderTexture::ApplySettings()
{
    // Anisotropy is switched off where depth is sampled, be it through the main ID or the
    // secondary one.
    if (IsDepthRTFormat(m_ColorFormat) || m_DepthUsesSecondaryID)
        m_TextureSettings.m_Aniso = 0;
    const int colorSpace = GetActiveTextureColorSpace();
    m_TextureSettings.Apply(GetTextureID(), GetDimension(), HasMipMap(), colorSpace);
    if (m_DepthUsesSecondaryID)
        m_TextureSettings.Apply(m_SecondaryTextureID, GetDimension(), HasMipMap(), colorSpace);
    NotifyMipBiasChanged();
}

bool RenderTexture::GetIsPowerOfTwo() const { return IsPowerOfTwoOrZero(m_Width) && IsPowerOfTwoOrZero(m_Height); }

// True when the depth surface itself is what the texture's main ID samples. Without native support
// a depth format is treated like a colour format, with the main ID on a colour surface.
bool RenderTexture::IsDepthColorFormat() const
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    return (m_ColorFormat == kRTFormatDepth && caps.hasNativeDepthTexture) ||
           (m_ColorFormat == kRTFormatShadowmap && caps.hasNativeShadowMap);
}

// --- Settings ---

void RenderTexture::UpdateTexelSize()
{
    SetUVScale(1.0f, 1.0f);
    // A side of zero leaves the previous texel size in place instead of dividing by it. A 256 x
    // 128 texture gets 1/256 and 1/128.
    if (m_Width != 0 && m_Height != 0)
        SetTexelSize(1.0f / float(m_Width), 1.0f / float(m_Height));
}

// The range is not checked here: a width below 1 is stored and makes Create fail later.
void RenderTexture::SetWidth(int width)
{
    if (IsCreated())
    {
        ErrorStringObject("Can't resize already created RenderTexture", GetInstanceID());
        return;
    }
    m_Width = width;
    UpdateTexelSize();
}

void RenderTexture::SetHeight(int height)
{
    if (IsCreated())
    {
        ErrorStringObject("Can't resize already created RenderTexture", GetInstanceID());
        return;
    }
    m_Height = height;
    UpdateTexelSize();
}

void RenderTexture::SetVolumeDepth(int depth)
{
    // Comparing before the created test lets a caller set the current value again on a created
    // texture without an error.
    if (depth == m_VolumeDepth)
        return;
    if (IsCreated())
    {
        ErrorStringObject("Setting volume depth of already created render texture is not supported!", GetInstanceID());
        return;
    }
    m_VolumeDepth = depth;
}

void RenderTexture::SetDimension(int dimension)
{
    if (dimension == m_Dimension)
        return;
    if (IsCreated())
    {
        ErrorStringObject("Setting dimension of already created render texture is not supported!", GetInstanceID());
        return;
    }
    // The sides are not adjusted here; Create refuses a cube whose width and height differ or are
    // not powers of two.
    m_Dimension = dimension;
}

void RenderTexture::SetAntiAliasing(int samples)
{
    if (samples == m_AntiAliasing)
        return;
    // The lower bound also rules out the zero that the power-of-two test lets through.
    if (samples < 1 || samples > 8 || !IsPowerOfTwoOrZero(samples))
    {
        ErrorStringObject("Invalid antiAliasing value (must be 1, 2, 4 or 8)", GetInstanceID());
        return;
    }
    if (IsCreated())
    {
        ErrorStringObject("Setting anti-aliasing of already created render texture is not supported!", GetInstanceID());
        return;
    }
    m_AntiAliasing = samples;
}

// Answers false wherever the device cannot do it, whatever was wanted. CreateSurfaces asks again
// because the dimension may have changed since SetMipMap.
bool RenderTexture::GetSupportedMipMapFlag(bool wanted) const
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.hasAutoMipMapGeneration)
        return false;
    if (m_Dimension == kTexDimCube && caps.buggyMipmappedCubemapRenderTextures)
        return false;
    if (m_Dimension == kTexDim3D && caps.buggyMipmapped3DRenderTextures)
        return false;
    return wanted;
}

void RenderTexture::SetMipMap(bool mipMap)
{
    // Filtered before the comparison, so asking an incapable device for mipmaps on a texture
    // without them changes nothing and logs nothing.
    mipMap = GetSupportedMipMapFlag(mipMap);
    if (mipMap == m_MipMap)
        return;
    if (IsCreated())
    {
        ErrorStringObject("Setting mipmap mode of already render texture is not supported!", GetInstanceID());
        return;
    }
    m_MipMap = mipMap;
}

void RenderTexture::SetGenerateMips(bool generate)
{
    if (generate == m_GenerateMips)
        return;
    if (IsCreated())
    {
        ErrorStringObject("Can't change mipmap generation of already created RenderTexture", GetInstanceID());
        return;
    }
    // A mipmapped texture with a depth buffer keeps automatic generation: the request for manual
    // mips is answered with a warning and the flag stays true.
    if (!generate && m_MipMap && m_DepthFormat != kDepthFormatNone)
    {
        WarningStringObject("Mipmapped RenderTextures with manual mip generation can't have depth buffer",
                            GetInstanceID());
        generate = true;
    }
    m_GenerateMips = generate;
}

void RenderTexture::SetSRGBReadWrite(bool sRGB)
{
    if (IsCreated())
    {
        ErrorStringObject("Can't change sRGB mode of already created RenderTexture", GetInstanceID());
        return;
    }
    // The flag survives only in colour space 1 and for a format other than the default HDR one.
    // The test uses the current colour format, so that is to be set first.
    m_SRGB = sRGB && GetActiveColorSpace() == 1 && m_ColorFormat != GetGfxDevice().GetDefaultHDRRTFormat();
}

void RenderTexture::SetEnableRandomWrite(bool enable)
{
    if (enable == m_EnableRandomWrite)
        return;
    if (IsCreated())
    {
        ErrorStringObject("Can't change random write mode of already created render texture", GetInstanceID());
        return;
    }
    m_EnableRandomWrite = enable;
}

void RenderTexture::SetDepthFormat(int format)
{
    if (IsCreated())
    {
        ErrorStringObject("Can't change depth format of already created RenderTexture", GetInstanceID());
        return;
    }
    // The bounds also keep the value a valid index into kDepthFormatBytes.
    if (format < kDepthFormatNone || format > kDepthFormat24)
    {
        ErrorString("Invalid DepthBufferFormat!");
        return;
    }
    m_DepthFormat = format;
}

void RenderTexture::SetColorFormat(int format)
{
    if (IsCreated())
    {
        ErrorStringObject("Can't change color format of already created RenderTexture", GetInstanceID());
        return;
    }
    // The plain default is replaced by the device's format now, whereas the HDR default is stored
    // as it is and replaced when the surfaces are created.
    if (format == kRTFormatDefault)
        format = GetGfxDevice().GetDefaultRTFormat();
    if (format < 0 || format >= kRTFormatCount)
    {
        ErrorString("Invalid RenderTextureFormat!");
        return;
    }
    m_ColorFormat = format;
    if (IsDepthRTFormat(format))
        m_TextureSettings.m_Aniso = 0;
}

// --- Surfaces ---

bool RenderTexture::Create()
{
    if (!IsEnabled())
        return false;
    // An existing texture counts as success, so callers may call this before each use.
    if (IsCreated())
        return true;
    // Clears what may be left while the texture does not count as created, such as a resolved
    // surface, so that its handle is not overwritten.
    DestroySurfaces();
    return CreateSurfaces();
}

// The steps depend on one another: the check may change the size and depth format, the sample
// count may switch mipmaps off, and the IDs follow from the sample count.
bool RenderTexture::CreateSurfaces()
{
    if (!CheckSurfaceRequest())
        return false;
    bool mipMap = GetSupportedMipMapFlag(m_MipMap) && GetIsPowerOfTwo();
    const int samples = ChooseSampleCount(mipMap);
    // Stored back so that CountMipmaps and the memory estimate describe the surfaces as they are
    // made.
    m_MipMap = mipMap;
    // Without automatic resolve a multisampled surface cannot be sampled directly, so a second,
    // single-sampled one takes its place for reading.
    const bool resolvesSeparately = samples > 1 && !GetGraphicsCaps().hasMultiSampleAutoResolve;
    const SurfaceIDs ids = AssignSurfaceIDs(samples, resolvesSeparately);
    if (!CreateDeviceSurfaces(ids, samples, mipMap, resolvesSeparately))
        return false;
    RegisterCreatedSurfaces();
    return true;
}

// More than a test: it may shrink m_Width and m_Height and raise m_DepthFormat, and these changes
// stay in the texture. Each refusal logs its own reason.
bool RenderTexture::CheckSurfaceRequest()
{
    GfxDevice& device = GetGfxDevice();
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int instanceID = GetInstanceID();
    if (m_Width < 1 || m_Height < 1)
    {
        ErrorStringObject("RenderTexture.Create failed: width & height must be larger than 0", instanceID);
        return false;
    }
    if (m_Dimension == kTexDimCube && (!GetIsPowerOfTwo() || m_Width != m_Height))
    {
        ErrorStringObject("RenderTexture.Create failed: cube maps must be power of two and width must match height",
                          instanceID);
        return false;
    }
    if (!device.IsRenderTargetSizeSupported(m_Width, m_Height, m_ColorFormat, m_DepthFormat))
    {
        // Only power-of-two sizes are reduced; others fail here at once.
        if (!GetIsPowerOfTwo())
        {
            ErrorStringObject("RenderTexture.Create failed: requested size is too large.", instanceID);
            return false;
        }
        if (caps.maxRenderTextureSize < 4)
        {
            ErrorStringObject("RenderTexture.Create failed: maxRenderTextureSize is too small", instanceID);
            return false;
        }
        // Both sides halve together, down to 4, until the device takes the size.
        do
        {
            // A side that reaches 4 stays there while the other goes on halving, so the
            // proportions can change: 4096 x 8 becomes 2048 x 4, then 1024 x 4. The sides remain
            // powers of two.
            m_Width = m_Width / 2 < 4 ? 4 : m_Width / 2;
            m_Height = m_Height / 2 < 4 ? 4 : m_Height / 2;
        } while (!device.IsRenderTargetSizeSupported(m_Width, m_Height, m_ColorFormat, m_DepthFormat) &&
                 (m_Width > 4 || m_Height > 4));
    }
    if (m_ColorFormat < 0 || m_ColorFormat >= kRTFormatCount || !caps.supportsRenderTextureFormat[m_ColorFormat])
    {
        ErrorStringObject("RenderTexture.Create failed: format unsupported.", instanceID);
        return false;
    }
    if (!GetIsPowerOfTwo() && caps.npotRT == 0)
    {
        ErrorStringObject("RenderTexture.Create failed: non-power-of-two sizes not supported.", instanceID);
        return false;
    }
    if (m_Dimension == kTexDimCube && (!caps.hasRenderToCubemap || IsDepthRTFormat(m_ColorFormat)))
    {
        ErrorStringObject("RenderTexture.Create failed: cubemap not supported.", instanceID);
        return false;
    }
    if (m_Dimension == kTexDim3D && (!caps.has3DTexture || !caps.hasRenderTo3D))
    {
        ErrorStringObject("RenderTexture.Create failed: volume texture not supported.", instanceID);
        return false;
    }
    // Here the depth surface is what gets sampled, so a texture without one would have nothing to
    // show.
    if (IsDepthColorFormat() && m_DepthFormat == kDepthFormatNone)
    {
        WarningStringObject("RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth buffer. "
                            "Changing to a 16 bit depth buffer.",
                            instanceID);
        m_DepthFormat = kDepthFormat16;
    }
    return true;
}

// Picks a count the device supports for both colour and depth, and clears mipMap when a 2D texture
// ends up multisampled.
int RenderTexture::ChooseSampleCount(bool& mipMap) const
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    int samples = m_AntiAliasing < 1 ? 1 : (m_AntiAliasing > 8 ? 8 : m_AntiAliasing);
    if (GetGfxDevice().GetRenderer() == kGfxRendererD3D11)
    {
        const uint32_t colorMask = m_SRGB ? caps.colorSampleMaskSRGB : caps.colorSampleMaskLinear;
        // Bit n of a mask stands for n samples, and both masks must have it. A request for 8 with
        // bits 1, 2 and 4 set in both masks drops to 4; 1 is accepted without a test.
        while (samples > 1 && (!(colorMask & (1u << samples)) || !(caps.depthSampleMask & (1u << samples))))
            samples /= 2;
    }
    else if (!caps.hasMultiSample)
        samples = 1;
    // Multisampling is kept for 2D textures alone. Cubes and volumes fall back to one sample and
    // keep their mipmaps.
    if (m_Dimension == kTexDim2D)
    {
        if (samples > 1)
            mipMap = false;
    }
    else
        samples = 1;
    return samples;
}

RenderTexture::SurfaceIDs RenderTexture::AssignSurfaceIDs(int samples, bool resolvesSeparately)
{
    // Which surface the texture's own ID (and the secondary ID) samples.
    const GraphicsCaps& caps = GetGraphicsCaps();
    SurfaceIDs ids;
    if (IsDepthColorFormat())
    {
        // The main ID goes to the depth surface and the colour surface gets none, so the secondary
        // ID is not needed.
        ids.depth = GetTextureID();
        m_DepthUsesSecondaryID = false;
        return ids;
    }
    // The main ID follows the surface that can be read: the resolved one if there is one, else the
    // colour surface itself.
    if (resolvesSeparately)
        ids.resolved = GetTextureID();
    else
        ids.color = GetTextureID();
    // Depth can be sampled beside colour for a single-sampled 2D texture with a depth buffer, on
    // devices that allow it. The result is remembered because ApplySettings and
    // RegisterCreatedSurfaces must then treat the secondary ID too.
    m_DepthUsesSecondaryID = m_Dimension == kTexDim2D && m_DepthFormat != kDepthFormatNone && samples == 1 &&
                             caps.hasStencilInDepthTexture && !caps.buggyDepthAsTexture;
    if (m_DepthUsesSecondaryID)
        ids.depth = m_SecondaryTextureID;
    return ids;
}

bool RenderTexture::CreateDeviceSurfaces(const SurfaceIDs& ids, int samples, bool mipMap, bool resolvesSeparately)
{
    GfxDevice& device = GetGfxDevice();
    uint32_t colorFlags = 0;
    if (mipMap)
        colorFlags |= kSurfaceCreateMipmap;
    if (m_GenerateMips)
        colorFlags |= kSurfaceCreateAutoGenMips;
    if (m_SRGB)
        colorFlags |= kSurfaceCreateSRGB;
    if (m_EnableRandomWrite)
        colorFlags |= kSurfaceCreateRandomWrite;
    // A single-sampled colour surface without an ID is never sampled. A multisampled one without
    // an ID is still needed as the source of the resolve.
    if (ids.color == 0 && samples == 1)
        colorFlags |= kSurfaceCreateNeverUsed;
    const TextureDimension dimension = TextureDimension(m_Dimension);
    m_ColorSurface = device.CreateRenderColorSurface(ids.color, m_Width, m_Height, samples, m_VolumeDepth, dimension,
                                                     DeviceRenderTextureFormat(m_ColorFormat), colorFlags);
    // The resolved surface takes the device's format too, so that a default format resolves into
    // the same layout it was drawn in.
    if (resolvesSeparately)
        m_ResolvedColorSurface =
            device.CreateRenderColorSurface(ids.resolved, m_Width, m_Height, 1, m_VolumeDepth, dimension,
                                            DeviceRenderTextureFormat(m_ColorFormat), colorFlags);
    uint32_t depthFlags = 0;
    if (m_ColorFormat == kRTFormatShadowmap)
        depthFlags |= kSurfaceCreateShadowMap;
    if (m_SampleOnlyDepth)
        depthFlags |= kSurfaceCreateSampleOnly;
    // Depth counts as unused only with neither an ID to sample it nor a format to store.
    if (ids.depth == 0 && m_DepthFormat == kDepthFormatNone)
        depthFlags |= kSurfaceCreateNeverUsed;
    m_DepthSurface =
        device.CreateRenderDepthSurface(ids.depth, m_Width, m_Height, samples, dimension, m_DepthFormat, depthFlags);
    // A depth surface is requested even for kDepthFormatNone, so both handles have to be valid in
    // the end.
    if (!m_ColorSurface.IsValid() || !m_DepthSurface.IsValid())
    {
        ErrorStringObject("RenderTexture.Create failed", GetInstanceID());
        DestroySurfaces();
        return false;
    }
    return true;
}

void RenderTexture::RegisterCreatedSurfaces()
{
    GfxDevice& device = GetGfxDevice();
    // The registered amount is remembered so that DestroySurfaces takes off exactly what was added
    // here.
    m_RegisteredMemorySize = int(GetRuntimeMemorySize());
    device.AddRenderTextureMemory(m_RegisteredMemorySize);
    device.SetRenderSurfaceName(m_ColorSurface.object, GetName());
    device.SetRenderSurfaceName(m_DepthSurface.object, GetName());
    if (m_DepthUsesSecondaryID)
        RegisterTextureID(m_SecondaryTextureID);
    RegisterTextureID(GetTextureID());
    SetStoredColorSpaceNoDirtyNoApply(m_SRGB ? 1 : 0);
    ApplySettings();
    // The request check may have reduced the size, so the texel size is worked out again.
    UpdateTexelSize();
}

void RenderTexture::DestroySurfaces()
{
    // Nothing to destroy. The resolved surface is tested by itself because it can exist without
    // the texture counting as created.
    if (!IsCreated() && !m_ResolvedColorSurface.IsValid())
        return;
    // Without a device the handles are left as they are.
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    device.AddRenderTextureMemory(-int64_t(m_RegisteredMemorySize));
    // Zeroed so that a later call does not subtract the same memory twice.
    m_RegisteredMemorySize = 0;
    if (m_ColorSurface.IsValid())
        device.DestroyRenderSurface(m_ColorSurface);
    if (m_ResolvedColorSurface.IsValid())
        device.DestroyRenderSurface(m_ResolvedColorSurface);
    if (m_DepthSurface.IsValid())
        device.DestroyRenderSurface(m_DepthSurface);
    // The members are cleared so that the validity tests elsewhere no longer see the destroyed
    // surfaces.
    m_ColorSurface.Reset();
    m_ResolvedColorSurface.Reset();
    m_DepthSurface.Reset();
}

// Destroying the active target would leave the device pointing at a texture without surfaces, so
// it is unset first and the caller is told through an error.
void RenderTexture::ReleaseActiveBeforeDestroy()
{
    if (IsGfxDevice() && GetGfxDevice().GetActiveRenderTexture() == this)
    {
        ErrorStringObject(kReleasingActiveMessage, GetInstanceID());
        GetGfxDevice().SetActiveRenderTexture(nullptr);
    }
}

// The object, its IDs and its settings remain; a later Create builds new surfaces from them.
void RenderTexture::Release()
{
    ReleaseActiveBeforeDestroy();
    DestroySurfaces();
}

void RenderTexture::DiscardContents(bool color, bool depth)
{
    if (!IsCreated())
        return;
    GfxDevice& device = GetGfxDevice();
    // A texture that resolves separately holds its colour twice, so both surfaces are discarded.
    if (color)
    {
        if (m_ColorSurface.IsValid())
            device.DiscardContents(m_ColorSurface);
        if (m_ResolvedColorSurface.IsValid())
            device.DiscardContents(m_ResolvedColorSurface);
    }
    if (depth && m_DepthSurface.IsValid())
        device.DiscardContents(m_DepthSurface);
}

void RenderTexture::MarkRestoreExpected()
{
    GfxDevice& device = GetGfxDevice();
    device.MarkSurfaceRestoreExpected(m_ColorSurface);
    device.MarkSurfaceRestoreExpected(m_DepthSurface);
    device.MarkSurfaceRestoreExpected(m_ResolvedColorSurface);
}

void RenderTexture::ResolveAntiAliasedSurface()
{
    // Without a separate resolved surface there is nothing to do, so this can be called for any
    // texture.
    if (m_ResolvedColorSurface.IsValid())
        GetGfxDevice().ResolveColorSurface(m_ColorSurface, m_ResolvedColorSurface);
}

void RenderTexture::GrabPixels(int left, int bottom, int width, int height)
{
    // The surfaces are made on demand; the result is not looked at because a failed creation shows
    // in the handle tested below.
    if (!IsCreated())
        Create();
    const RenderSurfaceHandle target = m_AntiAliasing > 1 ? m_ResolvedColorSurface : m_ColorSurface;
    if (!target.IsValid())
        return;
    // Cutting off the part left of zero also shortens the width: left = -10 and width = 100 become
    // 0 and 90. The bottom edge is treated alike.
    if (left < 0)
    {
        width += left;
        left = 0;
    }
    if (bottom < 0)
    {
        height += bottom;
        bottom = 0;
    }
    width = width > m_Width ? m_Width : width;
    height = height > m_Height ? m_Height : height;
    GfxDevice& device = GetGfxDevice();
    device.GrabIntoRenderTexture(target, m_DepthSurface, left, bottom, width, height);
    if (device.GetFrameStats().collecting)
        device.GetFrameStats().grabs++;
}

void RenderTexture::CorrectVerticalTexelSize(bool shouldBePositive)
{
    if (GetGfxDevice().RenderTargetsNeedNoFlip())
        return;
    // Taking the magnitude first makes repeated calls harmless: -0.01 asked to be negative stays
    // -0.01 rather than flipping back.
    const float size = m_TexelSizeY < 0.0f ? -m_TexelSizeY : m_TexelSizeY;
    m_TexelSizeY = shouldBePositive ? size : -size;
}

// --- Class-wide ---

bool RenderTexture::IsEnabled() { return GetGraphicsCaps().hasRenderToTexture && s_RenderTexturesEnabled; }

void RenderTexture::SetEnabled(bool enabled)
{
    // The surfaces go before the flag changes. Turning the feature on again does not bring them
    // back; that takes a new Create.
    if (!enabled)
        ReleaseAll();
    s_RenderTexturesEnabled = enabled;
}

RenderTexture* RenderTexture::GetActive() { return IsGfxDevice() ? GetGfxDevice().GetActiveRenderTexture() : nullptr; }

void RenderTexture::ReleaseAll()
{
    // Unsetting the active target first keeps the loop below from logging the error about
    // releasing an active texture.
    if (IsGfxDevice())
        SetActive(nullptr, 0, -1, 0);
    for (ListNode<RenderTexture>& node : LiveRenderTextures())
    {
        // The textures stay in the list, since they are still alive and only lose their surfaces.
        node->ReleaseActiveBeforeDestroy();
        node->DestroySurfaces();
    }
}

// Counts by walking the list, so the cost grows with the number of textures. Those without
// surfaces are included.
unsigned RenderTexture::GetLiveRenderTextureCount() { return unsigned(LiveRenderTextures().size_slow()); }

// Creates the surfaces if need be, so a non-null answer is a texture that is ready to be drawn
// into.
RenderTexture* RenderTexture::GetCreatedRenderTexture(RenderTexture* texture)
{
    if (!IsEnabled() || texture == nullptr)
        return nullptr;
    return texture->Create() ? texture : nullptr;
}

bool RenderTexture::SupportsStencil(const RenderTexture* texture)
{
    if (!GetGraphicsCaps().hasStencil)
        return false;
    // A 16-bit depth buffer carries no stencil, so a deeper format is required. Null stands for
    // the back buffer.
    if (texture != nullptr)
        return texture->m_DepthFormat > kDepthFormat16;
    return GetGfxDevice().GetBackBufferDepthFormat() > kDepthFormat16;
}

int RenderTexture::EstimateRenderTextureSize(int width, int height, int volumeDepth, int colorFormat, int depthFormat,
                                             int dimension, bool mipMap)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    int colorBytes = colorFormat >= 0 && colorFormat < kRTFormatCount ? kRenderTextureFormatBytes[colorFormat] : 0;
    // With native support the pixels live in the depth surface, which is added below, so counting
    // colour bytes would count them twice.
    if ((colorFormat == kRTFormatDepth && caps.hasNativeDepthTexture) ||
        (colorFormat == kRTFormatShadowmap && caps.hasNativeShadowMap))
        colorBytes = 0;
    // Worked out in 64 bits so that large sizes do not overflow before the limit at the end.
    int64_t size = int64_t(width) * height * colorBytes;
    if (dimension == kTexDim3D)
        size *= volumeDepth;
    else if (dimension == kTexDimCube)
        size *= 6;
    // A full mip chain adds about a third: 1024 x 1024 at 4 bytes is 4194304, plus 1398101.
    if (mipMap && caps.hasAutoMipMapGeneration)
        size += size / 3;
    const int depthBytes = depthFormat >= 0 && depthFormat <= kDepthFormat24 ? kDepthFormatBytes[depthFormat] : 0;
    // Depth is added after the slices, faces and mipmaps, so it is counted once at full size. In
    // the example above a 24-bit buffer adds another 4194304, which makes 9786709.
    size += int64_t(width) * height * depthBytes;
    return size > INT32_MAX ? INT32_MAX : int(size);
}

Tintral::TexEnv* RenderTexture::SetGlobalProperty(Tintral::FastPropertyName name)
{
    Tintral::PropertySheet* global = GetDefaultPassContext().properties;
    // Without a default property sheet there is nowhere to set the texture, so callers must expect
    // null.
    if (global == nullptr)
        return nullptr;
    Tintral::TexEnv& environment = global->SetTexture(name, this);
    // Scale and offset return to identity so that values set earlier under this name do not carry
    // over.
    environment.SetTextureScale(1.0f, 1.0f);
    environment.SetTextureOffset(0.0f, 0.0f);
    return &environment;
}
