/*
 * Turns the engine's render states, buffers, clears and frame steps into GL ES calls. The Create
 * methods translate a state description once and cache the result, so equal descriptions share one
 * object. The Set methods adapt that object to the pending target or to global overrides and pass
 * it to the Apply methods, which compare it with m_State and leave the driver alone when nothing
 * changed. This works only while m_State mirrors the driver, so ResetDeviceState writes both sides
 * together. Viewport and scissor rectangles wait for a committed target, and after a lost context
 * old GL objects are dropped before new ones are made.
 */
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include <algorithm>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceHooks.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDeviceGLES/GLESBuffers.h"
#include "Runtime/GfxDeviceGLES/GLESCallFilter.h"
#include "Runtime/GfxDeviceGLES/GLESCaps.h"
#include "Runtime/GfxDeviceGLES/GLESFixedFunction.h"
#include "Runtime/GfxDeviceGLES/GLESFunctions.h"
#include "Runtime/GfxDeviceGLES/GLESLibraries.h"
#include "Runtime/GfxDeviceGLES/GLESSkinning.h"

namespace
{
// A state value the tables do not hold becomes the neutral state; no ES driver takes the logical
// and advanced blend operations, which become an operation no driver knows.
constexpr GLenum kGLESUnsupportedBlendOperation = 0xFFFF;

GLenum CompareFunctionGLES(int function) { return GLCompareFunction(function, GL_ALWAYS); }
GLenum BlendOperationGLES(int operation) { return GLBlendOperation(operation, kGLESUnsupportedBlendOperation); }

// Set by the constructor to the newest device. The destructor clears it only when it still points
// to the device being destroyed.
GfxDeviceGLES* s_ActiveGLESDevice = nullptr;
}

GfxDeviceGLES* GetActiveGLESDevice() { return s_ActiveGLESDevice; }

// The order matters: ResetDeviceState makes depthWithoutDepthBuffer the current depth state, so
// that object has to exist before the first reset. The call filter is also installed before the
// reset sends its calls.
GfxDeviceGLES::GfxDeviceGLES(GfxDeviceRenderer renderer)
{
    s_ActiveGLESDevice = this;
    m_Renderer = renderer;
    InitBackBuffer();
    // The state used when the target has no depth buffer: no test and no write. SetDepthState
    // swaps it in whatever the caller asked for.
    GfxDepthState noDepth;
    noDepth.depthWrite = false;
    noDepth.depthFunc = kFuncDisabled;
    m_State.depthWithoutDepthBuffer = static_cast<const DeviceDepthStateGLES*>(CreateDepthState(noDepth));
    GfxBlendState noColor;
    // There are two ways to keep colour untouched. With noColorOutputByBlending the factors do it:
    // source * 0 + destination * 1 leaves the destination as it was. Otherwise a write mask of 0
    // blocks all four channels.
    if (GetGraphicsCapsGLES().noColorOutputByBlending)
    {
        noColor.srcBlend = noColor.srcBlendAlpha = kBlendZero;
        noColor.dstBlend = noColor.dstBlendAlpha = kBlendOne;
    }
    else
        noColor.renderTargetWriteMask = 0;
    m_State.blendWithoutColor = static_cast<const DeviceBlendStateGLES*>(CreateBlendState(noColor));
    // The filter receives the address of transformDirty, so m_State must stay where it is for as
    // long as the filter uses it.
    InstallGLESCallFilter(GetGLESFunctions(), GetGraphicsCapsGLES().maxVertexAttribs, &m_State.transformDirty);
    ResetDeviceState();
    InvalidateState();
    m_IsThreadable = true;
    // A window surface waits for the vertical sync itself (one interval at least).
    GetGraphicsCaps().maxVSyncInterval = IsEGLContextOnWindow() ? 1 : 0;
    m_UsesOpenGLTextureCoords = true;
    m_UsesHalfTexelOffset = false;
    m_GlobalDepthBias = 0.0f;
    m_GlobalSlopeDepthBias = 0.0f;
}

// Whatever frees GL objects by name runs before ShutdownEGLContext, because GL calls need a
// current context. The shared buffers and the dynamic VBO go before ReleaseAll, so that emptying
// the pool takes their buffers too.
GfxDeviceGLES::~GfxDeviceGLES()
{
    ReleaseSkinningProgramsGLES();
    ReleaseSharedBuffers();
    ClearFixedFunctionCachesGLES();
    m_State.constantBuffers.Release();
    m_Declarations.Clear();
    ForgetProgramGLES(0);
    DeleteDynamicVBO();
    BufferManagerGLES::Get().ReleaseAll();
    // The framebuffers and textures die with the context.
    m_Framebuffers.clear();
    ShutdownEGLContext();
    // A device created later may have taken the pointer over, and it must not lose it here.
    if (s_ActiveGLESDevice == this)
        s_ActiveGLESDevice = nullptr;
}

// Puts m_State and the driver into the same known state without comparing first. Each cached
// pointer set here has to describe exactly what the GL calls next to it send, since the Apply
// methods later skip whatever seems unchanged.
void GfxDeviceGLES::ResetDeviceState()
{
    KAVRI_GLES_CALLS;
    DeviceStateGLES& s = m_State;
    for (int unit = 0; unit < 32; ++unit)
    {
        // GLuint(-1) wraps to 4294967295, which stands for "unknown" rather than for texture 0, a
        // valid binding.
        s.unitTexture[unit] = GLuint(-1);
        s.unitTarget[unit] = 0;
        std::fill(s.unitEnvColor[unit], s.unitEnvColor[unit] + 4, 0.0f);
        std::fill(s.unitScaleOffset[unit], s.unitScaleOffset[unit] + 4, 1000000.0f);
        s.unitColorCombiner[unit] = s.unitAlphaCombiner[unit] = 0xFFFFFFFFu;
    }
    s.userProgram = nullptr;
    s.userParameters = nullptr;
    s.matrixOwner = nullptr;
    ForgetProgramGLES(0);
    s.activeUnit = 0;
    s.unitsInUse = 0;
    s.lighting = false;
    s.separateSpecular = false;
    s.colorMaterial = 255;
    s.lightCount = 0;
    for (int32_t& type : s.lightTypes)
        type = 1;
    // Real colours and shininess are not negative, so -1 marks these values as not yet set.
    // SetMaterial, for one, stores a shininess between 0 and 128.
    for (float* values : {s.material.ambient, s.material.diffuse, s.material.specular, s.material.emissive, s.color})
        std::fill(values, values + 4, -1.0f);
    s.material.shininess = -1.0f;
    // Neither reference value is one a caller would normally pass. The first ApplyBlendState or
    // ApplyStencilState after a reset therefore gets past its early return even if the state
    // object is the same.
    s.alphaRef = -1.0f;
    s.stencilRef = -1;
    s.oddNegativeScale = false;

    // This object has its test disabled and its write off, matching the calls below. GL_NEVER does
    // not outlast the first enabled test, because ApplyDepthState sends the function whenever it
    // turns the test on.
    s.depth = s.depthWithoutDepthBuffer;
    gles.DepthFunc(GL_NEVER);
    gles.Disable(GL_DEPTH_TEST);
    gles.DepthMask(GL_FALSE);

    s.blend = static_cast<const DeviceBlendStateGLES*>(CreateBlendState(GfxBlendState()));
    gles.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gles.Disable(GL_BLEND);
    // The factors and equations sent here are only a starting point. ApplyBlendState sends the
    // factors again whenever blending goes from off to on.
    gles.BlendFuncSeparate(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
    gles.BlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    if (GetGraphicsCapsGLES().hasAlphaTestQCOM)
        gles.Disable(GL_ALPHA_TEST_QCOM);

    s.stencil = static_cast<const DeviceStencilStateGLES*>(CreateStencilState(GfxStencilState()));
    gles.Disable(GL_STENCIL_TEST);
    for (GLenum face : {GL_FRONT, GL_BACK})
    {
        gles.StencilFuncSeparate(face, GL_ALWAYS, 0, 255);
        gles.StencilOpSeparate(face, GL_KEEP, GL_KEEP, GL_KEEP);
    }
    gles.StencilMask(255);

    s.raster = static_cast<const DeviceRasterStateGLES*>(CreateRasterState(GfxRasterState()));
    gles.CullFace(GL_BACK);
    gles.Enable(GL_CULL_FACE);
    gles.Disable(GL_POLYGON_OFFSET_FILL);

    s.scissorEnabled = false;
    gles.Disable(GL_SCISSOR_TEST);
}

// For use when the driver's state can no longer be relied on. The base class goes first, then the
// cached and driver states are reset together, and clearing m_Committed makes the next commit bind
// and send the target again.
void GfxDeviceGLES::InvalidateState()
{
    GfxDevice::InvalidateState();
    // 7 is 1 + 2 + 4, the bits that SetWorldMatrix, SetViewMatrix and SetProjectionMatrix raise,
    // so all transforms count as changed.
    m_State.transformDirty = 7;
    ResetDeviceState();
    // ResetDeviceState clears oddNegativeScale without telling the driver, so the winding is sent
    // here. With the user mode off, false == false gives GL_CW.
    GetGLESFunctions().FrontFace(m_State.oddNegativeScale == m_UserBackfaceMode ? GL_CW : GL_CCW);
    ResetGLESCallFilter();
    // The next commit sends the viewport and scissor again.
    m_Committed = false;
}

// Targets are bound lazily, so the pending one has to reach GL before foreign code draws, or the
// plugin would render into the previous target.
void GfxDeviceGLES::BeforePluginRender() { CommitRenderTarget(); }

// Looks the description up before building anything, so one description always yields the same
// pointer and ApplyBlendState can compare addresses. m_State keeps pointers into the map, so
// entries must not move when others are added.
const DeviceBlendState* GfxDeviceGLES::CreateBlendState(const GfxBlendState& state)
{
    auto found = m_State.blendStates.find(state);
    if (found != m_State.blendStates.end())
        return &found->second;
    DeviceBlendStateGLES object;
    object.sourceState = state;
    // The fallbacks GL_ONE and GL_ZERO amount to no blending: source * 1 + destination * 0 is the
    // source.
    object.srcFactor = GLBlendFactor(state.srcBlend, GL_ONE);
    object.dstFactor = GLBlendFactor(state.dstBlend, GL_ZERO);
    object.srcFactorAlpha = GLBlendFactor(state.srcBlendAlpha, GL_ONE);
    object.dstFactorAlpha = GLBlendFactor(state.dstBlendAlpha, GL_ZERO);
    object.colorEquation = BlendOperationGLES(state.blendOp);
    object.alphaEquation = BlendOperationGLES(state.blendOpAlpha);
    // The value is read as a signed byte, so 255 reaches the lookup as -1.
    object.alphaFunc = CompareFunctionGLES(int8_t(state.alphaTest));
    return &m_State.blendStates.emplace(state, object).first->second;
}

// Cached in the same way as blend states. The description is kept beside the GL function because
// "disabled" is not a GL comparison, and ApplyDepthState has to recognise it from sourceState.
const DeviceDepthState* GfxDeviceGLES::CreateDepthState(const GfxDepthState& state)
{
    auto found = m_State.depthStates.find(state);
    if (found != m_State.depthStates.end())
        return &found->second;
    DeviceDepthStateGLES object;
    object.sourceState = state;
    object.depthFunc = CompareFunctionGLES(state.depthFunc);
    return &m_State.depthStates.emplace(state, object).first->second;
}

const DeviceStencilState* GfxDeviceGLES::CreateStencilState(const GfxStencilState& state)
{
    auto found = m_State.stencilStates.find(state);
    if (found != m_State.stencilStates.end())
        return &found->second;
    DeviceStencilStateGLES object;
    object.sourceState = state;
    // Both faces are translated here once. The reference value is not part of the object and comes
    // with each ApplyStencilState call.
    object.faces = GLStencilFacesOf(state, GL_ALWAYS, GL_KEEP);
    return &m_State.stencilStates.emplace(state, object).first->second;
}

// No GL values are stored, because ApplyRasterState reads the cull mode and the bias straight from
// sourceState.
const DeviceRasterState* GfxDeviceGLES::CreateRasterState(const GfxRasterState& state)
{
    auto found = m_State.rasterStates.find(state);
    if (found != m_State.rasterStates.end())
        return &found->second;
    DeviceRasterStateGLES object;
    object.sourceState = state;
    return &m_State.rasterStates.emplace(state, object).first->second;
}

// Sends only the differences from the previous state. Going from a disabled test without writes to
// an enabled one with writes sends Enable, DepthFunc and DepthMask; changing only the function
// between two enabled states sends DepthFunc alone.
void GfxDeviceGLES::ApplyDepthState(const DeviceDepthStateGLES* state)
{
    const DeviceDepthStateGLES* previous = m_State.depth;
    if (state == previous)
        return;
    m_State.depth = state;
    KAVRI_GLES_CALLS;
    if (!previous || state->sourceState.depthFunc != previous->sourceState.depthFunc)
    {
        if (state->sourceState.depthFunc == kFuncDisabled)
            gles.Disable(GL_DEPTH_TEST);
        else
        {
            if (!previous || previous->sourceState.depthFunc == kFuncDisabled)
                gles.Enable(GL_DEPTH_TEST);
            gles.DepthFunc(state->depthFunc);
        }
    }
    if (!previous || state->sourceState.depthWrite != previous->sourceState.depthWrite)
        gles.DepthMask(state->sourceState.depthWrite ? GL_TRUE : GL_FALSE);
}

// Unlike the depth path this resends the whole stencil setup on any change. GL takes the reference
// together with the function and read mask, so a new reference alone is enough to need the calls.
void GfxDeviceGLES::ApplyStencilState(const DeviceStencilStateGLES* state, int stencilRef)
{
    if (state == m_State.stencil && stencilRef == m_State.stencilRef)
        return;
    m_State.stencil = state;
    KAVRI_GLES_CALLS;
    const GfxStencilState& d = state->sourceState;
    const GLStencilFace& front = state->faces.front;
    const GLStencilFace& back = state->faces.back;
    if (d.stencilEnable)
        gles.Enable(GL_STENCIL_TEST);
    else
        gles.Disable(GL_STENCIL_TEST);
    if (GetGraphicsCaps().hasTwoSidedStencil)
    {
        gles.StencilFuncSeparate(GL_FRONT, front.func, stencilRef, d.readMask);
        gles.StencilOpSeparate(GL_FRONT, front.fail, front.depthFail, front.pass);
        gles.StencilFuncSeparate(GL_BACK, back.func, stencilRef, d.readMask);
        gles.StencilOpSeparate(GL_BACK, back.fail, back.depthFail, back.pass);
    }
    else
    {
        // Without two-sided support the front face's settings serve both faces and the back face's
        // are ignored.
        gles.StencilFunc(front.func, stencilRef, d.readMask);
        gles.StencilOp(front.fail, front.depthFail, front.pass);
    }
    gles.StencilMask(d.writeMask);
    m_State.stencilRef = stencilRef;
}

// Culling and polygon offset are compared separately, so a change in one does not resend the
// other.
void GfxDeviceGLES::ApplyRasterState(const DeviceRasterStateGLES* state)
{
    const DeviceRasterStateGLES* previous = m_State.raster;
    if (state == previous)
        return;
    m_State.raster = state;
    KAVRI_GLES_CALLS;
    const GfxRasterState& d = state->sourceState;
    if (!previous || d.cullMode != previous->sourceState.cullMode)
    {
        switch (d.cullMode)
        {
            case kCullOff: gles.Disable(GL_CULL_FACE); break;
            case kCullFront:
                gles.CullFace(GL_FRONT);
                gles.Enable(GL_CULL_FACE);
                break;
            case kCullBack:
                gles.CullFace(GL_BACK);
                gles.Enable(GL_CULL_FACE);
                break;
            default: break;
        }
    }
    const float factor = d.slopeScaledDepthBias;
    const float units = float(d.depthBias);
    // The cull mode has been dealt with by now, so returning here skips only the offset calls.
    if (previous && factor == previous->sourceState.slopeScaledDepthBias &&
        units == float(previous->sourceState.depthBias))
        return;
    gles.PolygonOffset(factor, units);
    // An offset of 0 and 0 moves nothing, so the feature is turned off instead of being left on
    // with no effect.
    if (factor == 0.0f && units == 0.0f)
        gles.Disable(GL_POLYGON_OFFSET_FILL);
    else
        gles.Enable(GL_POLYGON_OFFSET_FILL);
}

// Adds the global depth bias and the forced cull mode on top of the caller's state. Cached objects
// are shared, so the changes go into a copy of the description, and CreateRasterState finds or
// makes the object for it.
void GfxDeviceGLES::SetRasterState(const DeviceRasterState* state)
{
    if (!state)
        return;
    GfxRasterState description = state->sourceState;
    bool changed = false;
    if (m_GlobalDepthBias != 0.0f || m_GlobalSlopeDepthBias != 0.0f)
    {
        // The sum is cut towards zero when it becomes an integer: a bias of 2 with a global bias
        // of 1.5 gives 3.5 and is stored as 3.
        description.depthBias = int32_t(float(description.depthBias) + m_GlobalDepthBias);
        description.slopeScaledDepthBias += m_GlobalSlopeDepthBias;
        changed = true;
    }
    // -1 means that no cull mode is forced.
    if (m_ForceCullMode != -1)
    {
        description.cullMode = m_ForceCullMode;
        changed = true;
    }
    const DeviceRasterState* applied = changed ? CreateRasterState(description) : state;
    ApplyRasterState(static_cast<const DeviceRasterStateGLES*>(applied));
}

void GfxDeviceGLES::SetForceCullMode(int cullMode)
{
    if (cullMode == m_ForceCullMode)
        return;
    m_ForceCullMode = cullMode;
    // The current object may be the forced one: start from the description it was made for.
    SetRasterState(m_State.raster);
}

// Returns the cached state that differs only in its write mask. SetBlendState uses it with 0 for
// targets without colour, and Clear uses it with 15 to open all channels.
const DeviceBlendStateGLES* GfxDeviceGLES::BlendTwin(const DeviceBlendStateGLES* state, uint32_t writeMask)
{
    GfxBlendState description = state->sourceState;
    description.renderTargetWriteMask = writeMask;
    return static_cast<const DeviceBlendStateGLES*>(CreateBlendState(description));
}

void GfxDeviceGLES::ApplyBlendState(const DeviceBlendStateGLES* state, float alphaRef)
{
    const GraphicsCapsGLES& capsGLES = GetGraphicsCapsGLES();
    // On devices with this flag a "greater" test with a tiny reference is dropped: 0.005 turns the
    // test off, while 0.02 keeps it. The swap comes before the comparison below, so that
    // m_State.blend holds the state really applied.
    if (capsGLES.dropTinyAlphaTest && state->sourceState.alphaTest == kFuncGreater && alphaRef <= 0.01f)
    {
        GfxBlendState description = state->sourceState;
        description.alphaTest = kFuncDisabled;
        state = static_cast<const DeviceBlendStateGLES*>(CreateBlendState(description));
    }
    const DeviceBlendStateGLES* previous = m_State.blend;
    // The alpha reference is not part of the state object, so equal pointers alone do not prove
    // that nothing changed.
    if (state == previous && alphaRef == m_State.alphaRef)
        return;
    m_State.blend = state;
    KAVRI_GLES_CALLS;
    if (state != previous)
    {
        const uint32_t mask = state->sourceState.renderTargetWriteMask;
        // The mask runs from red in bit 8 down to alpha in bit 1. A mask of 14 (8 + 4 + 2) writes
        // the three colours and leaves alpha alone.
        if (!previous || mask != previous->sourceState.renderTargetWriteMask)
            gles.ColorMask((mask & 8) != 0, (mask & 4) != 0, (mask & 2) != 0, (mask & 1) != 0);
        const bool wasBlending = previous && previous->IsBlending();
        if (!state->IsBlending())
        {
            if (wasBlending)
                gles.Disable(GL_BLEND);
        }
        else
        {
            // While blending is off, state changes do not send their factors, so the driver may
            // still hold those of a much older state. Comparing with the previous state would miss
            // that, hence the unconditional send when blending comes on.
            if (!wasBlending)
            {
                gles.Enable(GL_BLEND);
                gles.BlendFuncSeparate(state->srcFactor, state->dstFactor, state->srcFactorAlpha,
                                       state->dstFactorAlpha);
            }
            else if (state->srcFactor != previous->srcFactor || state->dstFactor != previous->dstFactor ||
                     state->srcFactorAlpha != previous->srcFactorAlpha ||
                     state->dstFactorAlpha != previous->dstFactorAlpha)
                gles.BlendFuncSeparate(state->srcFactor, state->dstFactor, state->srcFactorAlpha,
                                       state->dstFactorAlpha);
            if (!wasBlending || state->colorEquation != previous->colorEquation ||
                state->alphaEquation != previous->alphaEquation)
            {
                const auto isMinMax = [](GLenum equation) { return equation == kGLES_MIN || equation == kGLES_MAX; };
                // GL_MIN and GL_MAX are not part of core ES 2.0. Without support for them the call
                // is left out and the driver keeps the equation it had.
                if (GetGraphicsCaps().hasBlendMinMax ||
                    (!isMinMax(state->colorEquation) && !isMinMax(state->alphaEquation)))
                    gles.BlendEquationSeparate(state->colorEquation, state->alphaEquation);
            }
        }
    }
    if (capsGLES.hasAlphaTestQCOM)
    {
        const bool sameTest =
            previous && previous->sourceState.alphaTest == state->sourceState.alphaTest && alphaRef == m_State.alphaRef;
        if (!sameTest)
        {
            if (state->sourceState.alphaTest != kFuncDisabled)
            {
                GetGLESExtFunctions().AlphaFuncQCOM(state->alphaFunc, alphaRef);
                gles.Enable(GL_ALPHA_TEST_QCOM);
            }
            else
                gles.Disable(GL_ALPHA_TEST_QCOM);
        }
    }
    // Stored last, because the alpha test comparison above still needs the old reference.
    m_State.alphaRef = alphaRef;
}

// A null state means the current one, so a caller can have it checked against a new target. The
// pending target is consulted, not the committed one, because the draws that follow will go there.
void GfxDeviceGLES::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    const DeviceBlendStateGLES* blend = state ? static_cast<const DeviceBlendStateGLES*>(state) : m_State.blend;
    const RenderSurfaceBase* color = m_Pending.color[0].object;
    const bool targetWithoutColor = color && (color->flags & kGLESSurfaceFlagNone);
    if (targetWithoutColor && blend->sourceState.renderTargetWriteMask != 0)
        blend = BlendTwin(blend, 0);
    else if (blend->sourceState.renderTargetWriteMask == 0)
    {
        // Alpha testing matters even when no colour is written, because it decides which fragments
        // go on to update depth and stencil. The test is therefore carried over to the colourless
        // state.
        const int alphaTest = blend->sourceState.alphaTest;
        blend = m_State.blendWithoutColor;
        if (alphaTest != kFuncDisabled)
        {
            GfxBlendState description = blend->sourceState;
            description.alphaTest = uint8_t(alphaTest);
            blend = static_cast<const DeviceBlendStateGLES*>(CreateBlendState(description));
        }
    }
    ApplyBlendState(blend, alphaRef);
}

// A pending target without a real depth buffer overrides the caller's state, and even a null state
// then switches the test and writes off. On other targets null changes nothing.
void GfxDeviceGLES::SetDepthState(const DeviceDepthState* state)
{
    const RenderSurfaceBase* depth = m_Pending.depth.object;
    if (depth && (depth->flags & kGLESSurfaceFlagNone))
        ApplyDepthState(m_State.depthWithoutDepthBuffer);
    else if (state)
        ApplyDepthState(static_cast<const DeviceDepthStateGLES*>(state));
}

void GfxDeviceGLES::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    // With a null state the new reference is ignored as well.
    if (state)
        ApplyStencilState(static_cast<const DeviceStencilStateGLES*>(state), stencilRef);
}

// GL applies the write masks to a clear, so each mask is opened first through the Apply methods,
// which keeps m_State in step with the driver. The opened states stay current afterwards until a
// Set call replaces them. An enabled scissor still limits the area, since it is not changed here.
void GfxDeviceGLES::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil)
{
    // Has to come first: the clear goes to whatever is bound, and the checks below read the
    // committed key.
    CommitRenderTarget();
    const RenderSurfaceBase* colorSurface = m_CommittedKey.colorCount > 0 ? m_CommittedKey.color[0] : nullptr;
    const RenderSurfaceBase* depthSurface = m_CommittedKey.depth;
    if (colorSurface && (colorSurface->flags & kGLESSurfaceFlagNone))
        clearFlags &= ~uint32_t(kGfxClearColor);
    // Depth and stencil share one surface, so both requests are dropped together when it is
    // absent.
    if (!depthSurface || (depthSurface->flags & kGLESSurfaceFlagNone))
        clearFlags &= ~uint32_t(kGfxClearDepth | kGfxClearStencil);

    KAVRI_GLES_CALLS;
    GLbitfield mask = 0;
    if (clearFlags & kGfxClearColor)
    {
        const DeviceBlendStateGLES* blend = m_State.blend;
        if (blend->sourceState.renderTargetWriteMask != 15)
            blend = BlendTwin(blend, 15);
        ApplyBlendState(blend, m_State.alphaRef);
        gles.ClearColor(color.r, color.g, color.b, color.a);
        mask |= GL_COLOR_BUFFER_BIT;
        if (GetGraphicsCapsGLES().hasCoverageSample)
            mask |= GL_COVERAGE_BUFFER_BIT_NV;
    }
    if (clearFlags & kGfxClearDepth)
    {
        const DeviceDepthStateGLES* current = m_State.depth;
        // Only the write flag matters, as GL ignores the depth function when clearing. The variant
        // keeps the function, so ApplyDepthState sends nothing but the mask.
        if (!current->sourceState.depthWrite)
        {
            GfxDepthState description = current->sourceState;
            description.depthWrite = true;
            current = static_cast<const DeviceDepthStateGLES*>(CreateDepthState(description));
        }
        ApplyDepthState(current);
        gles.ClearDepthf(depth);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (clearFlags & kGfxClearStencil)
    {
        const DeviceStencilStateGLES* current = m_State.stencil;
        // Bits outside the write mask would survive the clear: with a mask of 15, a stored 243
        // cleared to 0 would end as 240.
        if (current->sourceState.writeMask != 255)
        {
            GfxStencilState description = current->sourceState;
            description.writeMask = 255;
            current = static_cast<const DeviceStencilStateGLES*>(CreateStencilState(description));
        }
        ApplyStencilState(current, m_State.stencilRef);
        gles.ClearStencil(stencil);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    // The mask is 0 when the target has none of the requested buffers, and then no clear is
    // issued.
    if (mask != 0)
        gles.Clear(mask);
}

// A mirrored transform and the user's backface mode each flip the winding, so together they cancel
// out. Equal flags give GL_CW, different flags give GL_CCW.
void GfxDeviceGLES::ApplyFrontFace()
{
    GetGLESFunctions().FrontFace(m_State.oddNegativeScale == m_UserBackfaceMode ? GL_CW : GL_CCW);
}

void GfxDeviceGLES::SetUserBackfaceMode(bool enable)
{
    if (enable == m_UserBackfaceMode)
        return;
    m_UserBackfaceMode = enable;
    ApplyFrontFace();
}

void GfxDeviceGLES::SetBackfaceMode(bool oddNegativeScale)
{
    if (oddNegativeScale == m_State.oddNegativeScale)
        return;
    m_State.oddNegativeScale = oddNegativeScale;
    ApplyFrontFace();
}

// The rectangle is always remembered but reaches the driver only if the target is committed;
// otherwise the next commit sends it.
void GfxDeviceGLES::SetViewport(const RectInt& rect)
{
    m_State.viewport = rect;
    if (m_Committed)
        GetGLESFunctions().Viewport(rect.x, rect.y, rect.width, rect.height);
}

void GfxDeviceGLES::SetScissorRect(const RectInt& rect)
{
    KAVRI_GLES_CALLS;
    // The test is switched on at once, while the rectangle below may have to wait for the commit.
    if (!m_State.scissorEnabled)
    {
        gles.Enable(GL_SCISSOR_TEST);
        m_State.scissorEnabled = true;
    }
    m_State.scissor = rect;
    if (m_Committed)
        gles.Scissor(rect.x, rect.y, rect.width, rect.height);
}

void GfxDeviceGLES::DisableScissor()
{
    if (!m_State.scissorEnabled)
        return;
    GetGLESFunctions().Disable(GL_SCISSOR_TEST);
    m_State.scissorEnabled = false;
}

// Builds view * world from the view stored at this moment. The view therefore has to be set first,
// and SetViewMatrix discards any world matrix set earlier.
void GfxDeviceGLES::SetWorldMatrix(const Matrix4x4f& world)
{
    m_State.world = world;
    MultiplyMatrices4x4(m_State.view, world, m_State.worldView);
    m_State.transformDirty |= 1;
}

void GfxDeviceGLES::SetViewMatrix(const Matrix4x4f& view)
{
    // 3 is the world bit 1 plus the view bit 2, because a new view also replaces the world matrix
    // and the combined world-view.
    m_State.transformDirty |= 3;
    m_State.view = view;
    m_BuiltinParams.matrices[kShaderMatView] = view;
    // Uses the projection stored so far, and SetProjectionMatrix does not rebuild this product.
    // Set the projection before the view when both change.
    MultiplyMatrices4x4(m_State.projection, view, m_BuiltinParams.matrices[kShaderMatViewProj]);
    m_State.world = Matrix4x4f();
    m_State.worldView = view;
}

void GfxDeviceGLES::SetProjectionMatrix(const Matrix4x4f& projection)
{
    m_State.projection = projection;
    m_BuiltinParams.matrices[kShaderMatProj] = projection;
    m_State.transformDirty |= 4;
}

const Matrix4x4f& GfxDeviceGLES::GetWorldViewMatrix() const { return m_State.worldView; }

// Points rendering back at the back buffer. The bind normally waits for the first operation that
// commits, except on devices that ask for an immediate commit.
void GfxDeviceGLES::BeginFrame()
{
    m_InsideFrame = true;
    m_BackBufferColorSurface.loadAction = 2;
    m_BackBufferDepthSurface.loadAction = 2;
    SetRenderTargetsInternal(m_BackBufferTarget);
    if (GetGraphicsCapsGLES().immediateRenderTargetCommit)
        CommitRenderTarget();
}

void GfxDeviceGLES::EndFrame()
{
    // Only the back buffer's own depth may be thrown away. If another target is still committed,
    // its depth could be needed later.
    if (m_CommittedKey.depth == &m_BackBufferDepthSurface)
    {
        KAVRI_GLES_CALLS;
        if (GetGraphicsCapsGLES().hasDiscardFramebuffer && gles.InvalidateFramebuffer)
        {
            // GL names the buffers of framebuffer 0 differently from the attachments of a
            // framebuffer object, and the wrong kind of name is an error. Discarding them spares
            // tile-based GPUs from writing depth and stencil back to memory.
            const bool window = m_CommittedFramebuffer == 0;
            const GLenum attachments[] = {window ? kGLES_DEPTH : GLenum(GL_DEPTH_ATTACHMENT),
                                          window ? kGLES_STENCIL : GLenum(GL_STENCIL_ATTACHMENT)};
            gles.InvalidateFramebuffer(GL_FRAMEBUFFER, 2, attachments);
        }
    }
    BufferManagerGLES::Get().AdvanceFrame();
    m_InsideFrame = false;
}

void GfxDeviceGLES::PresentBackBuffer() { SwapEGLBuffers(); }

// A context made anew is usable, but the device's objects died with the old one: the state stays
// invalid until HandleInvalidState has rebuilt them, so that the frame loop asks for it.
bool GfxDeviceGLES::IsValidState() { return IsEGLContextValid() && !IsEGLContextRecreated(); }

// Returns false while no usable context can be had, leaving the device's state alone. Objects are
// rebuilt only if the context was made anew, but the state is reset in either case, and the
// surface size is read again because it may have changed.
bool GfxDeviceGLES::HandleInvalidState()
{
    bool recreated = false;
    if (!CheckEGLContext(recreated))
        return false;
    if (recreated)
        ReloadAfterContextLoss();
    InvalidateState();
    int width = 0, height = 0;
    GetEGLSurfaceSize(width, height);
    m_BackBufferColorSurface.width = m_BackBufferDepthSurface.width = width;
    m_BackBufferColorSurface.height = m_BackBufferDepthSurface.height = height;
    return true;
}

void GfxDeviceGLES::ReloadAfterContextLoss()
{
    // The old context's names mean nothing in the new one, and the new one has made nothing yet:
    // deleting them here is harmless, and must happen before anything is made again.
    // The device's own buffers go back to the pool first, so that emptying the pool takes them
    // too and no later draw reuses one of their names; immediate mode (image filters, deferred
    // lights, GL.Begin) is made again and builds its buffers in the new context.
    RecreateSharedBuffers();
    DeleteDynamicVBO();
    BufferManagerGLES::Get().ReleaseAll();
    ReleaseSkinningProgramsGLES();
    // Called for its side effect: the old dynamic VBO was deleted above, so this makes a new one
    // after the pool has been emptied.
    GetDynamicVBO();
    ClearFixedFunctionCachesGLES();
    m_State.constantBuffers.Release();
    ForgetProgramGLES(0);
    // Textures and shaders come back only after the caches holding old names are empty, so no new
    // object can be mistaken for an old one.
    ApplyDeviceResetFlags(kGfxResetReloadTextures | kGfxResetReloadShaders | kGfxResetReleaseRenderTextures);
    // The framebuffers of the old context are forgotten, the window's binding read again.
    InitBackBuffer();
    ResetDeviceState();
    InvalidateState();
}

// Blocks until the GPU has completed all commands issued so far.
void GfxDeviceGLES::FinishRendering() { GetGLESFunctions().Finish(); }

// An EGL context can be current on only one thread at a time, so the previous owner must call
// ReleaseThreadOwnership first.
void GfxDeviceGLES::AcquireThreadOwnership() { MakeEGLContextCurrent(); }

void GfxDeviceGLES::ReleaseThreadOwnership() { ReleaseEGLContextFromThread(); }

// The display index is ignored. Success means the context could be made current, after which the
// whole state is sent afresh.
bool GfxDeviceGLES::SetDisplayTarget(int)
{
    if (!MakeEGLContextCurrent())
        return false;
    InvalidateState();
    return true;
}

IndexBuffer* GfxDeviceGLES::CreateIndexBuffer()
{
    IndexBufferGLES* buffer = KAVRI_NEW(IndexBufferGLES, kMemGfxDevice)();
    RegisterIndexBuffer(buffer);
    return buffer;
}

// The local gles is the buffer here, not the function table of the same name used elsewhere.
// Capacity follows the latest update even downwards: 600 bytes after 1000 leaves 600.
void GfxDeviceGLES::UpdateIndexBuffer(IndexBuffer& buffer, int mode, size_t bytes, const void* data)
{
    IndexBufferGLES& gles = static_cast<IndexBufferGLES&>(buffer);
    gles.State().Update(gles.Mode(), mode, bytes, data);
    gles.Capacity() = bytes;
}

// Opens a write that EndWriteIndices has to close. The size asked for here and the bytes finally
// written are passed separately, so a caller may reserve more than it fills.
void* GfxDeviceGLES::BeginWriteIndices(IndexBuffer& buffer, size_t offset, size_t bytes)
{
    return static_cast<IndexBufferGLES&>(buffer).State().BeginWrite(offset, bytes);
}

void GfxDeviceGLES::EndWriteIndices(IndexBuffer& buffer, size_t writtenBytes)
{
    IndexBufferGLES& gles = static_cast<IndexBufferGLES&>(buffer);
    gles.State().EndWrite(gles.GetMode(), writtenBytes);
}

void GfxDeviceGLES::DeleteIndexBuffer(IndexBuffer* buffer)
{
    if (!buffer)
        return;
    // The buffer leaves the device's list before it is freed, so the list never holds a dangling
    // pointer.
    m_IndexBuffers.Remove(buffer);
    KAVRI_DELETE(static_cast<IndexBufferGLES*>(buffer), kMemGfxDevice);
}

VertexBuffer* GfxDeviceGLES::CreateVertexBuffer()
{
    VertexBufferGLES* buffer = KAVRI_NEW(VertexBufferGLES, kMemGfxDevice)();
    RegisterVertexBuffer(buffer);
    return buffer;
}

void GfxDeviceGLES::UpdateVertexBuffer(VertexBuffer& buffer, int mode, size_t bytes, const void* data)
{
    VertexBufferGLES& gles = static_cast<VertexBufferGLES&>(buffer);
    gles.State().Update(gles.Mode(), mode, bytes, data);
    gles.Capacity() = bytes;
}

// Pairs with EndWriteVertices in the same way as the index buffer calls.
void* GfxDeviceGLES::BeginWriteVertices(VertexBuffer& buffer, size_t offset, size_t bytes)
{
    return static_cast<VertexBufferGLES&>(buffer).State().BeginWrite(offset, bytes);
}

void GfxDeviceGLES::EndWriteVertices(VertexBuffer& buffer, size_t writtenBytes)
{
    VertexBufferGLES& gles = static_cast<VertexBufferGLES&>(buffer);
    gles.State().EndWrite(gles.GetMode(), writtenBytes);
}

void GfxDeviceGLES::DeleteVertexBuffer(VertexBuffer* buffer)
{
    if (!buffer)
        return;
    // A queued skinning job never reaches a deleted buffer.
    ForgetSkinningJobsOfBufferGLES(buffer);
    m_VertexBuffers.Remove(buffer);
    KAVRI_DELETE(static_cast<VertexBufferGLES*>(buffer), kMemGfxDevice);
}

DynamicVBO* GfxDeviceGLES::CreateDynamicVBO()
{
    // The device's own buffer objects, every chunk written from their start: ES has no base
    // vertex for indexed draws, and a buffer object a draw may still read is replaced, not
    // written, so chunks never overwrite one another.
    return KAVRI_NEW(DynamicVBO, kMemGfxDevice)(*this, kGfxBufferModeDynamic, size_t(0), size_t(0));
}

// Only records the settings and makes no GL call. The colour material is narrowed to a byte, so -1
// would be stored as 255, the value ResetDeviceState uses.
void GfxDeviceGLES::SetFFLighting(bool on, bool separateSpecular, int colorMaterial)
{
    m_State.lighting = on;
    m_State.separateSpecular = separateSpecular;
    m_State.colorMaterial = uint8_t(colorMaterial);
}

void GfxDeviceGLES::SetMaterial(const GfxMaterialParams& params)
{
    GfxMaterialParams& material = m_State.material;
    material = params;
    // Diffuse alpha is left as given, since fixed-function lighting takes the lit vertex's alpha
    // from the diffuse material.
    material.ambient[3] = material.specular[3] = material.emissive[3] = 1.0f;
    // Maps the 0 to 1 range to GL's exponent range of 0 to 128: 0.5 becomes 64, and 2 is first
    // clamped to 1 and becomes 128.
    material.shininess = std::clamp(params.shininess, 0.0f, 1.0f) * 128.0f;
}

void GfxDeviceGLES::SetColor(const float color[4])
{
    std::copy(color, color + 4, m_State.color);
    // Immediate mode keeps a current colour of its own, so it has to be updated along with the
    // cached one.
    ImmediateColor(color[0], color[1], color[2], color[3]);
}

void GfxDeviceGLES::SetLight(int light, const GfxVertexLight& data)
{
    // There are eight slots, 0 to 7; any other index is ignored.
    if (light < 0 || light >= 8)
        return;
    m_State.lightTypes[light] = data.type;
    SetVertexLightParams(light, data);
}

// Keeps the lights below startLight and neutralises the rest. With startLight 2 the count becomes
// 2 and slots 2 to 7 turn black with a direction along z (w is 0), so shaders that read every slot
// get no light from them. The loop relies on the colour and position ids being consecutive.
void GfxDeviceGLES::DisableLights(int startLight)
{
    m_State.lightCount = std::clamp(startLight, 0, GetGraphicsCaps().maxLights);
    for (int light = std::max(m_State.lightCount, 0); light < 8; ++light)
    {
        m_BuiltinParams.SetVector(kShaderVecLightColor0 + light, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
        m_BuiltinParams.SetVector(kShaderVecLightPosition0 + light, Vector4f(0.0f, 0.0f, 1.0f, 0.0f));
    }
}

void GfxDeviceGLES::DisableFog()
{
    // Fog that is already off is left alone. Otherwise just the mode and the density are cleared,
    // and the other fog values stay as they were.
    if (m_FogMode != 0)
    {
        // The base keeps the density last among the fog values.
        constexpr int kFogDensity = 6;
        m_FogMode = 0;
        m_FogParams[kFogDensity] = 0.0f;
    }
}
