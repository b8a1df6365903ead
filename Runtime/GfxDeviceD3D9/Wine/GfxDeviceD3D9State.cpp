/*
 * Keeps the device's record of Direct3D state in step with the API, and sends clears, viewport,
 * scissor and sRGB-write settings. InvalidateState fills the record with values that match no real
 * setting, so that later setters send their state again, and then gives the API a known starting
 * state. The calls fetch the API device from the shared D3D9Runtime each time and send nothing
 * while it is null.
 */
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Api.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Caps.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Formats.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Runtime.h"
#include "Runtime/GfxDeviceD3D9/Wine/GfxDeviceD3D9.h"

void GfxDeviceD3D9::InvalidateState()
{
    NullGfxDevice::InvalidateState();
    // -1 is neither on (1) nor off (0), so whichever of SetScissorRect and DisableScissor comes
    // next sends the state.
    m_ScissorEnabled = -1;
    m_BoundVertexShader = nullptr;
    m_BoundPixelShader = nullptr;
    m_BoundCombinersId = 0;
    m_VertexConstants.Invalidate();
    m_PixelConstants.Invalidate();
    for (D3D9GpuProgram*& program : m_StagePrograms)
        program = nullptr;
    // Fog states the API holds are unknown: the next EnableFog sends them all.
    m_Fog.mode = -1;
    m_Fog.start = m_Fog.end = m_Fog.density = -1.0f;
    for (float& component : m_Fog.color)
        component = -1.0f;
    // SetTexture compares against these entries; an ID and a bias that match no request make it
    // send both again.
    for (SamplerEntry& entry : m_PixelSamplers)
        entry = {TextureID(-1), 1000000.0f};
    for (SamplerEntry& entry : m_VertexSamplers)
        entry = {TextureID(-1), 1000000.0f};
    ForgetRenderStates();
    D3D9Runtime& runtime = GetD3D9Runtime();
    // The record above is reset even without a usable device; only the API calls below need one.
    if (runtime.device == nullptr || m_DeviceLost)
        return;
    // Makes the null shaders recorded above true for the API as well.
    runtime.device->SetVertexShader(nullptr);
    runtime.device->SetPixelShader(nullptr);
    runtime.device->SetRenderState(D3DRS_LOCALVIEWER, TRUE);
    ResetFixedFunctionDeviceState(*runtime.device);
}

void GfxDeviceD3D9::ResetFixedFunctionDeviceState(IDirect3DDevice9& dev)
{
    // The generated programs do the lighting and texturing; the API's own pipeline, which draws
    // only when a key's program failed, starts unlit, without vertex colours or texture
    // transforms, each stage reading its own coordinates.
    dev.SetRenderState(D3DRS_COLORVERTEX, FALSE);
    for (DWORD light = 0; light < 8; ++light)
        dev.LightEnable(light, FALSE);
    dev.SetRenderState(D3DRS_AMBIENT, 0);
    dev.SetRenderState(D3DRS_LIGHTING, FALSE);
    dev.SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    dev.SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
    for (DWORD stage = 0; stage < 4; ++stage)
    {
        dev.SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, stage);
        dev.SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    }
}

void GfxDeviceD3D9::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil)
{
    D3D9Runtime& runtime = GetD3D9Runtime();
    if (runtime.device == nullptr || m_DeviceLost)
        return;
    // Direct3D fails the whole Clear when depth or stencil is asked for without a depth buffer, so
    // the colour would stay uncleared too.
    if (!runtime.depthBufferBound)
        clearFlags &= ~uint32_t(kGfxClearDepth | kGfxClearStencil);
    DWORD flags = 0;
    if (clearFlags & kGfxClearColor)
        flags |= D3DCLEAR_TARGET;
    if (clearFlags & kGfxClearDepth)
        flags |= D3DCLEAR_ZBUFFER;
    // A depth format without stencil bits must not get the stencil flag either, or the call fails.
    if ((clearFlags & kGfxClearStencil) && GetD3DDepthFormatStencilBits(runtime.depthStencilFormat) > 0)
        flags |= D3DCLEAR_STENCIL;
    const D3DCOLOR d3dColor = D3DCOLOR_ARGB(NormalizedFloatToByte(color.a), NormalizedFloatToByte(color.r),
                                            NormalizedFloatToByte(color.g), NormalizedFloatToByte(color.b));
    // No rectangles means the whole viewport, cut down to the scissor rectangle while that test is
    // on.
    runtime.device->Clear(0, nullptr, flags, d3dColor, depth, DWORD(stencil));
}

void GfxDeviceD3D9::SetViewport(const RectInt& rect)
{
    // Recorded before the device check, so the rectangle is kept even when there is no device to
    // send it to.
    m_Viewport = rect;
    D3D9Runtime& runtime = GetD3D9Runtime();
    if (runtime.device == nullptr)
        return;
    D3DVIEWPORT9 viewport = {DWORD(rect.x), DWORD(rect.y), DWORD(rect.width), DWORD(rect.height), 0.0f, 1.0f};
    runtime.device->SetViewport(&viewport);
}

void GfxDeviceD3D9::SetScissorRect(const RectInt& rect)
{
    D3D9Runtime& runtime = GetD3D9Runtime();
    if (runtime.device == nullptr)
        return;
    const bool hasScissor = (GetD3D9CapsBlock().caps.RasterCaps & D3DPRASTERCAPS_SCISSORTEST) != 0;
    // The enable state is sent only when the record is not already 1; the rectangle below is sent
    // on every call.
    if (m_ScissorEnabled != 1)
    {
        if (hasScissor)
            runtime.device->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
        m_ScissorEnabled = 1;
    }
    m_ScissorRect = rect;
    // RECT holds edges, not sizes, with right and bottom exclusive: x 100, y 60, 50 x 40 becomes
    // 100, 60, 150, 100 and covers columns 100 to 149.
    const RECT d3dRect = {rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
    runtime.device->SetScissorRect(&d3dRect);
}

void GfxDeviceD3D9::DisableScissor()
{
    D3D9Runtime& runtime = GetD3D9Runtime();
    // Only a recorded 0 skips the call; the unknown -1 goes on and switches the test off.
    if (runtime.device == nullptr || m_ScissorEnabled == 0)
        return;
    if (GetD3D9CapsBlock().caps.RasterCaps & D3DPRASTERCAPS_SCISSORTEST)
        runtime.device->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
    m_ScissorEnabled = 0;
}

void GfxDeviceD3D9::SetSRGBWrite(bool enable)
{
    if (IDirect3DDevice9* dev = GetD3D9Runtime().device)
        dev->SetRenderState(D3DRS_SRGBWRITEENABLE, enable ? TRUE : FALSE);
}

bool GfxDeviceD3D9::GetSRGBWrite()
{
    DWORD value = 0;
    IDirect3DDevice9* dev = GetD3D9Runtime().device;
    // The answer is asked of the API, as no copy is kept; a missing device or a failed query reads
    // as false.
    return dev != nullptr && SUCCEEDED(dev->GetRenderState(D3DRS_SRGBWRITEENABLE, &value)) && value == 1;
}
