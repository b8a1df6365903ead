// Part of the graphics binding file (included by KavriEngineGraphics.cpp, never compiled alone):
// KavriEngine.GL (immediate-mode vertices fed to the pass Material.SetPass set up last, the
// device's matrices with their push and pop, clears and device flags), KavriEngine.GeometryUtility
// (frustum planes and the box test against planes) and the procedural draws of
// KavriEngine.Graphics. Every call acts on the current device; before the graphics start-up there
// is none, and the calls do nothing (the getters answer the device's defaults).
#include <algorithm>
#include "Runtime/Foundation/Math/CullingPlanes.h"
#include "Runtime/Foundation/Math/Plane.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/GfxDevice/DeviceHelpers.h"
#include "Runtime/GfxDevice/MatrixStack.h"
#include "Runtime/GfxDevice/ProceduralDraw.h"
#include "Runtime/Rendering/Camera/CameraUtil.h"
#include "Runtime/Rendering/Camera/RenderManager.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
// The current device, null before the graphics start-up.
GfxDevice* GLDevice() { return IsGfxDevice() ? &GetGfxDevice() : nullptr; }

// --- GL: immediate mode ---
void GL_CUSTOM_Vertex3(float x, float y, float z)
{
    if (GfxDevice* device = GLDevice())
        device->ImmediateVertex(x, y, z);
}
void GL_CUSTOM_INTERNAL_CALL_Vertex(const Vector3f& v)
{
    if (GfxDevice* device = GLDevice())
        device->ImmediateVertex(v.x, v.y, v.z);
}
void GL_CUSTOM_INTERNAL_CALL_Color(const ColorRGBAf& c)
{
    if (GfxDevice* device = GLDevice())
        device->ImmediateColor(c.r, c.g, c.b, c.a);
}
void GL_CUSTOM_INTERNAL_CALL_TexCoord(const Vector3f& v)
{
    if (GfxDevice* device = GLDevice())
        device->ImmediateTexCoordAll(v.x, v.y, v.z);
}
void GL_CUSTOM_TexCoord2(float x, float y)
{
    if (GfxDevice* device = GLDevice())
        device->ImmediateTexCoordAll(x, y, 0.0f);
}
void GL_CUSTOM_TexCoord3(float x, float y, float z)
{
    if (GfxDevice* device = GLDevice())
        device->ImmediateTexCoordAll(x, y, z);
}
void GL_CUSTOM_MultiTexCoord2(int unit, float x, float y)
{
    if (GfxDevice* device = GLDevice())
        device->ImmediateTexCoord(unit, x, y, 0.0f);
}
void GL_CUSTOM_MultiTexCoord3(int unit, float x, float y, float z)
{
    if (GfxDevice* device = GLDevice())
        device->ImmediateTexCoord(unit, x, y, z);
}
void GL_CUSTOM_INTERNAL_CALL_MultiTexCoord(int unit, const Vector3f& v)
{
    if (GfxDevice* device = GLDevice())
        device->ImmediateTexCoord(unit, v.x, v.y, v.z);
}

// The script's topology numbers: lines 1, triangles 4, triangle strip 5, quads 7.
void GL_CUSTOM_Begin(int mode)
{
    GfxPrimitiveType type;
    switch (mode)
    {
        case 1: type = kPrimitiveLines; break;
        case 4: type = kPrimitiveTriangles; break;
        case 5: type = kPrimitiveTriangleStrip; break;
        case 7: type = kPrimitiveQuads; break;
        default: Scripting::RaiseFormattedException("Invalid mode for GL.Begin");
    }
    if (GfxDevice* device = GLDevice())
        device->ImmediateBegin(type, &GetCurrentMaterialPass().channels);
}
void GL_CUSTOM_End()
{
    if (GfxDevice* device = GLDevice())
        device->ImmediateEnd();
}

// --- GL: matrices ---
void GL_CUSTOM_LoadOrtho()
{
    if (GfxDevice* device = GLDevice())
        LoadFullScreenOrthoMatrix(-1.0f, 100.0f, false, *device);
}

// The pixel rectangle of the camera rendering now; nothing outside a camera's render.
void GL_CUSTOM_LoadPixelMatrix()
{
    const Camera* camera = GetRenderManager().GetCurrentCamera();
    if (GfxDevice* device = GLDevice(); device != nullptr && camera != nullptr)
        LoadPixelMatrix(camera->GetCameraRect(true), *device, true, true);
}
void GL_CUSTOM_LoadPixelMatrixArgs(float left, float right, float bottom, float top)
{
    if (GfxDevice* device = GLDevice())
        LoadPixelMatrix(Rectf(left, bottom, right - left, top - bottom), *device, true, true);
}
void GL_CUSTOM_INTERNAL_CALL_Viewport(const Rectf& rect)
{
    if (GfxDevice* device = GLDevice())
        SetViewportRect(*device, rect, GetScreenManager().GetHeight());
}
void GL_CUSTOM_INTERNAL_CALL_LoadProjectionMatrix(const Matrix4x4f& matrix)
{
    if (GfxDevice* device = GLDevice())
        device->SetProjectionMatrix(matrix);
}
void GL_CUSTOM_LoadIdentity()
{
    if (GfxDevice* device = GLDevice())
        device->SetViewMatrix(Matrix4x4f::identity);
}
void GL_CUSTOM_INTERNAL_get_modelview(Matrix4x4f& out)
{
    const GfxDevice* device = GLDevice();
    out = device != nullptr ? device->GetWorldViewMatrix() : Matrix4x4f::identity;
}
void GL_CUSTOM_INTERNAL_set_modelview(const Matrix4x4f& matrix)
{
    if (GfxDevice* device = GLDevice())
        device->SetViewMatrix(matrix);
}
void GL_CUSTOM_INTERNAL_CALL_MultMatrix(const Matrix4x4f& matrix)
{
    if (GfxDevice* device = GLDevice())
        device->SetWorldMatrix(matrix);
}

// The world, view and projection stacks behind PushMatrix and PopMatrix (16 entries each).
enum GLMatrixStackKind
{
    kGLWorldStack,
    kGLViewStack,
    kGLProjectionStack,
    kGLStackCount
};
MatrixStack& GLMatrixStack(int kind)
{
    static MatrixStack stacks[kGLStackCount];
    return stacks[kind];
}

void GL_CUSTOM_PushMatrix()
{
    GfxDevice* device = GLDevice();
    if (device == nullptr)
        return;
    GLMatrixStack(kGLWorldStack).Push(device->GetWorldMatrix());
    GLMatrixStack(kGLViewStack).Push(device->GetViewMatrix());
    GLMatrixStack(kGLProjectionStack).Push(device->GetProjectionMatrix());
}

// A push followed by a pop leaves the pushed matrix on top: pop first, then apply the tops (the
// view before the world, since setting the view resets the world matrix).
void GL_CUSTOM_PopMatrix()
{
    GfxDevice* device = GLDevice();
    if (device == nullptr)
        return;
    for (int kind = 0; kind < kGLStackCount; ++kind)
        GLMatrixStack(kind).Pop();
    device->SetViewMatrix(GLMatrixStack(kGLViewStack).GetTop());
    device->SetWorldMatrix(GLMatrixStack(kGLWorldStack).GetTop());
    device->SetProjectionMatrix(GLMatrixStack(kGLProjectionStack).GetTop());
}

// The projection as the device takes it; a render into a texture flips it vertically only on
// devices without the OpenGL convention.
Matrix4x4f GL_CUSTOM_INTERNAL_CALL_GetGPUProjectionMatrix(const Matrix4x4f& projection, bool renderIntoTexture)
{
    Matrix4x4f result = projection;
    if (!IsGfxDevice())
        return result;
    const GfxDevice& real = GetRealGfxDevice();
    const bool openGL = real.UsesOpenGLTextureCoords();
    real.CalculateDeviceProjectionMatrix(result, openGL, openGL ? false : renderIntoTexture);
    return result;
}

// --- GL: device flags, clears, plug-in events ---
bool GL_Get_Custom_PropWireframe() { return GLDevice() != nullptr && GLDevice()->GetWireframe(); }
void GL_Set_Custom_PropWireframe(bool value)
{
    if (GfxDevice* device = GLDevice())
        device->SetWireframe(value);
}
bool GL_Get_Custom_PropSRGBWrite() { return GLDevice() != nullptr && GLDevice()->GetSRGBWrite(); }
void GL_Set_Custom_PropSRGBWrite(bool value)
{
    if (GfxDevice* device = GLDevice())
        device->SetSRGBWrite(value);
}
bool GL_Get_Custom_PropInvertCulling() { return GLDevice() != nullptr && GLDevice()->GetUserBackfaceMode(); }
void GL_Set_Custom_PropInvertCulling(bool value)
{
    if (GfxDevice* device = GLDevice())
        device->SetUserBackfaceMode(value);
}

void GL_CUSTOM_INTERNAL_CALL_Internal_Clear(bool clearDepth, bool clearColor, const ColorRGBAf& color, float depth)
{
    uint32_t flags = 0;
    if (clearColor)
        flags |= kGfxClearColor;
    if (clearDepth)
        flags |= kGfxClearDepth | kGfxClearStencil;
    if (GfxDevice* device = GLDevice())
        ClearWithViewportCheck(*device, flags, color, depth, 0, &GetDefaultPassContext());
}
void GL_CUSTOM_ClearWithSkybox(bool clearDepth, MonoObject* camera)
{
    ClearWithSkybox(clearDepth, ScriptingObjectArgument<Camera>(camera));
}

// The device forgets its cached state; the three matrices survive it.
void GL_CUSTOM_InvalidateState()
{
    GfxDevice* device = GLDevice();
    if (device == nullptr)
        return;
    GL_CUSTOM_PushMatrix();
    device->InvalidateState();
    GL_CUSTOM_PopMatrix();
}
void GL_CUSTOM_IssuePluginEvent(int eventID)
{
    if (GfxDevice* device = GLDevice())
        device->InsertCustomMarker(eventID);
}

// --- GeometryUtility ---
// The managed Plane is laid out as the engine's: the normal, then the distance.
static_assert(sizeof(Plane) == 16, "the managed plane is 16 bytes");

// Six planes into an array the managed caller made with six elements; a shorter one gets what
// fits.
void GeometryUtility_CUSTOM_INTERNAL_CALL_Internal_ExtractPlanes(MonoArray* planes, const Matrix4x4f& matrix)
{
    Plane extracted[kPlaneFrustumNum];
    ExtractProjectionPlanes(matrix, extracted);
    const int count = std::min(int(mono_array_length_safe_wrapper(planes)), int(kPlaneFrustumNum));
    if (count > 0)
        std::memcpy(scripting_array_element_ptr(planes, 0, sizeof(Plane)), extracted, sizeof(Plane) * size_t(count));
}

// Every plane of the array is tested, however many there are.
bool GeometryUtility_CUSTOM_INTERNAL_CALL_TestPlanesAABB(MonoArray* planes, const AABB& bounds)
{
    const int count = int(mono_array_length_safe_wrapper(planes));
    if (count == 0)
        return true;
    return IntersectAABBPlaneBounds(bounds, GraphicsArrayElements<Plane>(planes), count);
}

// --- Graphics: procedural draws ---
void Graphics_CUSTOM_DrawProcedural(int topology, int vertexCount, int instanceCount)
{
    if (GfxDevice* device = GLDevice())
        DrawUtil::DrawProcedural(*device, GfxPrimitiveType(topology), vertexCount, instanceCount);
}
void Graphics_CUSTOM_DrawProceduralIndirect(int topology, MonoObject* buffer, int argsOffset)
{
    const ComputeBuffer* native =
        buffer != nullptr ? static_cast<ComputeBuffer*>(GetWrappedNativeValue(buffer)) : nullptr;
    if (GfxDevice* device = GLDevice())
        DrawUtil::DrawProceduralIndirect(*device, GfxPrimitiveType(topology),
                                         native != nullptr ? native->GetBufferID() : 0, uint32_t(argsOffset));
}
} // namespace
