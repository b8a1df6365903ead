/*
 * Creates, resets, presents and tears down the Direct3D 9 device, whose state is shared through
 * the D3D9Runtime record. CreateD3D9GfxDevice starts Direct3D, reads the caps and calls
 * SetupD3D9Device, which creates the API device the first time and resets it on later calls.
 * Rendering goes to mainColor, which is the API back buffer itself or, in scaled mode, a separate
 * target stretched onto it at present. A present that reports a lost device sets m_DeviceLost, and
 * HandleInvalidState then tries to recover. Default-pool objects and back buffer surfaces must be
 * released before a reset and made again after it.
 */
#include "Runtime/GfxDeviceD3D9/Wine/GfxDeviceD3D9.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Platform/PlatformServices.h"
#include "Runtime/Foundation/Utility/CommandLine.h"
#include "Runtime/GfxDevice/DeviceHelpers.h"
#include "Runtime/GfxDevice/GfxDeviceHooks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceD3D9/D3D9ErrorStrings.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Api.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Caps.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9FixedFunctionShaders.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Formats.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Runtime.h"

namespace
{
// The size of the device window before the screen manager asks for another.
const int kInitialWindowWidth = 640;
const int kInitialWindowHeight = 480;

// The hook receives these as plain ints, so renumbering them changes what plugins are told.
enum PluginDeviceEvent
{
    kPluginDeviceCreated = 0,
    kPluginDeviceShutdown = 1,
    kPluginDeviceBeforeReset = 2,
    kPluginDeviceAfterReset = 3
};

// The hook is optional. It gets the current API device pointer, so the shutdown event has to be
// sent before the device is released.
void TellPlugins(int event)
{
    if (auto tell = GetGfxDeviceHooks().pluginsSetGraphicsDevice)
        tell(GetD3D9Runtime().device, kGfxRendererD3D9, event);
}

const char* ErrorText(HRESULT hr) { return GetD3D9ErrorString(uint32_t(hr)); }

// The format must hold exactly one %s, which takes the error text; a message over 255 characters
// is cut.
void LogD3D9Error(const char* format, HRESULT hr)
{
    char message[256];
    snprintf(message, sizeof(message), format, ErrorText(hr));
    DebugStringToFile(message, 0, __FILE__, __LINE__, 1);
}

// These surfaces hold references that would make a reset fail. The sizes and sample counts in the
// records are still needed afterwards, because ResetD3DDevice builds the new surfaces from them.
void ReleaseBackBufferSurfaces(D3D9Runtime& runtime)
{
    runtime.mainColor.ReleaseApiObjects();
    runtime.mainDepth.ReleaseApiObjects();
    runtime.realBackBuffer.ReleaseApiObjects();
    runtime.resolve.ReleaseApiObjects();
}

// Has the shape of the callback that ChoosePresentParams takes, and adds the graphics caps to its
// arguments.
int ClampAntiAliasing(int width, int height, int colorBytes, int displayBytes, int depthBytes, int samples)
{
    return ClampAntiAliasingToVideoMemory(GetGraphicsCaps(), width, height, colorBytes, displayBytes, depthBytes,
                                          samples);
}

// Expects the sizes and samples in the runtime records to be set, and the device to be freshly
// created or reset, so that render target 0 is still the API back buffer. Returns false when there
// is no colour surface to render into; a missing depth surface is only logged, and the back buffer
// is then bound without depth.
bool CreateBackBufferSurfaces(GfxDeviceD3D9& device)
{
    D3D9Runtime& runtime = GetD3D9Runtime();
    IDirect3DDevice9* dev = runtime.device;
    RenderSurfaceD3D9& apiBackBuffer = runtime.scaledMode ? runtime.realBackBuffer : runtime.mainColor;
    // GetRenderTarget adds a reference, which ReleaseBackBufferSurfaces gives back.
    dev->GetRenderTarget(0, &apiBackBuffer.surface);
    if (runtime.scaledMode)
    {
        // The engine renders into a target of the render size; presenting stretches it.
        RenderSurfaceD3D9& main = runtime.mainColor;
        const D3DMULTISAMPLE_TYPE type = FindSupportedMultiSampleType(main.samples, D3DFMT_A8R8G8B8);
        HRESULT hr =
            dev->CreateRenderTarget(main.width, main.height, D3DFMT_A8R8G8B8, type, 0, FALSE, &main.surface, nullptr);
        if (FAILED(hr))
            printf_console("d3d: failed to create the render-size back buffer %ix%i [%s]\n", main.width, main.height,
                           ErrorText(hr));
        // A multisampled target is first resolved at its own size and then stretched, so
        // BlitScaledBackBuffer needs this single-sampled surface in between.
        if (main.samples > 1)
        {
            runtime.resolve.width = main.width;
            runtime.resolve.height = main.height;
            runtime.resolve.samples = 1;
            runtime.resolve.formatIndex = main.formatIndex;
            hr = dev->CreateRenderTarget(main.width, main.height, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE,
                                         &runtime.resolve.surface, nullptr);
            if (FAILED(hr))
                printf_console("d3d: failed to create the resolve surface %ix%i [%s]\n", main.width, main.height,
                               ErrorText(hr));
        }
    }
    if (runtime.mainColor.surface == nullptr)
    {
        DebugStringToFile("Failed to create D3D backbuffer", 0, __FILE__, __LINE__, 1);
        return false;
    }
    // Direct3D needs colour and depth surfaces with the same multisampling. The values are read
    // back from the real surface, because the type in use can be lower than main.samples asked
    // for.
    D3DSURFACE_DESC desc = {};
    runtime.mainColor.surface->GetDesc(&desc);
    HRESULT hr = dev->CreateDepthStencilSurface(runtime.mainColor.width, runtime.mainColor.height,
                                                runtime.depthStencilFormat, desc.MultiSampleType,
                                                desc.MultiSampleQuality, TRUE, &runtime.mainDepth.surface, nullptr);
    if (FAILED(hr))
        printf_console("d3d: failed to create the back buffer's depth surface [%s]\n", ErrorText(hr));
    runtime.mainDepth.width = runtime.mainColor.width;
    runtime.mainDepth.height = runtime.mainColor.height;
    runtime.mainDepth.formatIndex = 1;
    runtime.realBackBuffer.backBuffer = runtime.mainColor.backBuffer = runtime.mainDepth.backBuffer = true;
    runtime.mainColor.colorSurface = runtime.realBackBuffer.colorSurface = true;
    device.BindBackBuffer();
    // Without an automatic depth buffer, Direct3D 9 starts with depth testing off after a creation
    // or reset.
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    return true;
}

// Surfaces go before the device that made them, and the window goes after the device that presents
// into it. A window that was passed in from outside is not destroyed.
void DestroyD3D9Device()
{
    D3D9Runtime& runtime = GetD3D9Runtime();
    if (runtime.device == nullptr)
        return;
    ReleaseBackBufferSurfaces(runtime);
    runtime.device->Release();
    runtime.device = nullptr;
    if (runtime.ownsWindow && runtime.window != nullptr)
        DestroyWindow(runtime.window);
    runtime.window = nullptr;
    runtime.ownsWindow = false;
}
}

// The back buffer pointers refer to records inside the runtime, not to API surfaces, so they stay
// valid across resets while the surfaces in those records change.
GfxDeviceD3D9::GfxDeviceD3D9()
{
    m_Renderer = kGfxRendererD3D9;
    m_MaxBufferedFrames = 1;
    m_IsThreadable = true;
    m_UsesHalfTexelOffset = true;
    D3D9Runtime& runtime = GetD3D9Runtime();
    m_BackBufferColor = &runtime.mainColor;
    m_BackBufferDepth = &runtime.mainDepth;
    InvalidateState();
    ResetFrameStats();
}

// Plugins hear of the shutdown while the device still exists, then the objects made from the
// device are released, then the device and at last Direct3D itself. This also runs when the setup
// in CreateD3D9GfxDevice fails, so the steps can meet a null API device.
GfxDeviceD3D9::~GfxDeviceD3D9()
{
    TellPlugins(kPluginDeviceShutdown);
    ReleaseSharedBuffers();
    ReleaseFrameQueries();
    DeleteDynamicVBO();
    ReleaseAllBuffers();
    m_VertexDeclarations.Clear();
    ReleaseTextureCombinerPixelShaders();
    ReleaseFixedFunctionVertexShaders();
    DestroyDisplays();
    DestroyD3D9Device();
    CleanupDirect3D();
}

void GfxDeviceD3D9::SetCurrentTargetSize(int width, int height)
{
    m_CurrentTargetWidth = width;
    m_CurrentTargetHeight = height;
}

void* GfxDeviceD3D9::GetNativeGfxDevice() { return GetD3D9Runtime().device; }

// Sets the main surfaces on the API device and writes the same choice into the m_Active fields,
// which must agree with it. A null depth surface is allowed and leaves the device without a depth
// buffer, as depthBufferBound records.
void GfxDeviceD3D9::BindBackBuffer()
{
    D3D9Runtime& runtime = GetD3D9Runtime();
    if (runtime.device == nullptr)
        return;
    runtime.device->SetRenderTarget(0, runtime.mainColor.surface);
    runtime.device->SetDepthStencilSurface(runtime.mainDepth.surface);
    runtime.depthBufferBound = runtime.mainDepth.surface != nullptr;
    for (RenderSurfaceBase*& bound : m_ActiveColor)
        bound = nullptr;
    m_ActiveColor[0] = &runtime.mainColor;
    m_ActiveDepth = &runtime.mainDepth;
    m_ActiveColorCount = 1;
    m_ActiveMipLevel = 0;
    m_ActiveFace = -1;
    SetCurrentTargetSize(runtime.mainColor.width, runtime.mainColor.height);
}

// On a lost device no scene is opened and m_InsideFrame stays false, which makes the matching
// EndFrame do nothing. This keeps BeginScene and EndScene in pairs.
void GfxDeviceD3D9::BeginFrame()
{
    D3D9Runtime& runtime = GetD3D9Runtime();
    if (m_DeviceLost || runtime.device == nullptr)
        return;
    runtime.device->BeginScene();
    m_InsideFrame = true;
}

void GfxDeviceD3D9::EndFrame()
{
    D3D9Runtime& runtime = GetD3D9Runtime();
    if (!m_InsideFrame)
        return;
    if (runtime.device != nullptr)
        runtime.device->EndScene();
    m_InsideFrame = false;
}

// Copies the render-size target onto the rectangle of the API back buffer. Outside scaled mode
// realBackBuffer has no surface and nothing is copied, as the engine has then drawn into the back
// buffer directly.
void GfxDeviceD3D9::BlitScaledBackBuffer(int x, int y, int width, int height)
{
    D3D9Runtime& runtime = GetD3D9Runtime();
    if (runtime.mainColor.surface == nullptr || runtime.realBackBuffer.surface == nullptr)
        return;
    IDirect3DSurface9* source = runtime.mainColor.surface;
    if (runtime.mainColor.samples >= 2 && runtime.resolve.surface != nullptr)
    {
        // Both surfaces have the same size, so this step merges the samples without scaling.
        runtime.device->StretchRect(source, nullptr, runtime.resolve.surface, nullptr, D3DTEXF_POINT);
        source = runtime.resolve.surface;
    }
    // Right and bottom are exclusive: x 0, y 60, width 640 and height 360 give {0, 60, 640, 420}.
    const RECT destination = {x, y, x + width, y + height};
    runtime.device->StretchRect(source, nullptr, runtime.realBackBuffer.surface, &destination, D3DTEXF_LINEAR);
}

void GfxDeviceD3D9::PresentBackBuffer()
{
    D3D9Runtime& runtime = GetD3D9Runtime();
    if (m_DeviceLost || runtime.device == nullptr)
        return;
    // The whole back buffer stands for the letter-box rectangle until the screen manager gives one.
    BlitScaledBackBuffer(0, 0, int(runtime.presentParams.BackBufferWidth), int(runtime.presentParams.BackBufferHeight));
    const HRESULT hr = runtime.device->Present(nullptr, nullptr, nullptr, nullptr);
    LimitBufferedFrames();
    // Either result stops BeginFrame and further presents until HandleD3DDeviceLost clears the
    // flag. Other failures are logged and the next frame goes on as usual.
    if (hr == D3DERR_DEVICELOST || hr == D3DERR_DRIVERINTERNALERROR)
        m_DeviceLost = 1;
    else if (FAILED(hr))
        printf_console("d3d: failed to present [%s]\n", ErrorText(hr));
    PresentDisplays();
}

// Keeps the CPU from running too far ahead of the GPU. Each call queues an event query behind the
// frame just presented, then waits on the oldest ones until no more than m_MaxBufferedFrames
// remain. With a limit of 1, the second frame's query makes two, so the call waits for the first
// frame. A limit of 0 waits for the current frame, and a negative one turns the wait off.
void GfxDeviceD3D9::LimitBufferedFrames()
{
    D3D9Runtime& runtime = GetD3D9Runtime();
    if (m_MaxBufferedFrames < 0)
        return;
    IDirect3DQuery9* query = nullptr;
    if (SUCCEEDED(runtime.device->CreateQuery(D3DQUERYTYPE_EVENT, &query)) && query != nullptr)
    {
        if (FAILED(query->Issue(D3DISSUE_END)))
            query->Release();
        else
            runtime.frameQueries.push_back(query);
    }
    while (int(runtime.frameQueries.size()) > m_MaxBufferedFrames)
    {
        IDirect3DQuery9* oldest = runtime.frameQueries.front();
        // S_FALSE means the GPU has not got there yet; success and errors both end the wait. The
        // flush makes sure the query reaches the GPU, and 1000 tries with a sleep of 1 ms bound
        // the wait if it never answers.
        for (int attempt = 0; attempt < 1000; ++attempt)
        {
            if (oldest->GetData(nullptr, 0, D3DGETDATA_FLUSH) != S_FALSE)
                break;
            Sleep(1);
        }
        oldest->Release();
        runtime.frameQueries.pop_front();
    }
}

void GfxDeviceD3D9::ReleaseFrameQueries()
{
    D3D9Runtime& runtime = GetD3D9Runtime();
    for (IDirect3DQuery9* query : runtime.frameQueries)
        query->Release();
    runtime.frameQueries.clear();
}

// Blocks until the GPU has worked through what was submitted, using a query of its own that stays
// out of frameQueries. The wait is bounded as in LimitBufferedFrames, so returning does not prove
// that the GPU is done.
void GfxDeviceD3D9::FinishRendering()
{
    D3D9Runtime& runtime = GetD3D9Runtime();
    if (runtime.device == nullptr || m_DeviceLost)
        return;
    IDirect3DQuery9* query = nullptr;
    if (FAILED(runtime.device->CreateQuery(D3DQUERYTYPE_EVENT, &query)) || query == nullptr)
        return;
    if (SUCCEEDED(query->Issue(D3DISSUE_END)))
        for (int attempt = 0; attempt < 1000 && query->GetData(nullptr, 0, D3DGETDATA_FLUSH) == S_FALSE; ++attempt)
            Sleep(1);
    query->Release();
}

// One recovery can run this twice, from HandleInvalidState and again from HandleD3DDeviceLost, so
// each step must cope with having nothing left to release. The back buffer surfaces are not
// covered; the code that resets the device releases them itself.
void GfxDeviceD3D9::ReleaseBeforeReset()
{
    DeleteDynamicVBO();
    ReleaseFrameQueries();
    ReleaseDynamicBuffers();
    // The displays' swap chains go first: their depth surfaces are render surfaces too.
    for (Display& display : m_Displays)
        ReleaseDisplaySwapChain(display);
    ReleaseRenderSurfacesBeforeReset();
}

// Recovers from a lost device, and returns false when that is not possible yet, so it can be
// called again later. The remembered state is dropped on either result.
bool GfxDeviceD3D9::HandleInvalidState()
{
    if (auto release = GetGfxDeviceHooks().releaseAllRenderTextures)
        release();
    ReleaseBeforeReset();
    const bool ok = HandleD3DDeviceLost();
    // ReleaseBeforeReset deleted the dynamic VBO, and a new one makes sense only on a working
    // device.
    if (ok)
        GetDynamicVBO();
    InvalidateState();
    return ok;
}

// Acts on what TestCooperativeLevel reports. D3DERR_DEVICELOST means a reset cannot work yet,
// D3DERR_DEVICENOTRESET means it can be tried now, and success means there is nothing to repair
// and only the flag is cleared.
bool GfxDeviceD3D9::HandleD3DDeviceLost()
{
    D3D9Runtime& runtime = GetD3D9Runtime();
    printf_console("HandleD3DDeviceLost\n");
    if (runtime.device == nullptr)
        return false;
    const HRESULT hr = runtime.device->TestCooperativeLevel();
    if (hr == D3DERR_DEVICELOST)
    {
        printf_console("  HandleD3DDeviceLost: still lost\n");
        return false;
    }
    if (hr == D3DERR_DEVICENOTRESET)
    {
        printf_console("  HandleD3DDeviceLost: needs reset, doing it\n");
        printf_console("FullResetD3DDevice\n");
        ReleaseBeforeReset();
        if (!ResetD3DDevice())
            return false;
        m_DeviceLost = 0;
    }
    else if (FAILED(hr))
        return false;
    printf_console("D3Dwindow device not lost anymore\n");
    m_DeviceLost = 0;
    return true;
}

// Resets with the parameters last stored by SetupD3D9Device. Default-pool objects must already be
// gone, which HandleD3DDeviceLost sees to. Plugins get the after-reset event only on success, and
// after a failure the back buffer surfaces stay released until a later reset succeeds.
bool GfxDeviceD3D9::ResetD3DDevice()
{
    D3D9Runtime& runtime = GetD3D9Runtime();
    printf_console("ResetD3DDevice\n");
    ReleaseBackBufferSurfaces(runtime);
    printf_console("dev->Reset\n");
    TellPlugins(kPluginDeviceBeforeReset);
    // Reset may write to the structure it is given, so a copy keeps the stored parameters as they
    // were chosen.
    D3DPRESENT_PARAMETERS params = runtime.presentParams;
    const HRESULT hr = runtime.device->Reset(&params);
    runtime.windowed = params.Windowed != FALSE;
    if (hr == D3DERR_DEVICELOST)
    {
        printf_console("set device to lost\n");
        m_DeviceLost = 1;
        return false;
    }
    if (FAILED(hr))
    {
        LogD3D9Error("D3D device reset failed [%s]", hr);
        return false;
    }
    TellPlugins(kPluginDeviceAfterReset);
    CreateBackBufferSurfaces(*this);
    RestoreAfterReset();
    InvalidateState();
    return true;
}

// An unchanged size returns early, which avoids a costly reset. Otherwise the null window selects
// the layer's own window, and equal back buffer and render sizes turn scaled mode off.
void GfxDeviceD3D9::SetCurrentWindowSize(int width, int height)
{
    const D3D9Runtime& runtime = GetD3D9Runtime();
    if (runtime.device == nullptr || width < 1 || height < 1 ||
        (int(runtime.presentParams.BackBufferWidth) == width && int(runtime.presentParams.BackBufferHeight) == height))
        return;
    int colorBytes, displayBytes, depthBytes, samples;
    SetupD3D9Device(*this, nullptr, width, height, width, height, 0, false, GetPresentVSyncCount(),
                    GetPresentAntiAliasing(), colorBytes, displayBytes, depthBytes, samples);
}

// Chooses the present parameters, then resets the existing device or creates the first one, and
// finally fills in the back buffer records and makes their surfaces. A device lost during the
// reset still returns true: the parameters and sizes are stored, and ResetD3DDevice makes the
// surfaces once recovery works. False means that Direct3D, the display mode, the window, the reset
// or the creation failed.
bool SetupD3D9Device(GfxDeviceD3D9& device, void* window, int backBufferWidth, int backBufferHeight, int renderWidth,
                     int renderHeight, int refreshRate, bool fullscreen, int vsyncCount, int antiAliasing,
                     int& outColorBytes, int& outDisplayBytes, int& outDepthBytes, int& outSamples)
{
    D3D9Runtime& runtime = GetD3D9Runtime();
    outColorBytes = outDisplayBytes = outDepthBytes = 4;
    outSamples = 0;
    renderWidth = std::max(renderWidth, 1);
    renderHeight = std::max(renderHeight, 1);
    backBufferWidth = std::max(backBufferWidth, 1);
    backBufferHeight = std::max(backBufferHeight, 1);
    if (runtime.d3d == nullptr)
        return false;

    // This flag still describes the previous setup, not the fullscreen argument. In fullscreen the
    // adapter reports the device's own mode, so the desktop mode read earlier is kept.
    if (runtime.windowed)
    {
        const HRESULT hr = runtime.d3d->GetAdapterDisplayMode(runtime.adapter, &runtime.displayMode);
        if (FAILED(hr))
        {
            printf_console("d3d initialize: failed to get adapter display mode [%s]\n", ErrorText(hr));
            return false;
        }
    }

    // The device presents into the window it was given, or into the layer's own, sized to the
    // back buffer.
    HWND target = static_cast<HWND>(window);
    if (target == nullptr)
    {
        if (runtime.window != nullptr && runtime.ownsWindow)
            ResizeD3D9DeviceWindow(runtime.window, backBufferWidth, backBufferHeight);
        else
        {
            runtime.window = CreateD3D9DeviceWindow(backBufferWidth, backBufferHeight);
            runtime.ownsWindow = runtime.window != nullptr;
        }
        target = runtime.window;
        if (target == nullptr)
            return false;
    }

    D3DPRESENT_PARAMETERS& params = runtime.presentParams;
    params = D3DPRESENT_PARAMETERS();
    params.BackBufferWidth = UINT(backBufferWidth);
    params.BackBufferHeight = UINT(backBufferHeight);
    params.BackBufferCount = 1;
    // Direct3D 9 allows a multisampled back buffer only with this swap effect.
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.hDeviceWindow = target;
    params.Windowed = fullscreen ? FALSE : TRUE;
    // CreateBackBufferSurfaces makes the depth surface itself. AutoDepthStencilFormat just carries
    // the chosen format there, through depthStencilFormat.
    params.EnableAutoDepthStencil = FALSE;
    params.FullScreen_RefreshRateInHz = fullscreen ? UINT(refreshRate) : 0;
    runtime.depthBufferBound = true;

    if (fullscreen && GetGraphicsCaps().buggyFullscreenAA)
        antiAliasing = 1;
    // A 1920x1080 back buffer with a 1280x720 render size is scaled. The API back buffer then asks
    // for one sample, since the antialiasing belongs to the render-size target.
    runtime.scaledMode = backBufferWidth != renderWidth || backBufferHeight != renderHeight;
    ChoosePresentParams(runtime.modeList, renderWidth, renderHeight, runtime.displayMode.Format, !fullscreen,
                        vsyncCount, runtime.scaledMode ? 1 : antiAliasing, &ClampAntiAliasing, params);

    outColorBytes = GetD3DFormatBits(params.BackBufferFormat) / 8;
    outDisplayBytes = GetD3DFormatBits(runtime.displayMode.Format) / 8;
    outDepthBytes = GetD3DFormatBits(params.AutoDepthStencilFormat) / 8;
    // For the maskable types the enum value is the sample count itself, such as 4 for
    // D3DMULTISAMPLE_4_SAMPLES and 0 for none; the non-maskable type reports its quality level
    // instead.
    outSamples = params.MultiSampleType == D3DMULTISAMPLE_NONMASKABLE ? int(params.MultiSampleQuality)
                                                                      : int(params.MultiSampleType);
    runtime.depthStencilFormat = params.AutoDepthStencilFormat;
    device.SetCurrentTargetSize(backBufferWidth, backBufferHeight);
    const int depthBits = GetD3DFormatBits(params.AutoDepthStencilFormat);
    device.SetBackBufferDepthFormat(depthBits == 16 ? 1 : (depthBits == 32 ? 2 : 0));

    bool lost = false;
    if (runtime.device != nullptr)
    {
        // The scene has to be closed before the reset. It is opened again afterwards unless the
        // device was lost.
        const bool frameOpen = device.IsInsideFrame();
        if (frameOpen)
            device.EndFrame();
        ReleaseBackBufferSurfaces(runtime);
        // The API refuses to reset while objects of the default pool live.
        device.ReleaseBeforeReset();
        TellPlugins(kPluginDeviceBeforeReset);
        D3DPRESENT_PARAMETERS copy = params;
        const HRESULT hr = runtime.device->Reset(&copy);
        if (hr == D3DERR_DEVICELOST)
        {
            lost = true;
            device.SetDeviceLost();
        }
        else if (FAILED(hr))
        {
            LogD3D9Error("D3D device reset failed [%s]", hr);
            return false;
        }
        TellPlugins(kPluginDeviceAfterReset);
        runtime.windowed = copy.Windowed != FALSE;
        // A reset sets every API state back to its default: nothing the device remembers holds.
        if (!lost)
            device.InvalidateState();
        if (frameOpen && !lost)
            device.BeginFrame();
    }
    else
    {
        // PerfHUD appears as an adapter of its own that is reached through the reference device
        // type, so finding it in last place replaces both choices for this creation.
        UINT adapter = runtime.adapter;
        D3DDEVTYPE type = runtime.deviceType;
        D3DADAPTER_IDENTIFIER9 identifier = {};
        const UINT lastAdapter = runtime.d3d->GetAdapterCount() - 1;
        if (SUCCEEDED(runtime.d3d->GetAdapterIdentifier(lastAdapter, 0, &identifier)) &&
            strstr(identifier.Description, "PerfHUD") != nullptr)
        {
            adapter = lastAdapter;
            type = D3DDEVTYPE_REF;
        }
        const D3DCAPS9& caps = GetD3D9CapsBlock().caps;
        // The low word holds the major version in its high byte and the minor in its low byte:
        // 0xFFFE0300 becomes 0x300. Anything above 1.0 together with hardware transform gets
        // hardware vertex processing.
        DWORD flags = ((caps.VertexShaderVersion & 0xFFFF) > 0x100 && (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT))
                          ? D3DCREATE_HARDWARE_VERTEXPROCESSING
                          : D3DCREATE_SOFTWARE_VERTEXPROCESSING;
        if (GetGfxThreadingMode() == kGfxThreadingModeThreaded)
            flags |= D3DCREATE_MULTITHREADED;
        // Without this flag Direct3D 9 switches the calling thread's FPU to single precision,
        // which would degrade double arithmetic elsewhere in the program.
        flags |= D3DCREATE_FPU_PRESERVE;
        D3DPRESENT_PARAMETERS copy = params;
        const HRESULT hr = runtime.d3d->CreateDevice(adapter, type, target, flags, &copy, &runtime.device);
        if (FAILED(hr))
        {
            printf_console("d3d: creation params: flags=%x swap=%i vsync=%x w=%i h=%i fmt=%i bbcount=%i dsformat=%i "
                           "pflags=%x\n",
                           unsigned(flags), int(params.SwapEffect), unsigned(params.PresentationInterval),
                           int(params.BackBufferWidth), int(params.BackBufferHeight), int(params.BackBufferFormat),
                           int(params.BackBufferCount), int(params.AutoDepthStencilFormat), unsigned(params.Flags));
            printf_console("d3d: failed to create device [%s]\n", ErrorText(hr));
            runtime.device = nullptr;
            if (type == D3DDEVTYPE_REF)
            {
                GetPlatformServices().AddErrorMessage("Reference Rasterizer was requested but is not available.\n"
                                                      "Please make sure you have DirectX SDK installed.");
                printf_console("REFRAST not available\n");
            }
            return false;
        }
        runtime.windowed = params.Windowed != FALSE;
        GraphicsCaps& graphicsCaps = GetGraphicsCaps();
        // With a null result pointer CreateQuery makes no object and just tells whether the query
        // type is supported.
        graphicsCaps.hasTimerQuery =
            runtime.device->CreateQuery(D3DQUERYTYPE_TIMESTAMPFREQ, nullptr) != D3DERR_NOTAVAILABLE &&
            runtime.device->CreateQuery(D3DQUERYTYPE_TIMESTAMP, nullptr) != D3DERR_NOTAVAILABLE;
        if (type != D3DDEVTYPE_REF)
            graphicsCaps.videoMemoryMB = float(runtime.device->GetAvailableTextureMem() / (1024 * 1024));
    }

    RenderSurfaceD3D9& apiBackBuffer = runtime.scaledMode ? runtime.realBackBuffer : runtime.mainColor;
    apiBackBuffer.width = backBufferWidth;
    apiBackBuffer.height = backBufferHeight;
    RenderSurfaceD3D9& main = runtime.mainColor;
    main.width = renderWidth;
    main.height = renderHeight;
    main.samples = antiAliasing;
    main.formatIndex = 0;
    main.dimension = kTexDim2D;
    main.flags = 0;
    if (!runtime.scaledMode)
    {
        // Drops what an earlier scaled setup left in these records. Their surfaces were released
        // before the reset, so no reference is lost, and BlitScaledBackBuffer then sees a null
        // surface and does nothing.
        runtime.realBackBuffer = RenderSurfaceD3D9();
        runtime.resolve = RenderSurfaceD3D9();
    }
    if (!lost)
    {
        CreateBackBufferSurfaces(device);
        device.RestoreAfterReset();
    }
    return true;
}

// Counts down from the requested samples to the first count the adapter supports. A request for 8
// where only 4 and 2 work tries 8, 7, 6 and 5 and returns the type for 4; a request for 0 or 1
// gives D3DMULTISAMPLE_NONE.
D3DMULTISAMPLE_TYPE FindSupportedMultiSampleType(int samples, D3DFORMAT format)
{
    D3D9Runtime& runtime = GetD3D9Runtime();
    for (int count = samples; count > 1; --count)
        if (SUCCEEDED(runtime.d3d->CheckDeviceMultiSampleType(runtime.adapter, runtime.deviceType, format,
                                                              runtime.windowed, GetD3DMultiSampleType(count), nullptr)))
            return GetD3DMultiSampleType(count);
    return D3DMULTISAMPLE_NONE;
}

// The order matters: the adapter index is set before Direct3D starts on it, and the caps are read
// before SetupD3D9Device, which uses them to choose its flags and antialiasing. Returns null when
// Direct3D or the setup fails.
GfxDevice* CreateD3D9GfxDevice(bool forceReference)
{
    // The command line is read by now: "adapter" picks the adapter (0 when it is not below the
    // adapter count).
    const KavriStr adapter = GetFirstValueForARGV("adapter");
    // atoi turns text that is not a number into 0, which selects the first adapter.
    if (!adapter.empty())
        SetD3D9AdapterIndex(atoi(adapter.c_str()));
    if (!InitializeDirect3D(forceReference ? D3DDEVTYPE_REF : D3DDEVTYPE_HAL))
        return nullptr;
    D3D9Runtime& runtime = GetD3D9Runtime();
    InitD3D9Caps(*runtime.d3d, runtime.adapter, runtime.deviceType, runtime.modeList.defaultDisplayFormat,
                 GetGraphicsCaps());
    GfxDeviceD3D9* device = KAVRI_NEW_ALIGNED(GfxDeviceD3D9, kMemGfxDevice, 16)();
    int colorBytes, displayBytes, depthBytes, samples;
    if (!SetupD3D9Device(*device, nullptr, kInitialWindowWidth, kInitialWindowHeight, kInitialWindowWidth,
                         kInitialWindowHeight, 0, false, 0, 0, colorBytes, displayBytes, depthBytes, samples))
    {
        // The destructor also releases whatever part of the setup succeeded, and shuts Direct3D
        // down.
        KAVRI_DELETE(device, kMemGfxDevice);
        return nullptr;
    }
    TellPlugins(kPluginDeviceCreated);
    return device;
}
