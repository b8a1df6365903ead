/*
 * Runs the frame-level part of the Direct3D 11 renderer: start-up and shutdown, target binding,
 * clears, viewport and scissor, presenting, and the hand-over of texture calls to the texture
 * cache. The creator starts the API, fills the caps, constructs the device and then builds the
 * swap chain; the destructor undoes this in reverse. Setters record engine state first, and
 * sRGB-write changes wait until a clear or draw needs them. Each present copies an offscreen back
 * buffer if there is one, shows it, and then holds the CPU back through a queue of GPU event
 * queries.
 */
#include "Runtime/GfxDeviceD3D11/Wine/GfxDeviceD3D11.h"
#include <cstdlib>
#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Utility/CommandLine.h"
#include "Runtime/GfxDevice/GfxDeviceHooks.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceD3D11/D3D11Options.h"
#include "Runtime/GfxDeviceD3D11/D3D11ResultNames.h"
#include "Runtime/GfxDeviceD3D11/Wine/D3D11Api.h"
#include "Runtime/GfxDeviceD3D11/Wine/D3D11Caps.h"
#include "Runtime/GfxDeviceD3D11/Wine/D3D11Runtime.h"
#include "Runtime/GfxDeviceD3D11/Wine/D3D11SwapChain.h"

namespace
{
// The size of the device window before the screen manager asks for another.
const int kInitialWindowWidth = 640;
const int kInitialWindowHeight = 480;

// The hook is optional, so without one the event is dropped. A plugin gets the native device
// pointer along with the event, which is why the device must be alive at both calls.
void TellPlugins(int event)
{
    if (auto tell = GetGfxDeviceHooks().pluginsSetGraphicsDevice)
        tell(GetD3D11Device(), kGfxRendererD3D11, event);
}

// Waits (1 ms at a time, at most a second) until the GPU has passed the query.
void WaitForQuery(ID3D11Query* query)
{
    ID3D11DeviceContext* context = GetD3D11Context();
    // S_FALSE means the GPU has not got there yet; success and failure codes both end the loop, so
    // a lost device does not use up all the attempts. Passing 0 as the flags lets GetData flush
    // the queued commands, without which the query might still be waiting on the CPU side.
    for (int attempt = 0; attempt < 1000 && context->GetData(query, nullptr, 0, 0) == S_FALSE; ++attempt)
        Sleep(1);
}
}

// InvalidateState brings the cached bindings and the API's shader stages to a known start. Plugins
// are told last, when the fields they could reach through the device are set.
GfxDeviceD3D11::GfxDeviceD3D11()
{
    m_Renderer = kGfxRendererD3D11;
    m_IsThreadable = true;
    m_UsesOpenGLTextureCoords = false;
    m_UsesHalfTexelOffset = false;
    // Lets one finished frame stay queued on the GPU while the CPU prepares the next.
    m_MaxBufferedFrames = 1;
    SetBackBufferDepthFormat(2);
    InvalidateState();
    ResetFrameStats();
    m_GPUCount = GetForcedMultiGPUCount();
    m_CurrentGPU = 0;
    m_BackBufferColor = GetBackBufferColorSurfaceD3D11();
    m_BackBufferDepth = GetBackBufferDepthSurfaceD3D11();
    TellPlugins(kGfxDeviceEventInitialize);
}

// The order matters. Plugins hear of the shutdown while the device still exists, objects made from
// the device go before the device itself, and the libraries holding the API's code are unloaded
// last.
GfxDeviceD3D11::~GfxDeviceD3D11()
{
    TellPlugins(kGfxDeviceEventShutdown);
    ReleaseFrameQueries();
    DeleteDynamicVBO();
    ReleaseSharedBuffers();
    ReleaseAllBuffers();
    m_VertexDeclarations.Clear();
    ReleaseConstantBuffers();
    ReleaseFixedFunctionPrograms();
    ReleaseStateObjects();
    // The destructor of m_Textures clears too, but members are destroyed only after this body,
    // when the libraries are already unloaded. The API objects therefore have to be released here.
    m_Textures.Clear();
    ReleaseSwapChainD3D11();
    ShutdownD3D11();
    UnloadD3D11Libraries();
}

void* GfxDeviceD3D11::GetNativeGfxDevice() { return GetD3D11Device(); }

void GfxDeviceD3D11::SetCurrentTargetSize(int width, int height)
{
    m_CurrentTargetWidth = width;
    m_CurrentTargetHeight = height;
}

void GfxDeviceD3D11::SetCurrentWindowSize(int width, int height)
{
    m_WindowWidth = width;
    m_WindowHeight = height;
}

// Drops what the device believes is bound, so that later requests are not filtered out against
// stale values. Engine state objects and API objects stay in their maps; only the pointers to the
// current ones are reset.
void GfxDeviceD3D11::InvalidateState()
{
    NullGfxDevice::InvalidateState();
    m_ScissorEnabled = false;
    m_CurrentBlend = nullptr;
    m_CurrentDepth = nullptr;
    m_CurrentStencil = nullptr;
    m_CurrentRaster = nullptr;
    m_CurrentApiRaster = nullptr;
    m_CurrentApiDepthStencil = nullptr;
    m_BoundApiRaster = nullptr;
    m_BoundApiDepthStencil = nullptr;
    // No 8-bit stencil reference equals -1, and neither does a primitive topology below, so the
    // first real value counts as a change.
    m_AppliedStencilRef = -1;
    m_BoundInputLayout = nullptr;
    m_BoundTopology = -1;
    m_CurrentSignature = nullptr;
    for (GpuProgram*& program : m_BoundPrograms)
        program = nullptr;
    for (ID3D11DeviceChild*& shader : m_BoundShaders)
        shader = nullptr;
    for (StageConstants& constants : m_StageConstants)
        constants = StageConstants();
    for (StageConstants& constants : m_FixedFunctionConstants)
        constants = StageConstants();
    m_FixedFunctionKey = FixedFunctionKey();
    m_FixedFunctionKey.uniformColor = 1;
    m_Transform.Invalidate(m_BuiltinParams);
    m_Textures.InvalidateBindings();
    m_Transform.projectionMatrixOriginal.SetIdentity();
    m_DeviceProjection.SetIdentity();
    memset(m_BoundConstantBuffers, 0, sizeof(m_BoundConstantBuffers));
    if (ID3D11DeviceContext* context = GetD3D11Context())
    {
        // The shaders of every stage are set again by the next draw.
        context->VSSetShader(nullptr, nullptr, 0);
        context->PSSetShader(nullptr, nullptr, 0);
        context->GSSetShader(nullptr, nullptr, 0);
        context->HSSetShader(nullptr, nullptr, 0);
        context->DSSetShader(nullptr, nullptr, 0);
    }
}

// SetSRGBWrite only records the request. Switching it on and off again before the next clear or
// draw leaves both flags equal and costs no rebinding.
void GfxDeviceD3D11::ApplySRGBWrite()
{
    if (m_RequestedSRGBWrite == m_AppliedSRGBWrite)
        return;
    m_AppliedSRGBWrite = m_RequestedSRGBWrite;
    RebindRenderTargets();
}

void GfxDeviceD3D11::RebindRenderTargets()
{
    ID3D11DeviceContext* context = GetD3D11Context();
    if (context == nullptr)
        return;
    ID3D11RenderTargetView* colorViews[kMaxSupportedRenderTargets] = {};
    int colorCount = 0;
    for (int i = 0; i < m_ActiveColorCount && i < kMaxSupportedRenderTargets; ++i)
        if (auto* surface = static_cast<RenderColorSurfaceD3D11*>(m_ActiveColor[i]))
            colorViews[colorCount++] = surface->GetTargetView(m_AppliedSRGBWrite);
    auto* depth = static_cast<RenderDepthSurfaceD3D11*>(m_ActiveDepth);
    context->OMSetRenderTargets(UINT(colorCount), colorViews, depth != nullptr ? depth->depthView : nullptr);
    ++m_Counters.targetBinds;
}

// Records the new targets, swaps placeholders for real surfaces, binds the views and takes the
// target size from colour target 0.
void GfxDeviceD3D11::SetRenderTargets(const GfxRenderTargetSetup& setup)
{
    // Taken over before the views are chosen, so this one bind already uses the requested sRGB
    // mode and the next ApplySRGBWrite finds nothing to do.
    m_AppliedSRGBWrite = m_RequestedSRGBWrite;
    // At least one colour slot stays active: a setup with colorCount 0 gives count 1 with a null
    // entry, which the code below fills with the back buffer's colour surface. A null depth stays
    // null and means no depth buffer.
    m_ActiveColorCount = setup.colorCount < 1 ? 1 : setup.colorCount;
    for (int i = 0; i < kMaxSupportedRenderTargets; ++i)
        m_ActiveColor[i] = i < setup.colorCount ? setup.color[i].object : nullptr;
    m_ActiveDepth = setup.depth.object;
    // The back-buffer placeholders stand for the real back-buffer surfaces.
    if (m_ActiveColor[0] == nullptr || m_ActiveColor[0] == m_BackBufferColor)
        m_ActiveColor[0] = GetBackBufferColorSurfaceD3D11();
    if (m_ActiveDepth == m_BackBufferDepth)
        m_ActiveDepth = GetBackBufferDepthSurfaceD3D11();
    // Read after the substitution, so callers see the real back-buffer surface here and not its
    // placeholder.
    m_CurrentColor = m_ActiveColor[0];
    RebindRenderTargets();
    if (m_CurrentColor != nullptr)
        SetCurrentTargetSize(m_CurrentColor->width, m_CurrentColor->height);
}

// An index outside the array gives an empty handle; one inside it but beyond the active count
// gives a handle to null, as SetRenderTargets nulls the unused slots.
RenderSurfaceHandle GfxDeviceD3D11::GetActiveRenderColorSurface(int index) const
{
    if (index < 0 || index >= kMaxSupportedRenderTargets)
        return RenderSurfaceHandle();
    return RenderSurfaceHandle(m_ActiveColor[index]);
}

// The leading :: selects the free function; the plain name would find this member, which takes no
// argument.
void GfxDeviceD3D11::SetBackBufferAsRenderTarget() { ::SetBackBufferAsRenderTarget(*this); }

// Clears the active targets in full: the API's clear calls ignore the viewport and the scissor
// rectangle.
void GfxDeviceD3D11::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil)
{
    ID3D11DeviceContext* context = GetD3D11Context();
    if (context == nullptr)
        return;
    // A pending sRGB change must be applied first, because the view picked below decides how the
    // clear colour is encoded.
    ApplySRGBWrite();
    if (clearFlags & kGfxClearColor)
    {
        const float rgba[4] = {color.r, color.g, color.b, color.a};
        for (int i = 0; i < m_ActiveColorCount && i < kMaxSupportedRenderTargets; ++i)
            if (auto* surface = static_cast<RenderColorSurfaceD3D11*>(m_ActiveColor[i]))
                if (ID3D11RenderTargetView* view = surface->GetTargetView(m_AppliedSRGBWrite))
                    context->ClearRenderTargetView(view, rgba);
    }
    auto* depthSurface = static_cast<RenderDepthSurfaceD3D11*>(m_ActiveDepth);
    if ((clearFlags & (kGfxClearDepth | kGfxClearStencil)) && depthSurface != nullptr && depthSurface->depthView)
    {
        UINT flags = 0;
        if (clearFlags & kGfxClearDepth)
            flags |= D3D11_CLEAR_DEPTH;
        if (clearFlags & kGfxClearStencil)
            flags |= D3D11_CLEAR_STENCIL;
        // The API takes an 8-bit stencil value, so higher bits are cut off: 257 clears to 1.
        context->ClearDepthStencilView(depthSurface->depthView, flags, depth, UINT8(stencil));
    }
}

void GfxDeviceD3D11::SetViewport(const RectInt& rect)
{
    // Stored before the context check, so GetViewport answers with the last request even without a
    // context.
    m_Viewport = rect;
    ID3D11DeviceContext* context = GetD3D11Context();
    if (context == nullptr)
        return;
    D3D11_VIEWPORT viewport = {float(rect.x), float(rect.y), float(rect.width), float(rect.height), 0.0f, 1.0f};
    context->RSSetViewports(1, &viewport);
    ++m_Counters.viewportSets;
}

// Only the switch from disabled to enabled drops the resolved rasterizer object; moving the
// rectangle while scissoring is on keeps it, since the rectangle is set separately.
void GfxDeviceD3D11::SetScissorRect(const RectInt& rect)
{
    // Scissoring is an input of the rasterizer object.
    if (!m_ScissorEnabled)
        m_CurrentApiRaster = nullptr;
    m_ScissorEnabled = true;
    m_ScissorRect = rect;
    ID3D11DeviceContext* context = GetD3D11Context();
    if (context == nullptr)
        return;
    // The API wants edges, not a size, with right and bottom exclusive: x 10 and width 100 give
    // left 10 and right 110, covering pixels 10 to 109.
    const D3D11_RECT scissor = {rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
    context->RSSetScissorRects(1, &scissor);
    ++m_Counters.scissorSets;
}

// The rectangle is kept but has no effect once the next draw resolves a rasterizer object without
// scissoring.
void GfxDeviceD3D11::DisableScissor()
{
    if (m_ScissorEnabled)
        m_CurrentApiRaster = nullptr;
    m_ScissorEnabled = false;
}

void GfxDeviceD3D11::BeginFrame() { m_InsideFrame = true; }

void GfxDeviceD3D11::EndFrame() { m_InsideFrame = false; }

void GfxDeviceD3D11::PresentFrame(const ChannelAssigns* blitChannels)
{
    // An offscreen back buffer of the window's size reaches the swap chain's buffer by a copy (a
    // resolve when it is multi-sampled).
    D3D11SwapChainState& state = GetD3D11SwapChainState();
    ID3D11DeviceContext* context = GetD3D11Context();
    RenderColorSurfaceD3D11& source = state.backBufferColor;
    RenderColorSurfaceD3D11& destination = state.swapChainColor;
    // Both API copies work between surfaces of equal size here, so the sizes are compared first.
    // When the back buffer is not offscreen, nothing needs copying.
    if (context != nullptr && state.offscreen && source.texture != nullptr && destination.texture != nullptr &&
        source.width == destination.width && source.height == destination.height)
    {
        if (source.samples > 1)
            context->ResolveSubresource(destination.texture, 0, source.texture, 0, state.backBufferFormat);
        else
            context->CopyResource(destination.texture, source.texture);
    }
    PresentToScreen();
}

void GfxDeviceD3D11::PresentBackBuffer() { PresentFrame(nullptr); }

void GfxDeviceD3D11::PresentToScreen()
{
    // Whatever target was active, rendering after the present starts on the back buffer.
    SetBackBufferAsRenderTarget();
    if (IDXGISwapChain* swapChain = GetD3D11SwapChain())
    {
        const HRESULT hr = swapChain->Present(UINT(GetD3D11SyncInterval()), 0);
        if (FAILED(hr))
            PrintD3D11Failure("present", uint32_t(hr));
        // Advances even when the present failed, which is only printed. With two GPUs the index
        // runs 0, 1, 0, 1.
        m_CurrentGPU = (m_CurrentGPU + 1) % m_GPUCount;
    }
    LimitBufferedFrames();
}

// Puts a marker after each frame's commands and waits for the oldest ones while too many are
// pending. With a maximum of 1, the first present leaves one query and does not wait; the second
// makes two and waits for the first. A maximum of 0 waits for the frame just presented, and a
// negative one turns the limit off.
void GfxDeviceD3D11::LimitBufferedFrames()
{
    ID3D11Device* device = GetD3D11Device();
    ID3D11DeviceContext* context = GetD3D11Context();
    if (m_MaxBufferedFrames < 0 || device == nullptr)
        return;
    D3D11_QUERY_DESC desc = {D3D11_QUERY_EVENT, 0};
    ID3D11Query* query = nullptr;
    if (FAILED(device->CreateQuery(&desc, &query)) || query == nullptr)
        return;
    // An event query has no Begin; it is signalled once the GPU has finished the commands issued
    // before this End.
    context->End(query);
    m_FrameQueries.push_back(query);
    while (!m_FrameQueries.empty() && int(m_FrameQueries.size()) > m_MaxBufferedFrames)
    {
        ID3D11Query* oldest = m_FrameQueries.front();
        WaitForQuery(oldest);
        oldest->Release();
        m_FrameQueries.pop_front();
    }
}

// Releases without waiting for the GPU. The queries belong to the device, so this has to run
// before the device is shut down.
void GfxDeviceD3D11::ReleaseFrameQueries()
{
    for (ID3D11Query* query : m_FrameQueries)
        query->Release();
    m_FrameQueries.clear();
}

// Uses a query of its own, outside the frame queue, so the frame limit is not disturbed. It
// returns when the GPU has caught up or when WaitForQuery gives up.
void GfxDeviceD3D11::FinishRendering()
{
    ID3D11Device* device = GetD3D11Device();
    if (device == nullptr)
        return;
    D3D11_QUERY_DESC desc = {D3D11_QUERY_EVENT, 0};
    ID3D11Query* query = nullptr;
    if (FAILED(device->CreateQuery(&desc, &query)) || query == nullptr)
        return;
    GetD3D11Context()->End(query);
    WaitForQuery(query);
    query->Release();
}

GfxDevice* CreateGfxDeviceD3D11()
{
    // "adapter" names the full-screen output (0: none in particular).
    const KavriStr adapter = GetFirstValueForARGV("adapter");
    // Set before the API is initialized. Text that is not a number becomes 0 through atoi, the
    // same as no argument.
    SetD3D11OutputIndex(adapter.empty() ? 0 : atoi(adapter.c_str()));
    if (!InitializeD3D11())
        return nullptr;
    FillGraphicsCapsD3D11(GetGraphicsCaps());
    GfxDeviceD3D11* device = KAVRI_NEW_ALIGNED(GfxDeviceD3D11, kMemGfxDevice, 16)();
    int colorBytes, displayBytes, depthBytes, samples;
    if (!SetupSwapChainD3D11(*device, nullptr, kInitialWindowWidth, kInitialWindowHeight, kInitialWindowWidth,
                             kInitialWindowHeight, 0, false, false, 0, 1, colorBytes, displayBytes, depthBytes,
                             samples))
    {
        // Deleting the device also shuts the API down and unloads its libraries through the
        // destructor, so no separate clean-up is needed on this path.
        KAVRI_DELETE(device, kMemGfxDevice);
        return nullptr;
    }
    return device;
}

// Textures of other dimensions are logged and dropped, leaving any record under that id unchanged.
void GfxDeviceD3D11::UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, int dataSize,
                                     int width, int height, int format, int mipCount, uint32_t, int, int colorSpace)
{
    if (dim != kTexDim2D)
    {
        DebugStringToFile("Incorrect texture dimension!", 0, __FILE__, __LINE__, 1);
        return;
    }
    m_Textures.Upload2D(texture, data, dataSize, width, height, format, mipCount, colorSpace);
}

// The mip bias is stored as 0, and SetTexture ignores its own bias argument, so neither call
// carries a bias into the sampler settings.
void GfxDeviceD3D11::SetTextureParams(TextureID texture, TextureDimension, int filter, int wrap, int anisoLevel,
                                      bool hasMipMap, int)
{
    // Without mip levels trilinear filtering is bilinear.
    m_Textures.SetParams(texture, !hasMipMap && filter == 2 ? 1 : filter, wrap, anisoLevel, 0.0f);
}

void GfxDeviceD3D11::SetTexture(int shaderStage, int unit, int samplerUnit, TextureID texture, TextureDimension, float)
{
    if (ID3D11DeviceContext* context = GetD3D11Context())
        m_Textures.Bind(*context, shaderStage, unit, samplerUnit, texture);
}

void GfxDeviceD3D11::DeleteTexture(TextureID texture) { m_Textures.Delete(texture); }
