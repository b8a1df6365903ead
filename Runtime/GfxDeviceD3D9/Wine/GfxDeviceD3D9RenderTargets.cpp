/*
 * Creates, binds, resolves and destroys the colour and depth surfaces used as render targets, and
 * carries them across a device reset. Each surface is a record holding its size, format and flags
 * next to its API objects, and m_RenderSurfaces lists the records made here. Before a reset the
 * API objects are released while the records stay, so handles remain usable and the objects can be
 * rebuilt afterwards from the same fields. Binding skips a setup that is already active, and it
 * takes textures off the samplers before they become targets.
 */
#include <algorithm>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceD3D9/D3D9ErrorStrings.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Api.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Caps.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Formats.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Runtime.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Surfaces.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Textures.h"
#include "Runtime/GfxDeviceD3D9/Wine/GfxDeviceD3D9.h"

namespace
{
// Creation flags of render surfaces.
const uint32_t kSurfaceMipMaps = 2;
const uint32_t kSurfaceShadowMap = 8;
const uint32_t kSurfaceNoColor = 0x40;
// Has an effect only together with kSurfaceMipMaps: the driver then generates the smaller levels
// instead of the texture being created with a full chain.
const uint32_t kSurfaceAutoMips = 0x80;

IDirect3DDevice9* ApiDevice() { return GetD3D9Runtime().device; }

// The format must contain exactly one %s, which receives the text for hr. Messages longer than the
// buffer are cut off.
void LogError(const char* format, HRESULT hr)
{
    char message[256];
    snprintf(message, sizeof(message), format, GetD3D9ErrorString(uint32_t(hr)));
    ErrorString(message);
}

// Colour surfaces in these formats are created with a single level, whatever their mip flags say.
bool IsDepthRenderTextureFormat(int format) { return format == 1 || format == 3; }

// Counts the levels down to 1x1 along the longer side. 256x64 gives 9, and a size of 5 goes 5, 2,
// 1 and gives 3.
int MipCountOf(int width, int height)
{
    int count = 1;
    for (int size = std::max(width, height); size > 1; size /= 2)
        ++count;
    return count;
}

// The index is not checked, so it must be one of the kD3D9FormatSupport constants.
bool Supports(int index) { return GetD3D9CapsBlock().formatSupport[index] != 0; }

// Fills the record's API objects from its other fields alone, so it serves both first creation and
// rebuilding after a reset. On failure the record gets no objects and its TextureID is not
// registered.
bool CreateColorApiObjects(IDirect3DDevice9& dev, RenderSurfaceD3D9& rs)
{
    if (rs.plainTarget)
    {
        // A plain render target (also the multisampled companion of a texture).
        D3DFORMAT format = GetD3DRenderTextureFormat(rs.formatIndex);
        D3DMULTISAMPLE_TYPE samples = D3DMULTISAMPLE_NONE;
        // Direct3D 9 wants a colour target bound even when only depth is drawn. The NULL format
        // fills that slot without real colour storage, and an ordinary format stands in where it
        // is not supported.
        if (rs.flags & kSurfaceNoColor)
            format = Supports(kD3D9FormatSupportNULL) ? kD3D9FormatNULL : D3DFMT_A8R8G8B8;
        else
            samples = FindSupportedMultiSampleType(rs.samples, format);
        const HRESULT hr =
            dev.CreateRenderTarget(UINT(rs.width), UINT(rs.height), format, samples, 0, FALSE, &rs.surface, nullptr);
        if (FAILED(hr))
        {
            LogError("RenderTexture creation error: CreateRenderTarget failed [%s]", hr);
            return false;
        }
        return true;
    }
    const D3DFORMAT format = GetD3DRenderTextureFormat(rs.formatIndex);
    DWORD usage = D3DUSAGE_RENDERTARGET;
    UINT levels = 1;
    if ((rs.flags & kSurfaceMipMaps) && !IsDepthRenderTextureFormat(rs.formatIndex))
    {
        if (rs.flags & kSurfaceAutoMips)
            usage |= D3DUSAGE_AUTOGENMIPMAP;
        else
            levels = UINT(MipCountOf(rs.width, rs.height));
    }
    if (rs.dimension == kTexDim2D)
    {
        IDirect3DTexture9* texture = nullptr;
        const HRESULT hr = dev.CreateTexture(UINT(rs.width), UINT(rs.height), levels, usage, format, D3DPOOL_DEFAULT,
                                             &texture, nullptr);
        if (FAILED(hr))
        {
            LogError("RenderTexture creation error: CreateTexture failed [%s]", hr);
            return false;
        }
        // This adds a second reference, held by the record beside the texture itself. It spares a
        // lookup whenever level 0 is bound.
        texture->GetSurfaceLevel(0, &rs.surface);
        rs.texture = texture;
    }
    else if (rs.dimension == kTexDimCube)
    {
        IDirect3DCubeTexture9* texture = nullptr;
        const HRESULT hr =
            dev.CreateCubeTexture(UINT(rs.width), levels, usage, format, D3DPOOL_DEFAULT, &texture, nullptr);
        if (FAILED(hr))
        {
            LogError("RenderTexture creation error: CreateCubeTexture failed [%s]", hr);
            return false;
        }
        // For a cube rs.surface stays null, since the face is known only at binding time;
        // SetRenderTargetsD3D9 fetches it then.
        rs.texture = texture;
    }
    else
    {
        ErrorString("RenderTexture creation error: D3D9 only supports 2D or CUBE textures");
        return false;
    }
    // Registration comes last, so the ID never leads to a texture whose creation failed.
    RegisterD3D9Texture(rs.textureID, rs.texture);
    return true;
}

bool CreateDepthApiObjects(IDirect3DDevice9& dev, RenderSurfaceD3D9& rs)
{
    // A TextureID means the depth will be sampled by shaders, so it has to be a texture. Without
    // one a plain depth surface is enough, and that kind can be multisampled.
    if (rs.textureID != 0)
    {
        // Shadow maps use D16. Other depth textures need one of the special formats that can be
        // read as depth, with INTZ preferred over DF16.
        D3DFORMAT format = D3DFMT_UNKNOWN;
        if (rs.flags & kSurfaceShadowMap)
            format = D3DFMT_D16;
        else if (Supports(kD3D9FormatSupportINTZ))
            format = kD3D9FormatINTZ;
        else if (Supports(kD3D9FormatSupportDF16))
            format = kD3D9FormatDF16;
        IDirect3DTexture9* texture = nullptr;
        const HRESULT hr = dev.CreateTexture(UINT(rs.width), UINT(rs.height), 1, D3DUSAGE_DEPTHSTENCIL, format,
                                             D3DPOOL_DEFAULT, &texture, nullptr);
        if (FAILED(hr))
        {
            LogError("RenderTexture creation error: CreateTexture failed [%s]", hr);
            return false;
        }
        texture->GetSurfaceLevel(0, &rs.surface);
        rs.texture = texture;
        RegisterD3D9Texture(rs.textureID, rs.texture);
        return true;
    }
    // Format 0 asks for no depth buffer. That counts as success with a null surface, and binding
    // such a record unbinds depth.
    if (rs.formatIndex == 0)
        return true;
    // Format 1 is 16-bit depth without stencil, and every other nonzero value gets 24-bit depth
    // with stencil. The TRUE passed below allows discarding, so the contents must not be relied on
    // after another depth surface has been bound.
    const D3DFORMAT format = rs.formatIndex == 1 ? D3DFMT_D16 : D3DFMT_D24S8;
    const HRESULT hr =
        dev.CreateDepthStencilSurface(UINT(rs.width), UINT(rs.height), format,
                                      FindSupportedMultiSampleType(rs.samples, format), 0, TRUE, &rs.surface, nullptr);
    if (FAILED(hr))
    {
        LogError("RenderTexture creation error: CreateDepthStencilSurface failed [%s]", hr);
        return false;
    }
    return true;
}

// Fills in only the description; the API objects are made by the two Create functions above. A
// sample count below 1 becomes 1.
RenderSurfaceD3D9* NewSurface(TextureID texture, int width, int height, int samples, uint32_t flags, bool color)
{
    RenderSurfaceD3D9* rs = KAVRI_NEW(RenderSurfaceD3D9, kMemGfxDevice)();
    rs->textureID = texture;
    rs->width = width;
    rs->height = height;
    rs->samples = std::max(samples, 1);
    rs->flags = flags;
    rs->colorSurface = color;
    return rs;
}

void FreeSurface(RenderSurfaceD3D9* rs)
{
    // Noted before ReleaseApiObjects, because the record gives up its texture there.
    const bool hadTexture = rs->texture != nullptr;
    rs->ReleaseApiObjects();
    if (hadTexture || rs->textureID != 0)
        UnregisterD3D9Texture(rs->textureID);
    KAVRI_DELETE(rs, kMemGfxDevice);
}
}

RenderSurfaceHandle GfxDeviceD3D9::CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int,
                                                            TextureDimension dim, int format, uint32_t flags)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    IDirect3DDevice9* dev = ApiDevice();
    // The format range is tested before the format indexes the support table, so the order of
    // these conditions matters.
    if (dev == nullptr || !caps.hasRenderToTexture || format < 0 || format >= GraphicsCaps::kRenderTextureFormatCount ||
        !caps.supportsRenderTextureFormat[format] || width <= 0 || height <= 0)
        return RenderSurfaceHandle();
    RenderSurfaceD3D9* rs = NewSurface(texture, width, height, samples, flags, true);
    rs->formatIndex = format;
    rs->dimension = dim;
    // No TextureID, or one whose texture exists already (the multisampled companion of a texture).
    rs->plainTarget = texture == 0 || FindD3D9Texture(texture) != nullptr;
    if (!CreateColorApiObjects(*dev, *rs))
    {
        rs->textureID = 0; // the ID was never registered: it may belong to an ordinary texture
        FreeSurface(rs);
        return RenderSurfaceHandle();
    }
    // Only complete surfaces enter the list, which is what the reset functions walk.
    m_RenderSurfaces.push_back(rs);
    return RenderSurfaceHandle(rs);
}

RenderSurfaceHandle GfxDeviceD3D9::CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                            TextureDimension, int depthFormat, uint32_t flags)
{
    IDirect3DDevice9* dev = ApiDevice();
    if (dev == nullptr || !GetGraphicsCaps().hasRenderToTexture || width <= 0 || height <= 0)
        return RenderSurfaceHandle();
    RenderSurfaceD3D9* rs = NewSurface(texture, width, height, samples, flags, false);
    rs->formatIndex = depthFormat;
    if (!CreateDepthApiObjects(*dev, *rs))
    {
        // With the ID cleared and no texture created, FreeSurface skips UnregisterD3D9Texture and
        // leaves alone whatever is registered under that ID.
        rs->textureID = 0;
        FreeSurface(rs);
        return RenderSurfaceHandle();
    }
    m_RenderSurfaces.push_back(rs);
    return RenderSurfaceHandle(rs);
}

void GfxDeviceD3D9::DestroyRenderSurface(RenderSurfaceHandle& surface)
{
    RenderSurfaceD3D9* rs = static_cast<RenderSurfaceD3D9*>(surface.object);
    // The caller's handle is cleared in every case, even for the back buffer, whose record is not
    // freed here.
    surface.Reset();
    if (rs == nullptr || rs->backBuffer)
        return;
    // A surface still bound must be replaced before it is freed, otherwise the active target
    // pointers would refer to a deleted record.
    bool bound = rs == m_ActiveDepth;
    for (int i = 0; i < m_ActiveColorCount; ++i)
        bound |= m_ActiveColor[i] == rs;
    if (bound)
    {
        ErrorString("RenderTexture warning: Destroying active render texture. Switching to main context.");
        BindBackBuffer();
    }
    if (rs->textureID != 0)
        UnbindTextureEverywhere(rs->textureID);
    // Has to happen before the record is deleted, or the next reset would walk over a dangling
    // pointer.
    m_RenderSurfaces.erase(std::remove(m_RenderSurfaces.begin(), m_RenderSurfaces.end(), rs), m_RenderSurfaces.end());
    FreeSurface(rs);
}

// Direct3D 9 refuses a reset while resources in the default pool exist, so their references are
// dropped here. Only a record that holds a texture gives up its ID; a plain companion sharing that
// ID leaves it alone.
void GfxDeviceD3D9::ReleaseRenderSurfacesBeforeReset()
{
    for (RenderSurfaceD3D9* rs : m_RenderSurfaces)
    {
        if (rs->textureID != 0)
            UnbindTextureEverywhere(rs->textureID);
        if (rs->texture != nullptr)
            UnregisterD3D9Texture(rs->textureID);
        rs->ReleaseApiObjects();
    }
}

void GfxDeviceD3D9::RestoreAfterReset()
{
    IDirect3DDevice9* dev = ApiDevice();
    if (dev == nullptr)
        return;
    // Only records without any API object are rebuilt, so a second call does not create
    // duplicates. The old pixels are not brought back. A record that fails stays in the list
    // without objects and is tried again next time.
    for (RenderSurfaceD3D9* rs : m_RenderSurfaces)
        if (rs->surface == nullptr && rs->texture == nullptr &&
            !(rs->colorSurface ? CreateColorApiObjects(*dev, *rs) : CreateDepthApiObjects(*dev, *rs)))
            printf_console("d3d: render surface %ix%i could not be made again after the reset\n", rs->width,
                           rs->height);
}

// Returns true when a new setup was bound, and false when it was already active, there is no
// device or the first colour is null. The device is not touched in the false cases.
bool GfxDeviceD3D9::SetRenderTargetsD3D9(int count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
                                         int mipLevel, int face)
{
    IDirect3DDevice9* dev = ApiDevice();
    // A count of 0 becomes 1, as slot 0 must have a target. The upper limit keeps the index inside
    // m_ActiveColor.
    count = std::clamp(count, 1, int(kMaxSupportedRenderTargets));
    bool same =
        count == m_ActiveColorCount && depth == m_ActiveDepth && mipLevel == m_ActiveMipLevel && face == m_ActiveFace;
    for (int i = 0; same && i < count; ++i)
        same = colors[i] == m_ActiveColor[i];
    if (same || dev == nullptr || colors[0] == nullptr)
        return false;
    // Slots used by the previous setup but not by this one are emptied. Going from 3 targets to 1
    // clears slots 1 and 2.
    for (int i = count; i < m_ActiveColorCount; ++i)
        dev->SetRenderTarget(DWORD(i), nullptr);
    for (int i = 0; i < count; ++i)
    {
        RenderSurfaceD3D9* rs = static_cast<RenderSurfaceD3D9*>(colors[i]);
        if (rs == nullptr)
        {
            dev->SetRenderTarget(DWORD(i), nullptr);
            continue;
        }
        // A texture must not be sampled while it is being rendered to, so it leaves the samplers
        // before it is bound as a target.
        if (rs->textureID != 0)
            UnbindTextureEverywhere(rs->textureID);
        IDirect3DSurface9* target = rs->surface;
        HRESULT hr = D3D_OK;
        // Marks a surface obtained just for this call. Its reference is released after binding, as
        // the device holds its own, while rs->surface belongs to the record and must not be
        // released here.
        bool fetched = false;
        if (rs->texture != nullptr && rs->dimension == kTexDimCube)
        {
            hr = static_cast<IDirect3DCubeTexture9*>(rs->texture)
                     ->GetCubeMapSurface(D3DCUBEMAP_FACES(std::clamp(face, 0, 5)), UINT(mipLevel), &target);
            fetched = true;
        }
        else if (rs->texture != nullptr && mipLevel != 0)
        {
            hr = static_cast<IDirect3DTexture9*>(rs->texture)->GetSurfaceLevel(UINT(mipLevel), &target);
            fetched = true;
        }
        if (FAILED(hr) || target == nullptr)
        {
            LogError("RenderTexture error: failed to retrieve color surface [%s]", hr);
            continue;
        }
        hr = dev->SetRenderTarget(DWORD(i), target);
        if (FAILED(hr))
            LogError("RenderTexture error: failed to set render target [%s]", hr);
        if (fetched)
            target->Release();
    }
    D3D9Runtime& runtime = GetD3D9Runtime();
    RenderSurfaceD3D9* depthRecord = static_cast<RenderSurfaceD3D9*>(depth);
    if (depthRecord != nullptr && depthRecord->surface != nullptr)
    {
        if (depthRecord->textureID != 0)
            UnbindTextureEverywhere(depthRecord->textureID);
        const HRESULT hr = dev->SetDepthStencilSurface(depthRecord->surface);
        if (FAILED(hr))
            LogError("RenderTexture error: failed to set depth stencil [%s]", hr);
        runtime.depthBufferBound = true;
        // The format is read from the surface itself, because the record's formatIndex does not
        // tell which API format was chosen for a depth texture.
        D3DSURFACE_DESC desc = {};
        depthRecord->surface->GetDesc(&desc);
        runtime.depthStencilFormat = desc.Format;
    }
    else
    {
        dev->SetDepthStencilSurface(nullptr);
        runtime.depthBufferBound = false;
        runtime.depthStencilFormat = D3DFMT_UNKNOWN;
    }
    // Slots past count are set to null so that no old pointer stays behind for
    // DestroyRenderSurface or the same-setup test.
    for (int i = 0; i < kMaxSupportedRenderTargets; ++i)
        m_ActiveColor[i] = i < count ? colors[i] : nullptr;
    m_ActiveColorCount = count;
    m_ActiveDepth = depth;
    m_ActiveMipLevel = mipLevel;
    m_ActiveFace = face;
    // The size is that of the chosen level: 256 at level 3 gives 32, and 4 at level 3 shifts to 0
    // and is raised to 1.
    SetCurrentTargetSize(std::max(colors[0]->width >> mipLevel, 1), std::max(colors[0]->height >> mipLevel, 1));
    return true;
}

void GfxDeviceD3D9::SetRenderTargets(const GfxRenderTargetSetup& setup)
{
    RenderSurfaceBase* colors[kMaxSupportedRenderTargets] = {};
    for (int i = 0; i < kMaxSupportedRenderTargets; ++i)
        colors[i] = setup.color[i].object;
    SetRenderTargetsD3D9(setup.colorCount, colors, setup.depth.object, setup.mipLevel, setup.cubemapFace);
}

// StretchRect over the full surfaces averages the samples when the source is multisampled and the
// destination is not. Cube surfaces have no stored surface and are therefore skipped.
void GfxDeviceD3D9::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    IDirect3DDevice9* dev = ApiDevice();
    const RenderSurfaceD3D9* from = static_cast<const RenderSurfaceD3D9*>(source.object);
    const RenderSurfaceD3D9* to = static_cast<const RenderSurfaceD3D9*>(destination.object);
    if (dev == nullptr || from == nullptr || to == nullptr || from->surface == nullptr || to->surface == nullptr)
        return;
    const HRESULT hr = dev->StretchRect(from->surface, nullptr, to->surface, nullptr, D3DTEXF_NONE);
    if (FAILED(hr))
        LogError("RenderTexture error: failed to resolve the colour surface [%s]", hr);
}

RenderSurfaceHandle GfxDeviceD3D9::GetActiveRenderColorSurface(int index) const
{
    // An index outside the active range gives an empty handle.
    return RenderSurfaceHandle(index >= 0 && index < m_ActiveColorCount ? m_ActiveColor[index] : nullptr);
}

RenderSurfaceHandle GfxDeviceD3D9::GetActiveRenderDepthSurface() const { return RenderSurfaceHandle(m_ActiveDepth); }
