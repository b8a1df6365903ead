/*
 * Turns the engine's blend, depth, stencil and raster descriptions into Direct3D 9 render states.
 * Create methods store each distinct description once and return its address, and Set methods take
 * that address, look up the API values in tables and send them through a cache that drops repeated
 * values. Cull mode and stencil operations also depend on the winding, so they have their own
 * apply methods, which run again when a winding input changes. After the device loses its states,
 * ForgetRenderStates has to run before the Set methods, or the cache would hold back values the
 * device no longer has.
 */
#include <cmath>
#include <cstring>
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Api.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Caps.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Runtime.h"
#include "Runtime/GfxDeviceD3D9/Wine/GfxDeviceD3D9.h"

namespace
{
// The tables are indexed by the engine's enumeration values, so the order of entries is fixed by
// those values. Entries 0 and 1 must stay zero and one, because SetBlendState tests for these
// numbers to detect disabled blending.
const D3DBLEND kBlendFactors[] = {D3DBLEND_ZERO,         D3DBLEND_ONE,         D3DBLEND_DESTCOLOR,   D3DBLEND_SRCCOLOR,
                                  D3DBLEND_INVDESTCOLOR, D3DBLEND_SRCALPHA,    D3DBLEND_INVSRCCOLOR, D3DBLEND_DESTALPHA,
                                  D3DBLEND_INVDESTALPHA, D3DBLEND_SRCALPHASAT, D3DBLEND_INVSRCALPHA};
const D3DBLENDOP kBlendOps[] = {D3DBLENDOP_ADD, D3DBLENDOP_SUBTRACT, D3DBLENDOP_REVSUBTRACT, D3DBLENDOP_MIN,
                                D3DBLENDOP_MAX};
// Both entry 0 and entry 8 mean always, so a comparison left at 0, or one outside the table, lets
// everything pass. For alpha testing 0 is caught earlier and switches the test off.
const D3DCMPFUNC kComparisons[] = {D3DCMP_ALWAYS,  D3DCMP_NEVER,    D3DCMP_LESS,         D3DCMP_EQUAL, D3DCMP_LESSEQUAL,
                                   D3DCMP_GREATER, D3DCMP_NOTEQUAL, D3DCMP_GREATEREQUAL, D3DCMP_ALWAYS};
const D3DSTENCILOP kStencilOps[] = {D3DSTENCILOP_KEEP,    D3DSTENCILOP_ZERO,    D3DSTENCILOP_REPLACE,
                                    D3DSTENCILOP_INCRSAT, D3DSTENCILOP_DECRSAT, D3DSTENCILOP_INVERT,
                                    D3DSTENCILOP_INCR,    D3DSTENCILOP_DECR};

// Values outside a table (a corrupt description) take its first entry.
template<class T, size_t N> T Lookup(const T (&table)[N], int value)
{
    return value >= 0 && size_t(value) < N ? table[value] : table[0];
}

// Orders descriptions by their raw bytes, which gives a consistent order for lookup but not a
// numeric one. Padding bytes take part too, so descriptions must be filled the same way throughout
// to be found as equal.
template<class Description> bool DescriptionLess(const Description& a, const Description& b)
{
    return memcmp(&a, &b, sizeof(Description)) < 0;
}
}

bool GfxDeviceD3D9::DescriptionOrder::operator()(const GfxBlendState& a, const GfxBlendState& b) const
{
    return DescriptionLess(a, b);
}
bool GfxDeviceD3D9::DescriptionOrder::operator()(const GfxDepthState& a, const GfxDepthState& b) const
{
    return DescriptionLess(a, b);
}
bool GfxDeviceD3D9::DescriptionOrder::operator()(const GfxStencilState& a, const GfxStencilState& b) const
{
    return DescriptionLess(a, b);
}
bool GfxDeviceD3D9::DescriptionOrder::operator()(const GfxRasterState& a, const GfxRasterState& b) const
{
    return DescriptionLess(a, b);
}

void GfxDeviceD3D9::SetRenderStateCached(D3DRENDERSTATETYPE state, DWORD value)
{
    IDirect3DDevice9* dev = GetD3D9Runtime().device;
    // With no device nothing is noted in the cache, so the value is still sent once a device
    // exists. The range test guards the two arrays indexed by state.
    if (dev == nullptr || int(state) < 0 || int(state) >= kRenderStateCacheSize)
        return;
    if (m_RenderStateKnown[state] && m_RenderStateCache[state] == value)
        return;
    m_RenderStateKnown[state] = true;
    m_RenderStateCache[state] = value;
    dev->SetRenderState(state, value);
}

void GfxDeviceD3D9::ForgetRenderStates()
{
    // Clearing the known flags is enough, as the cached values are not consulted without them.
    for (bool& known : m_RenderStateKnown)
        known = false;
    // The current pointers must go as well, or setting the same state object again would return
    // early and never reach the cache. The references get -1 as a start value.
    m_CurrentBlend = nullptr;
    m_CurrentDepth = nullptr;
    m_CurrentStencil = nullptr;
    m_CurrentRaster = nullptr;
    m_CurrentAlphaRef = -1.0f;
    m_CurrentStencilRef = -1;
}

const DeviceBlendState* GfxDeviceD3D9::CreateBlendState(const GfxBlendState& state)
{
    // emplace keeps an entry that already exists, so equal descriptions yield the same address.
    // The setters rely on this when they compare pointers, and the entry must stay in place while
    // it is the current state.
    return &m_BlendStates.emplace(state, DeviceBlendState{state}).first->second;
}
const DeviceDepthState* GfxDeviceD3D9::CreateDepthState(const GfxDepthState& state)
{
    return &m_DepthStates.emplace(state, DeviceDepthState{state}).first->second;
}
const DeviceStencilState* GfxDeviceD3D9::CreateStencilState(const GfxStencilState& state)
{
    return &m_StencilStates.emplace(state, DeviceStencilState{state}).first->second;
}
const DeviceRasterState* GfxDeviceD3D9::CreateRasterState(const GfxRasterState& state)
{
    return &m_RasterStates.emplace(state, DeviceRasterState{state}).first->second;
}

void GfxDeviceD3D9::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    // A reference that is not a number never equals itself, so such a call passes this test each
    // time and only the render state cache filters it.
    if (state == m_CurrentBlend && double(alphaRef) == double(m_CurrentAlphaRef))
        return;
    m_CurrentBlend = state;
    m_CurrentAlphaRef = alphaRef;
    // A null state is remembered as current but leaves the device's states as they were.
    if (state == nullptr)
        return;
    const GfxBlendState& d = state->sourceState;
    // The engine's mask has red in the highest bit and alpha in the lowest, the reverse of
    // Direct3D, so the bits are moved one by one. For example 14 (8 + 4 + 2) enables red, green
    // and blue without alpha.
    const uint32_t mask = d.renderTargetWriteMask;
    DWORD writeMask = 0;
    if (mask & 8)
        writeMask |= D3DCOLORWRITEENABLE_RED;
    if (mask & 4)
        writeMask |= D3DCOLORWRITEENABLE_GREEN;
    if (mask & 2)
        writeMask |= D3DCOLORWRITEENABLE_BLUE;
    if (mask & 1)
        writeMask |= D3DCOLORWRITEENABLE_ALPHA;
    SetRenderStateCached(D3DRS_COLORWRITEENABLE, writeMask);

    // Source times one plus destination times zero is just the source, so blending can be off. The
    // factor states then keep their old values, which have no effect until blending is enabled
    // again.
    const bool blendOff = d.srcBlend == 1 && d.dstBlend == 0 && d.srcBlendAlpha == 1 && d.dstBlendAlpha == 0;
    if (blendOff)
        SetRenderStateCached(D3DRS_ALPHABLENDENABLE, FALSE);
    else
    {
        const GraphicsCaps& caps = GetGraphicsCaps();
        // Operations 1 and 2 are the subtractions and 3 and 4 are minimum and maximum; each pair
        // needs its own capability. An operation that is not allowed is not sent.
        auto allowed = [&caps](int op) {
            return ((op != 1 && op != 2) || caps.hasBlendSub) && ((op != 3 && op != 4) || caps.hasBlendMinMax);
        };
        SetRenderStateCached(D3DRS_SRCBLEND, Lookup(kBlendFactors, d.srcBlend));
        SetRenderStateCached(D3DRS_DESTBLEND, Lookup(kBlendFactors, d.dstBlend));
        if (allowed(d.blendOp))
            SetRenderStateCached(D3DRS_BLENDOP, Lookup(kBlendOps, d.blendOp));
        if (caps.hasSeparateAlphaBlend)
        {
            const bool separate =
                !(d.srcBlendAlpha == d.srcBlend && d.dstBlendAlpha == d.dstBlend && d.blendOpAlpha == d.blendOp);
            SetRenderStateCached(D3DRS_SEPARATEALPHABLENDENABLE, separate);
            SetRenderStateCached(D3DRS_SRCBLENDALPHA, Lookup(kBlendFactors, d.srcBlendAlpha));
            SetRenderStateCached(D3DRS_DESTBLENDALPHA, Lookup(kBlendFactors, d.dstBlendAlpha));
            if (allowed(d.blendOpAlpha))
                SetRenderStateCached(D3DRS_BLENDOPALPHA, Lookup(kBlendOps, d.blendOpAlpha));
        }
        SetRenderStateCached(D3DRS_ALPHABLENDENABLE, TRUE);
    }
    if (d.alphaTest == 0)
        SetRenderStateCached(D3DRS_ALPHATESTENABLE, FALSE);
    else
    {
        SetRenderStateCached(D3DRS_ALPHATESTENABLE, TRUE);
        SetRenderStateCached(D3DRS_ALPHAFUNC, Lookup(kComparisons, d.alphaTest));
        // A reference outside 0..1 (or not a number) is clamped, not wrapped round a byte.
        const float reference =
            std::isnan(alphaRef) ? 0.0f : (alphaRef < 0.0f ? 0.0f : (alphaRef > 1.0f ? 1.0f : alphaRef));
        // The fraction is cut off, so 0.5 becomes 127 and 1.0 becomes 255.
        SetRenderStateCached(D3DRS_ALPHAREF, DWORD(reference * 255.0f));
    }
}

void GfxDeviceD3D9::SetDepthState(const DeviceDepthState* state)
{
    if (state == m_CurrentDepth)
        return;
    m_CurrentDepth = state;
    if (state == nullptr)
        return;
    SetRenderStateCached(D3DRS_ZFUNC, Lookup(kComparisons, state->sourceState.depthFunc));
    SetRenderStateCached(D3DRS_ZWRITEENABLE, state->sourceState.depthWrite ? TRUE : FALSE);
}

void GfxDeviceD3D9::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    if (state == m_CurrentStencil && stencilRef == m_CurrentStencilRef)
        return;
    // Must be stored before ApplyStencilOps runs, because that method reads the description from
    // m_CurrentStencil.
    m_CurrentStencil = state;
    m_CurrentStencilRef = stencilRef;
    if (state == nullptr)
        return;
    const GfxStencilState& d = state->sourceState;
    SetRenderStateCached(D3DRS_STENCILENABLE, d.stencilEnable ? TRUE : FALSE);
    // With two-sided mode on, the plain stencil states apply to clockwise faces and the CCW ones
    // to counter-clockwise faces, so both sets have to be filled.
    SetRenderStateCached(D3DRS_TWOSIDEDSTENCILMODE, TRUE);
    SetRenderStateCached(D3DRS_STENCILMASK, d.readMask);
    SetRenderStateCached(D3DRS_STENCILWRITEMASK, d.writeMask);
    SetRenderStateCached(D3DRS_STENCILREF, DWORD(stencilRef));
    ApplyStencilOps();
}

bool GfxDeviceD3D9::IsWindingFlipped() const
{
    // True when an odd number of the three flags is set, as each one reverses the winding and two
    // cancel out. With all clear, (false == false) == false gives false; with only
    // m_OddNegativeScale set, (false) == false gives true.
    return (m_OddNegativeScale == m_UserBackfaceMode) == m_InvertProjectionMatrix;
}

void GfxDeviceD3D9::ApplyStencilOps()
{
    if (m_CurrentStencil == nullptr)
        return;
    const GfxStencilState& d = m_CurrentStencil->sourceState;
    // Clockwise faces are the front ones unless the winding is flipped.
    const bool flipped = IsWindingFlipped();
    // Order in both arrays is comparison, fail, depth fail, pass, matching the indexes used below.
    const uint8_t cw[4] = {
        flipped ? d.stencilFuncBack : d.stencilFuncFront, flipped ? d.stencilFailOpBack : d.stencilFailOpFront,
        flipped ? d.stencilZFailOpBack : d.stencilZFailOpFront, flipped ? d.stencilPassOpBack : d.stencilPassOpFront};
    const uint8_t ccw[4] = {
        flipped ? d.stencilFuncFront : d.stencilFuncBack, flipped ? d.stencilFailOpFront : d.stencilFailOpBack,
        flipped ? d.stencilZFailOpFront : d.stencilZFailOpBack, flipped ? d.stencilPassOpFront : d.stencilPassOpBack};
    SetRenderStateCached(D3DRS_STENCILFUNC, Lookup(kComparisons, cw[0]));
    SetRenderStateCached(D3DRS_STENCILFAIL, Lookup(kStencilOps, cw[1]));
    SetRenderStateCached(D3DRS_STENCILZFAIL, Lookup(kStencilOps, cw[2]));
    SetRenderStateCached(D3DRS_STENCILPASS, Lookup(kStencilOps, cw[3]));
    SetRenderStateCached(D3DRS_CCW_STENCILFUNC, Lookup(kComparisons, ccw[0]));
    SetRenderStateCached(D3DRS_CCW_STENCILFAIL, Lookup(kStencilOps, ccw[1]));
    SetRenderStateCached(D3DRS_CCW_STENCILZFAIL, Lookup(kStencilOps, ccw[2]));
    SetRenderStateCached(D3DRS_CCW_STENCILPASS, Lookup(kStencilOps, ccw[3]));
}

void GfxDeviceD3D9::ApplyCullMode()
{
    // A forced mode wins over the raster state's own mode, and -1 means nothing is forced. If the
    // result is still negative there is no mode to apply, and the device keeps its setting.
    const int mode = m_ForceCullMode != -1 ? m_ForceCullMode : m_CullMode;
    if (mode < 0)
        return;
    // Off, front, back; front and back swap places when the winding is flipped.
    const bool flipped = IsWindingFlipped();
    // Mode 1 gives CW when not flipped and CCW when flipped, and mode 2 the opposite. Any other
    // positive value acts like 2.
    const DWORD cull = mode == 0 ? D3DCULL_NONE : ((mode == 1) != flipped ? D3DCULL_CW : D3DCULL_CCW);
    SetRenderStateCached(D3DRS_CULLMODE, cull);
}

void GfxDeviceD3D9::SetRasterState(const DeviceRasterState* state)
{
    // There is no early return for an unchanged state, so setting the same state again picks up
    // new global bias values.
    m_CurrentRaster = state;
    if (state == nullptr)
        return;
    m_CullMode = state->sourceState.cullMode;
    ApplyCullMode();
    const float bias = float(state->sourceState.depthBias) + m_GlobalDepthBias;
    const float slope = state->sourceState.slopeScaledDepthBias + m_GlobalSlopeDepthBias;
    const DWORD rasterCaps = GetD3D9CapsBlock().caps.RasterCaps;
    if (rasterCaps & D3DPRASTERCAPS_DEPTHBIAS)
    {
        const float scaled = bias * 0.0000014400000054592965f;
        DWORD bits;
        // SetRenderState takes a DWORD but reads the float's bit pattern for the bias states, so
        // the bits are copied, not converted. A slope of 1.0 is sent as 0x3F800000.
        memcpy(&bits, &scaled, sizeof(bits));
        SetRenderStateCached(D3DRS_DEPTHBIAS, bits);
    }
    if (rasterCaps & D3DPRASTERCAPS_SLOPESCALEDEPTHBIAS)
    {
        DWORD bits;
        memcpy(&bits, &slope, sizeof(bits));
        SetRenderStateCached(D3DRS_SLOPESCALEDEPTHBIAS, bits);
    }
}

void GfxDeviceD3D9::SetUserBackfaceMode(bool enable)
{
    if (m_UserBackfaceMode == enable)
        return;
    m_UserBackfaceMode = enable;
    ApplyCullMode();
}

void GfxDeviceD3D9::SetForceCullMode(int cullMode)
{
    if (m_ForceCullMode == cullMode)
        return;
    // Going back to -1 restores the cull mode last stored by SetRasterState, which is kept in
    // m_CullMode meanwhile.
    m_ForceCullMode = cullMode;
    ApplyCullMode();
}

void GfxDeviceD3D9::SetBackfaceMode(bool backface)
{
    if (m_OddNegativeScale == backface)
        return;
    m_OddNegativeScale = backface;
    ApplyCullMode();
    ApplyStencilOps();
}

void GfxDeviceD3D9::SetWireframe(bool wire)
{
    // The fill mode is stored even without a device. It goes directly to the device, outside the
    // render state cache, so ForgetRenderStates has no bearing on it.
    m_Wireframe = wire;
    if (IDirect3DDevice9* dev = GetD3D9Runtime().device)
        dev->SetRenderState(D3DRS_FILLMODE, wire ? D3DFILL_WIREFRAME : D3DFILL_SOLID);
}
