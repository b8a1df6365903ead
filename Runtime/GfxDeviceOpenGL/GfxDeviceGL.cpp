/*
 * Sets up the OpenGL device and drives its contexts, render states, matrices, lights, fog and
 * clears. m_State mirrors values last sent to GL, and many setters send a value only when it
 * differs, so code that changes GL behind them must update or invalidate the mirror.
 * InvalidateState brings GL and the mirrors back to a common starting point and marks the rest as
 * unknown, so the next setters send again. State objects come from the Create functions and are
 * applied by the matching Set functions; BeforeDrawCall then sends what can be settled only once
 * program and built-in values are known. A GL context must be current for all of this.
 */
#include "Runtime/GfxDeviceOpenGL/GfxDeviceGL.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// The base fog mirror's layout: colour, start, end, density.
enum
{
    // The colour fills slots 0 to 3, so its four floats can be compared and copied as one block.
    kGLFogColor = 0,
    kGLFogStart = 4,
    kGLFogEnd = 5,
    kGLFogDensity = 6
};

// A state value outside the engine's range becomes the first name of its kind.
GLenum CompareFunctionGL(int function) { return GLCompareFunction(function, GL_NEVER); }
GLenum BlendFactorGL(int factor) { return GLBlendFactor(factor, GL_ZERO); }
GLenum BlendOperationGL(int operation) { return GLBlendOperation(operation, GL_FUNC_ADD); }
}

GfxDeviceGL::GfxDeviceGL()
{
    // Makes GL calls, so a context must already be current when the device is constructed.
    InvalidateState();
    ResetFrameStats();
    m_Renderer = kGfxRendererOpenGL;
    m_UsesOpenGLTextureCoords = true;
    m_UsesHalfTexelOffset = false;
    m_IsThreadable = true;
    m_MaxBufferedFrames = -1;
    m_GlobalDepthBias = 0.0f;
    m_GlobalSlopeDepthBias = 0.0f;
    m_UserBackfaceMode = false;

    m_BackBufferColorSurface.samples = 1;
    m_BackBufferColorSurface.colorSurface = true;
    m_BackBufferColorSurface.backBuffer = true;
    m_BackBufferDepthSurface.samples = 1;
    m_BackBufferDepthSurface.backBuffer = true;
    // These pointers refer to members of the same object, so a copied or moved device would point
    // into the old one.
    m_BackBufferColor = &m_BackBufferColorSurface;
    m_BackBufferDepth = &m_BackBufferDepthSurface;
    m_ActiveColor[0] = &m_BackBufferColorSurface;
    m_ActiveDepth = &m_BackBufferDepthSurface;
    // Native plug-ins learn of the device from selection, as for every back-end.
}

// GL objects are deleted while the master context still exists; destroying that context must stay
// the last step, since the deletes before it need a context to act on.
GfxDeviceGL::~GfxDeviceGL()
{
    DestroyDisplayWindows(m_DisplayWindows);
    const GLFunctions& gl = GetGLFunctions();
    if (m_State.renderTargetFramebuffer != 0)
        gl.DeleteFramebuffers(1, &m_State.renderTargetFramebuffer);
    if (m_State.copyFramebuffer != 0)
        gl.DeleteFramebuffers(1, &m_State.copyFramebuffer);
    DeleteDynamicVBO();
    ReleaseSharedBuffers();
    DeleteLiveBuffers();
    ReleaseSkinningPrograms();
    m_Declarations.Clear();
    DestroyMasterGraphicsContext();
}

void GfxDeviceGL::InvalidateState()
{
    GfxDevice::InvalidateState();
    DeviceStateGL& s = m_State;
    s.arrayBuffer = s.elementArrayBuffer = -1;
    s.depthFunc = s.depthWrite = -1;
    s.blending = -1;
    s.srcBlend = s.dstBlend = s.srcBlendAlpha = s.dstBlendAlpha = -1;
    s.blendOp = s.blendOpAlpha = -1;
    s.alphaFunc = -1;
    s.alphaValue = -1.0f;
    s.culling = -1;
    s.scissor = -1;
    // Offsets use -1000 as the unknown value, because -1 is a plausible depth bias and could match
    // a real request.
    s.offsetFactor = s.offsetUnits = -1000.0f;
    s.colorWriteMask = -1;
    for (DeviceStateGL::TextureUnit& unit : s.units)
        unit = DeviceStateGL::TextureUnit();
    s.activeTextureUnit = -1;
    s.lighting = s.separateSpecular = s.colorMaterial = -1;
    std::fill(std::begin(s.material), std::end(s.material), -1.0f);
    for (DeviceStateGL::Light& light : s.lights)
        light = DeviceStateGL::Light();
    for (DeviceStateGL::VertexArray& array : s.arrays)
        array = DeviceStateGL::VertexArray();
    m_LastArrays.valid = false;
    m_LightColorsSent = false;
    // The blend, depth and stencil setters return early for an object that is already current, so
    // these pointers must be forgotten along with the values. Otherwise the next call with the
    // same object could send nothing.
    m_CurrentBlend = nullptr;
    m_CurrentDepth = nullptr;
    m_CurrentStencil = nullptr;
    m_CurrentStencilRef = -1;
    m_CurrentRaster = nullptr;

    const GLFunctions& gl = GetGLFunctions();
    gl.UseProgram(0);
    m_BoundProgram = 0;
    m_ProgramInUse = -1;
    m_CurrentProgram = nullptr;
    m_CurrentParameters = nullptr;
    gl.Hint(GL_FOG_HINT, GL_NICEST);
    gl.LightModelf(GL_LIGHT_MODEL_LOCAL_VIEWER, 1.0f);
    // GL transforms an eye plane by the inverse of the model-view matrix in effect when it is set.
    // Loading the identity first keeps the plane given below as it is, so R becomes the plain
    // eye-space z.
    gl.LoadIdentity();
    m_World = m_View = m_Projection = m_WorldView = Matrix4x4f();

    const GLfloat plane[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    const int units = std::min<int>(GetGraphicsCaps().maxTexUnits, kGLMaxTextureUnits);
    for (int unit = 0; unit < units; ++unit)
    {
        ActivateTextureUnit(unit);
        gl.TexGenfv(GL_R, GL_EYE_PLANE, plane);
    }
    // Leaves unit 0 selected in GL but marks the selection as unknown, so the next
    // ActivateTextureUnit sends its unit in any case.
    ActivateTextureUnit(0);
    s.activeTextureUnit = -1;

    gl.BindBuffer(GL_ARRAY_BUFFER, 0);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    if (GetGraphicsCaps().gl.hasSeamlessCubeMap)
        gl.Enable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    // Rescales normals to unit length after the model-view transform; without it, scaled objects
    // would be lit too brightly or too darkly.
    gl.Enable(GL_NORMALIZE);
    // Winding has no mirror of its own, so it is sent again here from the two backface flags.
    ApplyFrontFace();
    // GL and the fog members are set to the same off state, so DisableFog has nothing to send
    // until EnableFog has run.
    gl.Fogf(GL_FOG_DENSITY, 0.0f);
    gl.Disable(GL_FOG);
    m_FogMode = 0;
    m_FogParams[kGLFogDensity] = 0.0f;
}

// Turns fixed-function texturing off on the usable units and unbinds program and buffers. Bound
// textures are left alone, which is why the mirrored texture names are kept.
void GfxDeviceGL::ResetBindings()
{
    const GLFunctions& gl = GetGLFunctions();
    const int units = std::min<int>(GetGraphicsCaps().maxTexUnits, kGLMaxTextureUnits);
    for (int unit = 0; unit < units; ++unit)
    {
        ActivateTextureUnit(unit);
        gl.Disable(GL_TEXTURE_1D);
        gl.Disable(GL_TEXTURE_2D);
        gl.Disable(GL_TEXTURE_CUBE_MAP);
        if (GetGraphicsCaps().has3DTexture)
            gl.Disable(GL_TEXTURE_3D);
        // Unlike -1, this value says that the targets are known to be off, so the next SetTexture
        // only has to enable its own.
        m_State.units[unit].enabledDim = kTexDimNone;
    }
    gl.UseProgram(0);
    m_BoundProgram = 0;
    m_ProgramInUse = -1;
    m_CurrentProgram = nullptr;
    m_CurrentParameters = nullptr;
    gl.BindBuffer(GL_ARRAY_BUFFER, 0);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    m_State.arrayBuffer = m_State.elementArrayBuffer = -1;
}

// Switches the context without invalidating state or resetting bindings, so the mirrors carry over
// as they are.
void GfxDeviceGL::SetActiveContext(GraphicsContextHandle context)
{
    MakeGraphicsContextCurrent(context,
                               kGLContextSkipInvalidate | kGLContextSkipResetBindings | kGLContextFromRenderThread);
}

void GfxDeviceGL::ActivateGraphicsContext(GraphicsContext* context)
{
    // The opaque pointer really is a GLContext handle. It is remembered so that
    // AcquireThreadOwnership can make the same context current later.
    m_HandedOverContext = GraphicsContextHandle(reinterpret_cast<GLContext*>(context));
    SetActiveContext(m_HandedOverContext);
}

// Does nothing if the calling thread already has a context. Otherwise it takes the one last handed
// to ActivateGraphicsContext, or the main one if there was none.
void GfxDeviceGL::AcquireThreadOwnership()
{
    if (GetCurrentGLContext().hglrc != nullptr)
        return;
    SetActiveContext(m_HandedOverContext.IsValid() ? m_HandedOverContext : GetMainGraphicsContext());
}

void GfxDeviceGL::ReleaseThreadOwnership()
{
    // A device the frame calls directly is never taken by another thread.
    if (IsGfxDevice() && &GetGfxDevice() == this)
        return;
    // A WGL context can be current in only one thread at a time, so this thread must let go before
    // another one can acquire it.
    const GLContext current = GetCurrentGLContext();
    if (current.hglrc != nullptr)
        wglMakeCurrent(nullptr, nullptr);
}

bool GfxDeviceGL::ActivateDisplay(int displayIndex) { return ActivateDisplayWindow(m_DisplayWindows, displayIndex); }

// The new target is recorded only after the switch to a display window has worked, so a failure
// leaves the old one in force. m_TargetsStale marks that the render targets have to be set up
// again for the new window.
bool GfxDeviceGL::SetDisplayTarget(int displayIndex)
{
    if (displayIndex == 0)
    {
        // The main window is the screen again after draws into another display's window.
        if (m_DisplayTarget == 0)
            return true;
        m_DisplayTarget = 0;
        m_TargetsStale = true;
        return ::ActivateGraphicsContext(GetMainGraphicsContext(), false, 0);
    }
    if (!SetDisplayWindowTarget(m_DisplayWindows, *this, displayIndex))
        return false;
    m_DisplayTarget = displayIndex;
    m_TargetsStale = true;
    return true;
}

void GfxDeviceGL::MakeContextCurrent() { ::ActivateGraphicsContext(GetMainGraphicsContext(), true, 0); }

// Inside a frame the mirrored bindings are trusted. Outside one they count as unknown, so the next
// bind is sent whatever GL holds.
void GfxDeviceGL::InvalidateBufferBindingsOutsideFrame()
{
    if (!m_InsideFrame)
        m_State.arrayBuffer = m_State.elementArrayBuffer = -1;
}

// Either flag alone flips the winding, and both together cancel out: with neither or both set,
// front faces are clockwise; with exactly one set, counter-clockwise.
void GfxDeviceGL::ApplyFrontFace()
{
    GetGLFunctions().FrontFace(m_State.appBackfaceMode != m_UserBackfaceMode ? GL_CCW : GL_CW);
}

// No colour surface, or a back buffer, counts as writable. SetBlendState and Clear use the answer
// to keep colour writes off depth targets.
bool GfxDeviceGL::CanWriteColor() const
{
    const RenderSurfaceBase* color = m_ActiveColor[0];
    if (color == nullptr || color->backBuffer)
        return true;
    const int format = static_cast<const RenderSurfaceGL*>(color)->format;
    return !(format == 1 || format == 3); // depth and shadow-map render textures
}

// Equal descriptions share one object, and SetBlendState relies on that when it compares pointers.
// The container must keep the addresses of its elements stable, since callers and m_CurrentBlend
// hold on to them.
const DeviceBlendState* GfxDeviceGL::CreateBlendState(const GfxBlendState& state)
{
    auto it = m_State.blendStates.find(state);
    if (it == m_State.blendStates.end())
        it = m_State.blendStates.emplace(state, DeviceBlendState{state}).first;
    return &it->second;
}

const DeviceDepthState* GfxDeviceGL::CreateDepthState(const GfxDepthState& state)
{
    auto it = m_State.depthStates.find(state);
    if (it == m_State.depthStates.end())
        it = m_State.depthStates.emplace(state, DeviceDepthState{state}).first;
    return &it->second;
}

// Translates the description to GL names once, at creation, so that SetStencilState can send them
// without further lookups.
const DeviceStencilState* GfxDeviceGL::CreateStencilState(const GfxStencilState& state)
{
    auto it = m_State.stencilStates.find(state);
    if (it == m_State.stencilStates.end())
    {
        DeviceStencilStateGL object;
        object.sourceState = state;
        // A value outside the engine's range becomes the first name of its kind.
        object.faces = GLStencilFacesOf(state, GL_NEVER, GL_KEEP);
        it = m_State.stencilStates.emplace(state, object).first;
    }
    return &it->second;
}

const DeviceRasterState* GfxDeviceGL::CreateRasterState(const GfxRasterState& state)
{
    auto it = m_State.rasterStates.find(state);
    if (it == m_State.rasterStates.end())
        it = m_State.rasterStates.emplace(state, DeviceRasterState{state}).first;
    return &it->second;
}

// Sends write mask, blending and alpha test, each guarded by its own mirror. A null state only
// clears m_CurrentBlend and leaves GL as it is, so the next real state goes through the full
// comparison.
void GfxDeviceGL::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    if (state == m_CurrentBlend && alphaRef == m_State.alphaValue)
        return;
    m_CurrentBlend = state;
    if (state == nullptr)
        return;
    const GLFunctions& gl = GetGLFunctions();
    const GraphicsCaps& caps = GetGraphicsCaps();
    const GfxBlendState& desc = state->sourceState;
    DeviceStateGL& s = m_State;

    // A depth target gets mask 0 whatever the state asks for.
    const int mask = CanWriteColor() ? int(desc.renderTargetWriteMask) : 0;
    if (mask != s.colorWriteMask)
    {
        // Bits run from red at 8 down to alpha at 1: mask 14 (8 + 4 + 2) writes red, green and
        // blue but not alpha.
        gl.ColorMask((mask & 8) != 0, (mask & 4) != 0, (mask & 2) != 0, (mask & 1) != 0);
        s.colorWriteMask = mask;
    }

    const int src = int(BlendFactorGL(desc.srcBlend));
    const int dst = int(BlendFactorGL(desc.dstBlend));
    const int srcAlpha = int(BlendFactorGL(desc.srcBlendAlpha));
    const int dstAlpha = int(BlendFactorGL(desc.dstBlendAlpha));
    const int op = int(BlendOperationGL(desc.blendOp));
    const int opAlpha = int(BlendOperationGL(desc.blendOpAlpha));
    // One and zero replace the target with the source, so blending can be switched off. The
    // mirrored factors stay, because GL keeps them while blending is disabled.
    if (src == GL_ONE && dst == GL_ZERO && srcAlpha == GL_ONE && dstAlpha == GL_ZERO)
    {
        if (s.blending != 0)
        {
            gl.Disable(GL_BLEND);
            s.blending = 0;
        }
    }
    else
    {
        if (src != s.srcBlend || dst != s.dstBlend || srcAlpha != s.srcBlendAlpha || dstAlpha != s.dstBlendAlpha)
        {
            // Without separate alpha blending the colour factors also apply to alpha, and the
            // alpha factors are only recorded.
            if (caps.hasSeparateAlphaBlend)
                gl.BlendFuncSeparate(GLenum(src), GLenum(dst), GLenum(srcAlpha), GLenum(dstAlpha));
            else
                gl.BlendFunc(GLenum(src), GLenum(dst));
            s.srcBlend = src;
            s.dstBlend = dst;
            s.srcBlendAlpha = srcAlpha;
            s.dstBlendAlpha = dstAlpha;
        }
        if (op != s.blendOp || opAlpha != s.blendOpAlpha)
        {
            // Tells whether the caps allow an operation. If either one is refused, neither is sent
            // and the mirror keeps the equation GL really has.
            auto possible = [&caps](int operation) {
                if (operation == GL_FUNC_SUBTRACT || operation == GL_FUNC_REVERSE_SUBTRACT)
                    return caps.hasBlendSub;
                if (operation == GL_MIN || operation == GL_MAX)
                    return caps.hasBlendMinMax;
                return true;
            };
            if (possible(op) && possible(opAlpha))
            {
                if (caps.hasSeparateAlphaBlend)
                    gl.BlendEquationSeparate(GLenum(op), GLenum(opAlpha));
                else
                    gl.BlendEquation(GLenum(op));
                s.blendOp = op;
                s.blendOpAlpha = opAlpha;
            }
        }
        if (s.blending != 1)
        {
            gl.Enable(GL_BLEND);
            s.blending = 1;
        }
    }

    // Zero turns the alpha test off; other values select the compare function.
    const int alphaTest = int(int8_t(desc.alphaTest));
    if (alphaTest != s.alphaFunc || alphaRef != s.alphaValue)
    {
        if (alphaTest != 0)
        {
            gl.AlphaFunc(CompareFunctionGL(alphaTest), alphaRef);
            gl.Enable(GL_ALPHA_TEST);
        }
        else
            gl.Disable(GL_ALPHA_TEST);
        s.alphaFunc = alphaTest;
        // Recorded even when the test is off, because the early return at the top compares against
        // it. Otherwise each such call would go through all the comparisons again.
        s.alphaValue = alphaRef;
    }
}

// Function 0 switches the depth test off, which in GL also stops depth writes whatever the mask
// says. Clear resets m_CurrentDepth after it opens the mask, so the same state object is then
// looked at again.
void GfxDeviceGL::SetDepthState(const DeviceDepthState* state)
{
    if (state == m_CurrentDepth)
        return;
    m_CurrentDepth = state;
    if (state == nullptr)
        return;
    const GLFunctions& gl = GetGLFunctions();
    const int func = state->sourceState.depthFunc;
    if (func != m_State.depthFunc)
    {
        if (func != 0)
        {
            gl.DepthFunc(CompareFunctionGL(func));
            gl.Enable(GL_DEPTH_TEST);
        }
        else
            gl.Disable(GL_DEPTH_TEST);
        m_State.depthFunc = func;
    }
    const int write = state->sourceState.depthWrite ? 1 : 0;
    if (write != m_State.depthWrite)
    {
        gl.DepthMask(GLboolean(write));
        m_State.depthWrite = write;
    }
}

void GfxDeviceGL::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    // The reference value is part of GL's stencil function, so the same object with another
    // reference must be sent again.
    if (state == m_CurrentStencil && stencilRef == m_CurrentStencilRef)
        return;
    m_CurrentStencil = state;
    if (state == nullptr)
        return;
    const GLFunctions& gl = GetGLFunctions();
    const DeviceStencilStateGL& object = static_cast<const DeviceStencilStateGL&>(*state);
    const GfxStencilState& desc = object.sourceState;
    if (desc.stencilEnable)
        gl.Enable(GL_STENCIL_TEST);
    else
        gl.Disable(GL_STENCIL_TEST);
    const GLStencilFace& front = object.faces.front;
    const GLStencilFace& back = object.faces.back;
    // Front and back faces have their own functions and operations but share the reference and
    // read mask. These calls have no mirror per value, so any change of state sends the whole set.
    gl.StencilFuncSeparate(GL_FRONT, front.func, stencilRef, desc.readMask);
    gl.StencilOpSeparate(GL_FRONT, front.fail, front.depthFail, front.pass);
    gl.StencilFuncSeparate(GL_BACK, back.func, stencilRef, desc.readMask);
    gl.StencilOpSeparate(GL_BACK, back.fail, back.depthFail, back.pass);
    gl.StencilMask(desc.writeMask);
    m_CurrentStencilRef = stencilRef;
}

// Has no early return for an unchanged object, because the result also depends on the forced cull
// mode and the global depth biases, which can change while the object stays the same.
void GfxDeviceGL::SetRasterState(const DeviceRasterState* state)
{
    if (state == nullptr)
    {
        m_CurrentRaster = nullptr;
        return;
    }
    m_CurrentRaster = state;
    const GLFunctions& gl = GetGLFunctions();
    const GfxRasterState& desc = state->sourceState;
    // -1 means that nothing is forced and the state's own cull mode counts.
    const int cull = m_ForceCullMode != -1 ? m_ForceCullMode : desc.cullMode;
    if (cull != m_State.culling)
    {
        if (cull == kCullOff)
            gl.Disable(GL_CULL_FACE);
        else
        {
            gl.CullFace(cull == kCullFront ? GL_FRONT : GL_BACK);
            gl.Enable(GL_CULL_FACE);
        }
        m_State.culling = cull;
    }
    // Global and per-state biases add up: a global slope bias of 1 and a state slope bias of 2
    // give a factor of 3. Offsetting is switched off only if both sums are zero.
    const float factor = float(double(m_GlobalSlopeDepthBias) + double(desc.slopeScaledDepthBias));
    const float units = float(double(desc.depthBias) + double(m_GlobalDepthBias));
    if (factor != m_State.offsetFactor || units != m_State.offsetUnits)
    {
        gl.PolygonOffset(factor, units);
        if (factor == 0.0f && units == 0.0f)
            gl.Disable(GL_POLYGON_OFFSET_FILL);
        else
            gl.Enable(GL_POLYGON_OFFSET_FILL);
        m_State.offsetFactor = factor;
        m_State.offsetUnits = units;
    }
}

void GfxDeviceGL::SetUserBackfaceMode(bool enable)
{
    if (m_UserBackfaceMode == enable)
        return;
    m_UserBackfaceMode = enable;
    ApplyFrontFace();
}

// Combines with the user's flag in ApplyFrontFace, so if that one is already set, setting this one
// brings the winding back to clockwise.
void GfxDeviceGL::SetBackfaceMode(bool backface)
{
    if (m_State.appBackfaceMode == backface)
        return;
    m_State.appBackfaceMode = backface;
    ApplyFrontFace();
}

void GfxDeviceGL::SetForceCullMode(int cullMode)
{
    if (m_ForceCullMode == cullMode)
        return;
    m_ForceCullMode = cullMode;
    // Applies the new mode at once through the current state. With no current state this call
    // changes nothing in GL, and the stored mode takes effect at the next SetRasterState.
    SetRasterState(m_CurrentRaster);
}

void GfxDeviceGL::SetWireframe(bool wire)
{
    const GLFunctions& gl = GetGLFunctions();
    if (wire)
    {
        // The fill offset does not cover polygons drawn as lines, so lines get an enable of their
        // own. Both use the factor and units that SetRasterState sends.
        gl.Enable(GL_POLYGON_OFFSET_LINE);
        gl.PolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    }
    else
    {
        gl.Disable(GL_POLYGON_OFFSET_LINE);
        gl.PolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
    m_State.wireframe = wire;
}

void GfxDeviceGL::SetSRGBWrite(bool enable)
{
    if (!GetGraphicsCaps().hasSRGBReadWrite)
        return;
    if (enable)
        GetGLFunctions().Enable(GL_FRAMEBUFFER_SRGB);
    else
        GetGLFunctions().Disable(GL_FRAMEBUFFER_SRGB);
}

// Asks GL itself, as no mirror is kept. The caps test comes first so that the enum is not queried
// where it is not supported.
bool GfxDeviceGL::GetSRGBWrite()
{
    return GetGraphicsCaps().hasSRGBReadWrite && GetGLFunctions().IsEnabled(GL_FRAMEBUFFER_SRGB);
}

void GfxDeviceGL::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil)
{
    const GLFunctions& gl = GetGLFunctions();
    if (!CanWriteColor())
        clearFlags &= ~uint32_t(kGfxClearColor);
    GLbitfield bits = 0;
    if (clearFlags & kGfxClearColor)
    {
        // GL applies the colour mask to clears too, so a partial mask would leave channels
        // uncleared. Forgetting m_CurrentBlend makes the next SetBlendState run its comparisons
        // and put the state's mask back.
        if (m_State.colorWriteMask != 15)
        {
            gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            m_State.colorWriteMask = 15;
            m_CurrentBlend = nullptr;
        }
        gl.ClearColor(color.r, color.g, color.b, color.a);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (clearFlags & kGfxClearDepth)
    {
        // The depth mask limits a depth clear in the same way, so it is opened and m_CurrentDepth
        // is forgotten.
        gl.DepthMask(GL_TRUE);
        m_State.depthWrite = 1;
        m_CurrentDepth = nullptr;
        gl.ClearDepth(depth);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (clearFlags & kGfxClearStencil)
    {
        gl.ClearStencil(stencil);
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    gl.Clear(bits);
}

void GfxDeviceGL::SetViewport(const RectInt& rect)
{
    m_State.viewport = rect;
    GetGLFunctions().Viewport(rect.x, rect.y, rect.width, rect.height);
}

void GfxDeviceGL::SetScissorRect(const RectInt& rect)
{
    const GLFunctions& gl = GetGLFunctions();
    // The unknown value -1 also differs from 1, so the test is enabled on the first call after
    // InvalidateState. DisableScissor treats -1 the same way.
    if (m_State.scissor != 1)
    {
        gl.Enable(GL_SCISSOR_TEST);
        m_State.scissor = 1;
    }
    m_State.scissorRect = rect;
    gl.Scissor(rect.x, rect.y, rect.width, rect.height);
}

void GfxDeviceGL::DisableScissor()
{
    if (m_State.scissor != 0)
    {
        GetGLFunctions().Disable(GL_SCISSOR_TEST);
        m_State.scissor = 0;
    }
}

void GfxDeviceGL::FinishRendering() { GetGLFunctions().Finish(); }

// Rebuilds the model-view matrix as view times world: the view is loaded and the world multiplied
// onto it, so vertices go through the world matrix first. It relies on GL_MODELVIEW being the
// current mode, which is why methods that switch the mode put it back.
void GfxDeviceGL::SetWorldMatrix(const Matrix4x4f& world)
{
    m_World = world;
    const GLFunctions& gl = GetGLFunctions();
    gl.LoadMatrixf(m_View.GetPtr());
    gl.MultMatrixf(m_World.GetPtr());
}

void GfxDeviceGL::SetViewMatrix(const Matrix4x4f& view)
{
    const GLFunctions& gl = GetGLFunctions();
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadMatrixf(view.GetPtr());
    m_View = view;
    m_BuiltinParams.matrices[kShaderMatView] = view;
    // The product is formed here and not in SetProjectionMatrix, so when both change the
    // projection has to be set first.
    MultiplyMatrices4x4(m_Projection, m_View, m_BuiltinParams.matrices[kShaderMatViewProj]);
    // The view was loaded alone, so the previous object's world matrix no longer counts; SetLight
    // would otherwise put it back.
    m_World = Matrix4x4f();
}

void GfxDeviceGL::SetProjectionMatrix(const Matrix4x4f& projection)
{
    m_Projection = projection;
    m_BuiltinParams.matrices[kShaderMatProj] = projection;
    const GLFunctions& gl = GetGLFunctions();
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadMatrixf(projection.GetPtr());
    gl.MatrixMode(GL_MODELVIEW);
}

// Reads the matrix back from GL into m_WorldView. The reference returned is to that member, so the
// next call overwrites what the caller sees.
const Matrix4x4f& GfxDeviceGL::GetWorldViewMatrix() const
{
    GetGLFunctions().GetFloatv(GL_MODELVIEW_MATRIX, m_WorldView.GetPtr());
    return m_WorldView;
}

void GfxDeviceGL::SetFFLighting(bool on, bool separateSpecular, int colorMaterial)
{
    const GLFunctions& gl = GetGLFunctions();
    DeviceStateGL& s = m_State;
    if (int(on) != s.lighting)
    {
        if (on)
            gl.Enable(GL_LIGHTING);
        else
            gl.Disable(GL_LIGHTING);
        s.lighting = int(on);
    }
    if (int(separateSpecular) != s.separateSpecular)
    {
        gl.LightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, separateSpecular ? GL_SEPARATE_SPECULAR_COLOR : GL_SINGLE_COLOR);
        if (separateSpecular)
            gl.Enable(GL_COLOR_SUM);
        else
            gl.Disable(GL_COLOR_SUM);
        s.separateSpecular = int(separateSpecular);
    }
    if (colorMaterial != s.colorMaterial)
    {
        if (colorMaterial != 0)
        {
            // The faces and colours to follow are chosen before the enable, because from that
            // moment the current colour is written into them. Mode 1 drives emission; other
            // nonzero modes drive ambient and diffuse.
            gl.ColorMaterial(GL_FRONT_AND_BACK, colorMaterial == 1 ? GL_EMISSION : GL_AMBIENT_AND_DIFFUSE);
            gl.Enable(GL_COLOR_MATERIAL);
        }
        else
        {
            gl.Disable(GL_COLOR_MATERIAL);
            // Vertex colours overwrote GL's material colours.
            std::fill(s.material, s.material + 17, -1.0f);
        }
        s.colorMaterial = colorMaterial;
    }
}

// The mirror holds ambient in slots 0 to 3, diffuse in 4 to 7, specular in 8 to 11, emission in 12
// to 15 and shininess in 16. Only the parts that changed are sent.
void GfxDeviceGL::SetMaterial(const GfxMaterialParams& params)
{
    const GLFunctions& gl = GetGLFunctions();
    float* mirror = m_State.material;
    const float* colors[4] = {params.ambient, params.diffuse, params.specular, params.emissive};
    const GLenum names[4] = {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR, GL_EMISSION};
    for (int i = 0; i < 4; ++i)
        if (memcmp(colors[i], mirror + 4 * i, 4 * sizeof(float)) != 0)
        {
            gl.Materialfv(GL_FRONT, names[i], colors[i]);
            memcpy(mirror + 4 * i, colors[i], 4 * sizeof(float));
        }
    if (memcmp(&params.shininess, mirror + 16, sizeof(float)) != 0)
    {
        // Shininess comes as 0 to 1 and GL takes 0 to 128, so 0.25 becomes 32. Clamping matters
        // because GL rejects values outside its range.
        gl.Materialf(GL_FRONT, GL_SHININESS, std::clamp(params.shininess, 0.0f, 1.0f) * 128.0f);
        mirror[16] = params.shininess;
    }
    // The colours that follow the vertex colour must be sent again next time.
    if (m_State.colorMaterial == 1)
        std::fill(mirror + 12, mirror + 16, -1.0f);
    else if (m_State.colorMaterial == 2)
        std::fill(mirror, mirror + 8, -1.0f);
}

void GfxDeviceGL::SetColor(const float color[4]) { GetGLFunctions().Color4fv(color); }

// Sends one fixed-function light, reloading the model-view matrix on the way. It needs the view to
// be set beforehand; indices outside 0 to 7 are ignored.
void GfxDeviceGL::SetLight(int light, const GfxVertexLight& data)
{
    if (light < 0 || light >= 8)
        return;
    const GLFunctions& gl = GetGLFunctions();
    DeviceStateGL::Light& mirror = m_State.lights[light];
    const GLenum name = GLenum(GL_LIGHT0 + light);
    if (mirror.enabled != 1)
    {
        gl.Enable(name);
        mirror.enabled = 1;
    }
    const bool directional = data.type == 1;
    // GL wants the vector towards a directional light, with w 0, so the given one is negated: (0,
    // -1, 0) becomes (0, 1, 0, 0), light from above. Other lights keep their position, with w 1.
    const float position[4] = {directional ? -data.position[0] : data.position[0],
                               directional ? -data.position[1] : data.position[1],
                               directional ? -data.position[2] : data.position[2], directional ? 0.0f : 1.0f};
    // GL moves a light's position and direction by the model-view matrix in effect: lights come
    // in world space, so only the view may be loaded then (the last object's world matrix would
    // turn, scale and move them), and the object's matrix is put back after.
    gl.LoadMatrixf(m_View.GetPtr());
    gl.Lightfv(name, GL_POSITION, position);
    // Not a spot light: an angle of 0 or less.
    const float spotAngle = data.spotAngle > 0.0f ? data.spotAngle : -1.0f;
    if (spotAngle != -1.0f)
        gl.Lightfv(name, GL_SPOT_DIRECTION, data.spotDirection);
    gl.MultMatrixf(m_World.GetPtr());
    gl.Lightfv(name, GL_DIFFUSE, data.color);
    gl.Lightfv(name, GL_SPECULAR, data.color);
    memcpy(mirror.color, data.color, sizeof(mirror.color));
    // The full colour is now in GL and in the mirror, so the block BeforeDrawCall remembers no
    // longer describes GL. Clearing the flag makes it compare light by light again.
    m_LightColorsSent = false;
    const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    gl.Lightfv(name, GL_AMBIENT, black);
    // With the constant term at 1, brightness falls as 1 / (1 + quadAtten * d * d): a quadAtten of
    // 0.25 at distance 2 gives one half.
    if (data.quadAtten != mirror.quadAtten)
    {
        gl.Lightf(name, GL_CONSTANT_ATTENUATION, 1.0f);
        gl.Lightf(name, GL_QUADRATIC_ATTENUATION, data.quadAtten);
        mirror.quadAtten = data.quadAtten;
    }
    if (spotAngle != mirror.spotAngle)
    {
        if (spotAngle == -1.0f)
            gl.Lightf(name, GL_SPOT_CUTOFF, 180.0f);
        else
        {
            // GL's cutoff is half the cone, so a 60 degree spot gets a cutoff of 30 and an
            // exponent of 18 - 6 = 12. Wider cones get a lower exponent and so a softer falloff
            // towards the edge.
            gl.Lightf(name, GL_SPOT_CUTOFF, spotAngle * 0.5f);
            gl.Lightf(name, GL_SPOT_EXPONENT, 18.0f - spotAngle * 0.1f);
        }
        mirror.spotAngle = spotAngle;
    }
    SetVertexLightParams(light, data);
}

// Switches off the lights from startLight up to the supported count. Clamping turns a negative
// start into 0, and a start past the end does nothing.
void GfxDeviceGL::DisableLights(int startLight)
{
    const int count = std::clamp(GetGraphicsCaps().maxLights, 0, 8);
    startLight = std::clamp(startLight, 0, count);
    const GLFunctions& gl = GetGLFunctions();
    const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int i = startLight; i < count; ++i)
    {
        if (m_State.lights[i].enabled != 0)
        {
            const GLenum name = GLenum(GL_LIGHT0 + i);
            gl.Lightfv(name, GL_DIFFUSE, black);
            memset(m_State.lights[i].color, 0, sizeof(m_State.lights[i].color));
            m_LightColorsSent = false;
            gl.Disable(name);
            m_State.lights[i].enabled = 0;
        }
    }
    // Zeroes the built-in colours as well, including those of lights already off. BeforeDrawCall
    // derives GL's colours from them and would otherwise send old colours to disabled lights.
    for (int i = startLight; i < count; ++i)
        m_BuiltinParams.SetVector(kShaderVecLightColor0 + i, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
}

void GfxDeviceGL::SetAmbient(const float ambient[4])
{
    // The scene ambient lives behind the 17 material floats, in slots 17 to 20, so the refills in
    // SetFFLighting and SetMaterial do not touch it.
    float* mirror = m_State.material + 17;
    if (memcmp(ambient, mirror, 4 * sizeof(float)) != 0)
    {
        GetGLFunctions().LightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
        memcpy(mirror, ambient, 4 * sizeof(float));
    }
}

void GfxDeviceGL::EnableFog(const GfxFogParams& fog)
{
    const GLFunctions& gl = GetGLFunctions();
    if (fog.mode != m_FogMode)
    {
        static const GLint kFogModes[] = {GL_LINEAR, GL_LINEAR, GL_EXP, GL_EXP2};
        // Modes 0 and 1 both map to linear, 2 to GL_EXP and 3 to GL_EXP2; clamping keeps other
        // values inside the table.
        gl.Fogi(GL_FOG_MODE, kFogModes[std::clamp(fog.mode, 0, 3)]);
        gl.Enable(GL_FOG);
        m_FogMode = fog.mode;
    }
    const struct
    {
        GLenum name;
        float value;
        int slot;
    } values[] = {{GL_FOG_START, fog.start, kGLFogStart},
                  {GL_FOG_END, fog.end, kGLFogEnd},
                  {GL_FOG_DENSITY, fog.density, kGLFogDensity}};
    // Start, end and density are compared one by one, so a change of density alone costs a single
    // GL call.
    for (const auto& v : values)
        if (memcmp(&v.value, &m_FogParams[v.slot], sizeof(float)) != 0)
        {
            gl.Fogf(v.name, v.value);
            m_FogParams[v.slot] = v.value;
        }
    if (memcmp(fog.color, &m_FogParams[kGLFogColor], 4 * sizeof(float)) != 0)
    {
        gl.Fogfv(GL_FOG_COLOR, fog.color);
        memcpy(&m_FogParams[kGLFogColor], fog.color, 4 * sizeof(float));
    }
}

void GfxDeviceGL::DisableFog()
{
    if (m_FogMode != 0)
    {
        const GLFunctions& gl = GetGLFunctions();
        gl.Fogf(GL_FOG_DENSITY, 0.0f);
        gl.Disable(GL_FOG);
        m_FogMode = 0;
        // Follows the zero sent to GL, so the next EnableFog sees a difference and sends a nonzero
        // density again.
        m_FogParams[kGLFogDensity] = 0.0f;
    }
}

// Sends the state that depends on the active program and the built-in values, so it has to run
// after those are set and before the draw. The texture matrix part is skipped under a vertex
// program, the light part under a fragment program.
void GfxDeviceGL::BeforeDrawCall()
{
    const GLFunctions& gl = GetGLFunctions();
    ApplyBuiltinProgramMatrices();

    // Fixed-function texture matrices that follow the lightmap scale and offset.
    const int mask = m_State.textureMatrixMask;
    if (mask != 0 && !IsShaderActive(kShaderStageVertex))
    {
        const Vector4f& st = m_BuiltinParams.GetVector(kShaderVecLightmapST);
        Matrix4x4f matrix;
        // GL matrices are stored by columns: slots 0 and 5 scale, 12 and 13 move. With a scale of
        // 0.5 and an offset of 0.25, a coordinate of 1 becomes 0.75.
        matrix.m_Data[0] = st.x;
        matrix.m_Data[5] = st.y;
        matrix.m_Data[12] = st.z;
        matrix.m_Data[13] = st.w;
        gl.MatrixMode(GL_TEXTURE);
        // Bit n of the mask stands for unit n, so mask 5 loads the matrix on units 0 and 2.
        for (int unit = 0; unit < 4; ++unit)
            if (mask & (1 << unit))
            {
                ActivateTextureUnit(unit);
                gl.LoadMatrixf(matrix.GetPtr());
            }
        ActivateTextureUnit(0);
        // Back to model-view, because SetWorldMatrix and SetLight load matrices without choosing
        // the mode.
        gl.MatrixMode(GL_MODELVIEW);
    }

    // Fixed-function light colours from the built-in values; a colour GL already holds is not
    // sent again.
    const int lights = std::clamp(GetGraphicsCaps().maxLights, 0, 8);
    // The light colours are read as one array from this address, so the built-in vectors from
    // kShaderVecLightColor0 on must stay next to each other.
    const Vector4f* builtins = &m_BuiltinParams.GetVector(kShaderVecLightColor0);
    if (!IsShaderActive(kShaderStageFragment) &&
        !(m_LightColorsSent && memcmp(builtins, m_SentLightColors, size_t(lights) * sizeof(Vector4f)) == 0))
    {
        std::copy(builtins, builtins + lights, m_SentLightColors);
        m_LightColorsSent = true;
        for (int i = 0; i < lights; ++i)
        {
            const Vector4f& builtin = m_BuiltinParams.GetVector(kShaderVecLightColor0 + i);
            // Fixed-function lights get half the built-in colour: (1, 0.5, 0, 1) is sent as (0.5,
            // 0.25, 0, 0.5).
            const float color[4] = {builtin.x * 0.5f, builtin.y * 0.5f, builtin.z * 0.5f, builtin.w * 0.5f};
            DeviceStateGL::Light& mirror = m_State.lights[i];
            // The block test above only says that something may have changed; this one skips the
            // lights whose halved colour GL already has.
            if (memcmp(color, mirror.color, sizeof(color)) == 0)
                continue;
            const GLenum name = GLenum(GL_LIGHT0 + i);
            gl.Lightfv(name, GL_DIFFUSE, color);
            gl.Lightfv(name, GL_SPECULAR, color);
            memcpy(mirror.color, color, sizeof(color));
        }
    }
}
