/*
 * Turns engine render states into D3D11 state objects and binds them. Blend states are created up
 * front and bound as soon as they are set. Depth, stencil and raster states are only recorded by
 * their setters, which null the matching `m_CurrentApi...` pointer to mark it stale.
 * ApplyDepthStencilState and ApplyRasterState then build a key from all recorded inputs, find or
 * create the object in a map, and bind it if it differs from the bound one. The Apply calls must
 * therefore follow the setters before a draw can see the changes.
 */
#include <cstdio>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include <utility>
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/GfxDeviceD3D11/D3D11ResultNames.h"
#include "Runtime/GfxDeviceD3D11/Wine/D3D11Api.h"
#include "Runtime/GfxDeviceD3D11/Wine/D3D11Runtime.h"
#include "Runtime/GfxDeviceD3D11/Wine/GfxDeviceD3D11.h"

namespace
{
// The built-in vector alpha-tested programs read their reference from.
const int kAlphaTestReferenceVector = 169;

// Indexed by the engine's comparison value, so the order is fixed: 4 gives LESS_EQUAL. Through
// Lookup, a value outside the table compares as ALWAYS.
const D3D11_COMPARISON_FUNC kComparisons[] = {
    D3D11_COMPARISON_ALWAYS,    D3D11_COMPARISON_NEVER,         D3D11_COMPARISON_LESS,
    D3D11_COMPARISON_EQUAL,     D3D11_COMPARISON_LESS_EQUAL,    D3D11_COMPARISON_GREATER,
    D3D11_COMPARISON_NOT_EQUAL, D3D11_COMPARISON_GREATER_EQUAL, D3D11_COMPARISON_ALWAYS};
const D3D11_STENCIL_OP kStencilOps[] = {D3D11_STENCIL_OP_KEEP,     D3D11_STENCIL_OP_ZERO,     D3D11_STENCIL_OP_REPLACE,
                                        D3D11_STENCIL_OP_INCR_SAT, D3D11_STENCIL_OP_DECR_SAT, D3D11_STENCIL_OP_INVERT,
                                        D3D11_STENCIL_OP_INCR,     D3D11_STENCIL_OP_DECR};
const D3D11_BLEND kColorFactors[] = {
    D3D11_BLEND_ZERO,           D3D11_BLEND_ONE,           D3D11_BLEND_DEST_COLOR,    D3D11_BLEND_SRC_COLOR,
    D3D11_BLEND_INV_DEST_COLOR, D3D11_BLEND_SRC_ALPHA,     D3D11_BLEND_INV_SRC_COLOR, D3D11_BLEND_DEST_ALPHA,
    D3D11_BLEND_INV_DEST_ALPHA, D3D11_BLEND_SRC_ALPHA_SAT, D3D11_BLEND_INV_SRC_ALPHA};
// Same order as kColorFactors, with each colour factor replaced by its alpha counterpart, because
// D3D11 rejects colour factors in the alpha slots. Index 2 is DEST_COLOR there and DEST_ALPHA
// here. Changes to one table must be matched in the other.
const D3D11_BLEND kAlphaFactors[] = {
    D3D11_BLEND_ZERO,           D3D11_BLEND_ONE,           D3D11_BLEND_DEST_ALPHA,    D3D11_BLEND_SRC_ALPHA,
    D3D11_BLEND_INV_DEST_ALPHA, D3D11_BLEND_SRC_ALPHA,     D3D11_BLEND_INV_SRC_ALPHA, D3D11_BLEND_DEST_ALPHA,
    D3D11_BLEND_INV_DEST_ALPHA, D3D11_BLEND_SRC_ALPHA_SAT, D3D11_BLEND_INV_SRC_ALPHA};
const D3D11_BLEND_OP kBlendOps[] = {D3D11_BLEND_OP_ADD, D3D11_BLEND_OP_SUBTRACT, D3D11_BLEND_OP_REV_SUBTRACT,
                                    D3D11_BLEND_OP_MIN, D3D11_BLEND_OP_MAX};

// Values outside a table (a corrupt description, or a logic operation as a blend operation) take
// its first entry.
template<class T, size_t N> T Lookup(const T (&table)[N], int value)
{
    // The sign is tested first, since a negative value cast to size_t would become huge.
    return value >= 0 && size_t(value) < N ? table[value] : table[0];
}

// The parameters come as func, pass, fail, depthFail, but the D3D11 structure wants fail,
// depthFail, pass, func. All four are bytes, so the compiler would not notice a mix-up.
D3D11_DEPTH_STENCILOP_DESC StencilFace(uint8_t func, uint8_t pass, uint8_t fail, uint8_t depthFail)
{
    return {Lookup(kStencilOps, fail), Lookup(kStencilOps, depthFail), Lookup(kStencilOps, pass),
            Lookup(kComparisons, func)};
}

// The engine's bit order is the reverse of D3D11's: red is 8 here and 1 there. An engine mask of
// 14 (8 + 4 + 2) becomes 7, which writes red, green and blue but not alpha.
UINT8 WriteMask(uint32_t engineMask)
{
    UINT8 mask = 0;
    if (engineMask & 8)
        mask |= D3D11_COLOR_WRITE_ENABLE_RED;
    if (engineMask & 4)
        mask |= D3D11_COLOR_WRITE_ENABLE_GREEN;
    if (engineMask & 2)
        mask |= D3D11_COLOR_WRITE_ENABLE_BLUE;
    if (engineMask & 1)
        mask |= D3D11_COLOR_WRITE_ENABLE_ALPHA;
    return mask;
}
}

// Equal descriptions give the same entry, which lets SetBlendState detect a repeat by comparing
// pointers. Callers hold pointers into the map, so its entries must not move.
const DeviceBlendState* GfxDeviceD3D11::CreateBlendState(const GfxBlendState& state)
{
    auto found = m_BlendStates.find(state);
    if (found != m_BlendStates.end())
        return &found->second;
    // The entry is added before the API object is created. A failed creation is thus remembered
    // with a null object and not retried; binding null selects D3D11's default blend state.
    DeviceBlendStateD3D11& result = m_BlendStates[state];
    result.sourceState = state;
    D3D11_BLEND_DESC desc = {};
    desc.AlphaToCoverageEnable = GetD3D11Runtime().featureLevelIndex >= 3 && state.alphaToMask;
    // IndependentBlendEnable stays zero in the cleared description, so D3D11 applies the settings
    // of target 0 to every bound target.
    D3D11_RENDER_TARGET_BLEND_DESC& target = desc.RenderTarget[0];
    target.BlendEnable = !(state.srcBlend == kBlendOne && state.dstBlend == kBlendZero &&
                           state.srcBlendAlpha == kBlendOne && state.dstBlendAlpha == kBlendZero);
    target.SrcBlend = Lookup(kColorFactors, state.srcBlend);
    target.DestBlend = Lookup(kColorFactors, state.dstBlend);
    target.BlendOp = Lookup(kBlendOps, state.blendOp);
    target.SrcBlendAlpha = Lookup(kAlphaFactors, state.srcBlendAlpha);
    target.DestBlendAlpha = Lookup(kAlphaFactors, state.dstBlendAlpha);
    target.BlendOpAlpha = Lookup(kBlendOps, state.blendOpAlpha);
    target.RenderTargetWriteMask = WriteMask(state.renderTargetWriteMask);
    if (ID3D11Device* device = GetD3D11Device())
    {
        const HRESULT hr = device->CreateBlendState(&desc, &result.apiState);
        if (FAILED(hr))
        {
            PrintD3D11Failure("create blend state", uint32_t(hr));
            result.apiState = nullptr;
        }
        char name[48];
        snprintf(name, sizeof(name), "BlendState-%d-%d", int(target.SrcBlend), int(target.DestBlend));
        SetDebugNameD3D11(result.apiState, name);
    }
    return &result;
}

// Only records the description. D3D11 keeps depth and stencil settings in one object, so the API
// object has to wait until ApplyDepthStencilState knows both halves. Asking again with an equal
// description finds the same entry.
const DeviceDepthState* GfxDeviceD3D11::CreateDepthState(const GfxDepthState& state)
{
    DeviceDepthState& result = m_DepthStates[state];
    result.sourceState = state;
    return &result;
}

// The other half of the pair that ApplyDepthStencilState combines; no API object is made here
// either.
const DeviceStencilState* GfxDeviceD3D11::CreateStencilState(const GfxStencilState& state)
{
    DeviceStencilState& result = m_StencilStates[state];
    result.sourceState = state;
    return &result;
}

// The API object also depends on device-wide settings such as forced culling, wireframe and global
// bias, so ApplyRasterState creates it later.
const DeviceRasterState* GfxDeviceD3D11::CreateRasterState(const GfxRasterState& state)
{
    DeviceRasterState& result = m_RasterStates[state];
    result.sourceState = state;
    return &result;
}

void GfxDeviceD3D11::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    const auto* blend = static_cast<const DeviceBlendStateD3D11*>(state);
    if (blend != nullptr && blend != m_CurrentBlend)
    {
        m_CurrentBlend = blend;
        if (ID3D11DeviceContext* context = GetD3D11Context())
        {
            // A null blend factor means 1 in all four channels, and the full mask leaves every
            // sample enabled.
            context->OMSetBlendState(blend->apiState, nullptr, 0xFFFFFFFF);
            ++m_Counters.blendStateBinds;
        }
    }
    // Set even when the state is unchanged or null, because the same blend state can arrive with a
    // different alpha reference.
    m_BuiltinParams.SetVector(kAlphaTestReferenceVector, Vector4f(alphaRef, alphaRef, alphaRef, alphaRef));
    if (blend != nullptr)
        m_FixedFunctionKey.alphaTest = blend->sourceState.alphaTest;
}

void GfxDeviceD3D11::SetDepthState(const DeviceDepthState* state)
{
    if (state == m_CurrentDepth)
        return;
    m_CurrentDepth = state;
    // Null means "look up again". Several changes before a draw then cost one lookup in
    // ApplyDepthStencilState.
    m_CurrentApiDepthStencil = nullptr;
}

void GfxDeviceD3D11::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    // Stored before the early return, since the reference can change while the state stays the
    // same. It is not part of the key; ApplyDepthStencilState compares it separately.
    m_StencilRef = stencilRef;
    if (state == m_CurrentStencil)
        return;
    m_CurrentStencil = state;
    m_CurrentApiDepthStencil = nullptr;
}

void GfxDeviceD3D11::SetRasterState(const DeviceRasterState* state)
{
    if (state == m_CurrentRaster)
        return;
    m_CurrentRaster = state;
    m_CurrentApiRaster = nullptr;
}

// Feeds the `flip` field of both keys, so both API objects become stale.
void GfxDeviceD3D11::SetUserBackfaceMode(bool enable)
{
    if (m_UserBackfaceMode == enable)
        return;
    m_UserBackfaceMode = enable;
    m_CurrentApiRaster = nullptr;
    m_CurrentApiDepthStencil = nullptr;
}

void GfxDeviceD3D11::SetBackfaceMode(bool backface)
{
    if (m_OddNegativeScale == backface)
        return;
    m_OddNegativeScale = backface;
    m_CurrentApiRaster = nullptr;
    m_CurrentApiDepthStencil = nullptr;
}

// A value of -1 means no override, leaving the cull mode to the raster state. Culling has no part
// in the depth-stencil key, so only the raster object becomes stale.
void GfxDeviceD3D11::SetForceCullMode(int cullMode)
{
    if (m_ForceCullMode == cullMode)
        return;
    m_ForceCullMode = cullMode;
    m_CurrentApiRaster = nullptr;
}

void GfxDeviceD3D11::SetWireframe(bool wire)
{
    if (m_Wireframe == wire)
        return;
    m_Wireframe = wire;
    m_CurrentApiRaster = nullptr;
}

void GfxDeviceD3D11::SetInvertProjectionMatrix(bool invert)
{
    if (m_InvertProjectionMatrix == invert)
        return;
    GfxDevice::SetInvertProjectionMatrix(invert);
    // The inverted projection sets FrontCounterClockwise in the rasterizer description, so the
    // object has to be looked up again.
    m_CurrentApiRaster = nullptr;
}

void GfxDeviceD3D11::SetGlobalDepthBias(float factor, float units)
{
    GfxDevice::SetGlobalDepthBias(factor, units);
    // There is no test for equal values. Repeating the same bias costs a lookup, but it finds the
    // same object and ApplyRasterState skips the bind.
    m_CurrentApiRaster = nullptr;
}

// Works in two stages: refresh the API object if a setter marked it stale, then bind it if the
// object or the stencil reference changed.
void GfxDeviceD3D11::ApplyDepthStencilState()
{
    ID3D11DeviceContext* context = GetD3D11Context();
    if (context == nullptr)
        return;
    if (m_CurrentApiDepthStencil == nullptr)
    {
        // Absent states count as all zero bytes (the key is compared as bytes).
        static const uint8_t kZeros[sizeof(DepthStencilKey)] = {};
        DepthStencilKey key;
        memcpy(static_cast<void*>(&key), kZeros, sizeof(key));
        if (m_CurrentDepth != nullptr)
            key.depth = m_CurrentDepth->sourceState;
        if (m_CurrentStencil != nullptr)
            key.stencil = m_CurrentStencil->sourceState;
        // The two mirror settings cancel out: with both on, or both off, the faces stay as they
        // are.
        key.flip = m_OddNegativeScale != m_UserBackfaceMode;
        auto found = m_ApiDepthStencilStates.find(key);
        if (found == m_ApiDepthStencilStates.end())
        {
            D3D11_DEPTH_STENCIL_DESC desc = {};
            // Depth testing is off only when no depth state was set. A state that compares with
            // ALWAYS keeps it on, because D3D11 writes no depth while the test is disabled.
            desc.DepthEnable = m_CurrentDepth != nullptr;
            desc.DepthWriteMask = key.depth.depthWrite ? D3D11_DEPTH_WRITE_MASK_ALL : D3D11_DEPTH_WRITE_MASK_ZERO;
            desc.DepthFunc = Lookup(kComparisons, key.depth.depthFunc);
            const GfxStencilState& s = key.stencil;
            desc.StencilEnable = s.stencilEnable;
            desc.StencilReadMask = s.readMask;
            desc.StencilWriteMask = s.writeMask;
            desc.FrontFace =
                StencilFace(s.stencilFuncFront, s.stencilPassOpFront, s.stencilFailOpFront, s.stencilZFailOpFront);
            desc.BackFace =
                StencilFace(s.stencilFuncBack, s.stencilPassOpBack, s.stencilFailOpBack, s.stencilZFailOpBack);
            // When the winding is mirrored, the rasterizer's front faces are the engine's back
            // faces, so the stencil settings trade places.
            if (key.flip)
                std::swap(desc.FrontFace, desc.BackFace);
            ID3D11DepthStencilState* state = nullptr;
            const HRESULT hr = GetD3D11Device()->CreateDepthStencilState(&desc, &state);
            if (FAILED(hr))
            {
                PrintD3D11Failure("create depth stencil state", uint32_t(hr));
                state = nullptr;
            }
            char name[48];
            snprintf(name, sizeof(name), "DepthStencilState-%d-%d", int(desc.DepthWriteMask), int(desc.DepthFunc));
            SetDebugNameD3D11(state, name);
            ++m_Counters.depthStencilStatesCreated;
            // A null from a failed creation is stored too. The current pointer then stays null and
            // the lookup is repeated on later calls, but the API is not asked again for the same
            // key.
            found = m_ApiDepthStencilStates.emplace(key, state).first;
        }
        m_CurrentApiDepthStencil = found->second;
    }
    if (m_CurrentApiDepthStencil != m_BoundApiDepthStencil || m_StencilRef != m_AppliedStencilRef)
    {
        context->OMSetDepthStencilState(m_CurrentApiDepthStencil, UINT(m_StencilRef));
        m_BoundApiDepthStencil = m_CurrentApiDepthStencil;
        m_AppliedStencilRef = m_StencilRef;
        ++m_Counters.depthStencilStateSets;
    }
}

// Does nothing until a raster state has been set. Otherwise it follows the same refresh-then-bind
// pattern as ApplyDepthStencilState.
void GfxDeviceD3D11::ApplyRasterState()
{
    ID3D11DeviceContext* context = GetD3D11Context();
    if (context == nullptr || m_CurrentRaster == nullptr)
        return;
    if (m_CurrentApiRaster == nullptr)
    {
        const GfxRasterState& raster = m_CurrentRaster->sourceState;
        RasterKey key;
        // Clears the padding along with the fields, so keys with equal fields also start from
        // equal bytes.
        memset(&key, 0, sizeof(key));
        key.cullMode = m_ForceCullMode != -1 ? m_ForceCullMode : raster.cullMode;
        // The state's own bias and the global one add up. D3D11 takes a whole number here, and the
        // cast drops the fraction towards zero: a sum of 2.5 becomes 2, and -2.5 becomes -2.
        key.depthBias = int32_t(double(raster.depthBias) + double(m_GlobalDepthBias));
        key.slopeBias = float(double(raster.slopeScaledDepthBias) + double(m_GlobalSlopeDepthBias));
        // Without culling the flip changes nothing in the description, so it is forced to false
        // and both mirror cases share one object.
        key.flip = key.cullMode != kCullOff && m_OddNegativeScale != m_UserBackfaceMode;
        key.invertProjection = m_InvertProjectionMatrix;
        key.wireframe = m_Wireframe;
        key.scissor = m_ScissorEnabled;
        auto found = m_ApiRasterStates.find(key);
        if (found == m_ApiRasterStates.end())
        {
            D3D11_RASTERIZER_DESC desc = {};
            desc.FillMode = key.wireframe ? D3D11_FILL_WIREFRAME : D3D11_FILL_SOLID;
            // Mirroring is handled by swapping the culled side, while FrontCounterClockwise
            // follows the projection alone. With kCullBack and `flip` set, front faces are culled.
            switch (key.cullMode)
            {
                case kCullOff: desc.CullMode = D3D11_CULL_NONE; break;
                case kCullFront: desc.CullMode = key.flip ? D3D11_CULL_BACK : D3D11_CULL_FRONT; break;
                case kCullBack: desc.CullMode = key.flip ? D3D11_CULL_FRONT : D3D11_CULL_BACK; break;
                default:
                    DebugStringToFile("Unsupported cull mode!", 0, __FILE__, __LINE__, 1);
                    desc.CullMode = D3D11_CULL_MODE(0);
                    break;
            }
            desc.FrontCounterClockwise = key.invertProjection;
            desc.DepthBias = key.depthBias;
            desc.SlopeScaledDepthBias = key.slopeBias;
            // Clipping is on by default in D3D11, but the zeroed description would turn it off.
            desc.DepthClipEnable = TRUE;
            desc.ScissorEnable = key.scissor;
            desc.MultisampleEnable = TRUE;
            ID3D11RasterizerState* state = nullptr;
            const HRESULT hr = GetD3D11Device()->CreateRasterizerState(&desc, &state);
            if (FAILED(hr))
            {
                PrintD3D11Failure("create rasterizer state", uint32_t(hr));
                state = nullptr;
            }
            char name[48];
            snprintf(name, sizeof(name), "RasterizerState-%d-%d", int(desc.FrontCounterClockwise), int(desc.FillMode));
            SetDebugNameD3D11(state, name);
            ++m_Counters.rasterStatesCreated;
            found = m_ApiRasterStates.emplace(key, state).first;
        }
        m_CurrentApiRaster = found->second;
    }
    // Different settings can lead back to the bound object, for instance after a change that was
    // undone before the draw; the bind is then skipped.
    if (m_CurrentApiRaster != m_BoundApiRaster)
    {
        context->RSSetState(m_CurrentApiRaster);
        m_BoundApiRaster = m_CurrentApiRaster;
        ++m_Counters.rasterStateSets;
    }
}

// The maps hold raw COM pointers, so each object is released before its map is cleared. Null
// entries from failed creations are skipped. The maps of recorded depth, stencil and raster
// descriptions own no API objects and are left alone. Pointers handed out by CreateBlendState are
// no longer valid afterwards.
void GfxDeviceD3D11::ReleaseStateObjects()
{
    for (auto& entry : m_BlendStates)
        if (entry.second.apiState != nullptr)
            entry.second.apiState->Release();
    for (auto& entry : m_ApiRasterStates)
        if (entry.second != nullptr)
            entry.second->Release();
    for (auto& entry : m_ApiDepthStencilStates)
        if (entry.second != nullptr)
            entry.second->Release();
    m_BlendStates.clear();
    m_ApiRasterStates.clear();
    m_ApiDepthStencilStates.clear();
}
