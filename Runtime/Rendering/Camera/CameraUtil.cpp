/*
 * Turns float rectangles and camera matrices into device state, and converts points between world
 * and screen. A rectangle passes through RoundRectToInt and then FlipViewportRectIfNeeded before
 * it becomes a viewport or a scissor. The projection loaders write the device's matrices but leave
 * the clip planes alone; the two matrix savers restore the matrices and then recalculate the
 * planes. CameraProject and CameraUnProject use no device at all, only the matrices and pixel
 * rectangle they are given.
 */
#include "Runtime/Rendering/Camera/CameraUtil.h"

#include <cmath>
#include <cstdint>
#include <utility>
#include "Runtime/Foundation/Math/CullingPlanes.h"
#include "Runtime/Foundation/Math/FloatConversion.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/FastPropertyName.h"

namespace
{
// Pixel centres sit at half-integers on devices with half-texel offsets; the vertical shift's
// sign depends on the device's origin.
void HalfTexelOffsets(const GfxDevice& device, float& ox, float& oy)
{
    // Set first, so devices without the offset get zeros.
    ox = oy = 0.0f;
    if (!device.UsesHalfTexelOffset())
        return;
    ox = 0.5f;
    oy = device.UsesOpenGLTextureCoords() ? 0.5f : -0.5f;
}

int CameraClipPlaneVectorIndex()
{
    // Looked up once, on the first call, and kept for the life of the process; -1 means there is
    // no such built-in.
    static const int index = [] {
        int found = -1;
        return FindBuiltinVector("kavri_CameraWorldClipPlanes0", found) ? found : -1;
    }();
    return index;
}
} // namespace

// The matrices are copied into members, so later changes on the device don't reach the saved
// values.
DeviceMVPMatrices::DeviceMVPMatrices(GfxDevice& device)
    : m_Device(device), m_World(device.GetWorldMatrix()), m_View(device.GetViewMatrix()),
      m_Projection(device.GetProjectionMatrix())
{
}

DeviceMVPMatrices::~DeviceMVPMatrices()
{
    m_Device.SetProjectionMatrix(m_Projection);
    m_Device.SetViewMatrix(m_View);
    m_Device.SetWorldMatrix(m_World);
    // Must come last: the planes are worked out from the projection and view just put back.
    RecalculateDeviceFrustumPlanes(m_Device);
}

DeviceViewProjectionMatrices::DeviceViewProjectionMatrices(GfxDevice& device)
    : m_Device(device), m_View(device.GetViewMatrix()), m_Projection(device.GetProjectionMatrix())
{
}

DeviceViewProjectionMatrices::~DeviceViewProjectionMatrices()
{
    // The world matrix is not saved here, so one set during the scope stays on the device.
    m_Device.SetProjectionMatrix(m_Projection);
    m_Device.SetViewMatrix(m_View);
    RecalculateDeviceFrustumPlanes(m_Device);
}

RectInt RoundRectToInt(const Rectf& rect)
{
    RectInt result;
    // Saturated: a script's rectangle may hold NaN or values beyond int's range.
    result.x = SaturatedTruncateToInt(std::floor(rect.x + 0.5f));
    result.y = SaturatedTruncateToInt(std::floor(rect.y + 0.5f));
    // The size is the difference of the rounded edges, so neighbours meet without a gap: x 0 with
    // width 10.5 ends at 11, and a rectangle starting at 10.5 also starts at 11. Subtracting in
    // double keeps extreme edges from overflowing int.
    result.width = SaturatedTruncateToInt(double(SaturatedTruncateToInt(rect.x + rect.width + 0.5f)) - result.x);
    result.height = SaturatedTruncateToInt(double(SaturatedTruncateToInt(rect.y + rect.height + 0.5f)) - result.y);
    return result;
}

void FlipViewportRectIfNeeded(const GfxDevice& device, RectInt& rect, int screenHeight)
{
    if (device.UsesOpenGLTextureCoords())
        return;
    const GfxDeviceRenderer renderer = device.GetRenderer();
    // These renderers are asked for the height of the target they are drawing into; the others
    // rely on the caller's screenHeight.
    const bool reportsTargetHeight =
        renderer == kGfxRendererD3D9 || renderer == kGfxRendererD3D11 || int(renderer) == 16;
    const int height = reportsTargetHeight ? device.GetCurrentTargetHeight() : screenHeight;
    // In 64 bits, then saturated: a script's rectangle may reach int's ends.
    int64_t top = int64_t(height) - rect.y;
    // With a height of 600, a rectangle at y 100 and 200 high gets top 500 and bottom 300, so it
    // becomes y 300, height 200.
    int64_t bottom = int64_t(height) - rect.y - rect.height;
    // A negative height puts the edges in the wrong order.
    if (top < bottom)
        std::swap(top, bottom);
    // The part below zero is cut off and the height shrinks with it: top 100 and bottom -100 give
    // y 0, height 100.
    rect.y = bottom > 0 ? SaturatedTruncateToInt(double(bottom)) : 0;
    rect.height = top - rect.y > 0 ? SaturatedTruncateToInt(double(top - rect.y)) : 0;
}

void MakePixelOrthoMatrix(const Rectf& rect, Matrix4x4f& out)
{
    out.SetOrtho(rect.x, rect.x + rect.width, rect.y, rect.y + rect.height, -1.0f, 100.0f);
}

void ApplyHalfTexelOffset(const GfxDevice& device, bool flipVertical, Matrix4x4f& matrix)
{
    float ox, oy;
    HalfTexelOffsets(device, ox, oy);
    // Same as moving every point by minus the offset before projecting. For a pixel projection 800
    // wide the scale is 2 / 800 = 0.0025, so the shift is 0.00125 in clip space, half a pixel.
    matrix.Get(0, 3) -= matrix.Get(0, 0) * ox;
    matrix.Get(1, 3) -= matrix.Get(1, 1) * (flipVertical ? -oy : oy);
}

void LoadFullScreenOrthoMatrix(float nearPlane, float farPlane, bool ignoreHalfTexel, GfxDevice& device)
{
    float dx = 0.0f, dy = 0.0f;
    if (device.UsesHalfTexelOffset() && !ignoreHalfTexel)
    {
        RectInt viewport;
        device.GetViewport(viewport);
        float ox, oy;
        HalfTexelOffsets(device, ox, oy);
        // The offset is scaled to the 0..1 range: half a texel of an 800 wide viewport is
        // 0.000625. An empty viewport gets no shift, which avoids a division by zero.
        dx = viewport.width != 0 ? ox / float(viewport.width) : 0.0f;
        dy = viewport.height != 0 ? oy / float(viewport.height) : 0.0f;
    }
    Matrix4x4f projection;
    projection.SetOrtho(dx, dx + 1.0f, dy, dy + 1.0f, nearPlane, farPlane);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::identity);
}

void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool setIdentityView, bool flipVertical)
{
    Matrix4x4f projection;
    MakePixelOrthoMatrix(rect, projection);
    // The shift has to go in before the matrix is handed to the device.
    ApplyHalfTexelOffset(device, flipVertical, projection);
    device.SetProjectionMatrix(projection);
    if (setIdentityView)
        device.SetViewMatrix(Matrix4x4f::identity);
}

void SetViewportRect(GfxDevice& device, const Rectf& rect, int screenHeight)
{
    RectInt viewport = RoundRectToInt(rect);
    FlipViewportRectIfNeeded(device, viewport, screenHeight);
    device.SetViewport(viewport);
}

void RecalculateDeviceFrustumPlanes(GfxDevice& device)
{
    const int first = CameraClipPlaneVectorIndex();
    if (first < 0)
        return;
    Matrix4x4f viewProjection;
    MultiplyMatrices4x4(device.GetProjectionMatrix(), device.GetViewMatrix(), viewProjection);
    Plane planes[kPlaneFrustumNum];
    ExtractProjectionPlanes(viewProjection, planes);
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    // The planes go into consecutive built-in vectors from the first index on, with the normal in
    // xyz and the distance in w.
    for (int i = 0; i < kPlaneFrustumNum; ++i)
        values.SetVector(first + i,
                         Vector4f(planes[i].normal.x, planes[i].normal.y, planes[i].normal.z, planes[i].distance));
}

bool CameraProject(const Vector3f& world, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip,
                   const RectInt& pixels, Vector3f& out)
{
    // Column-major, so the translation is in elements 12 to 15. Clip z is not computed, because
    // out.z is measured along the view axis instead.
    const float* m = worldToClip.m_Data;
    const float x = m[0] * world.x + m[4] * world.y + m[8] * world.z + m[12];
    const float y = m[1] * world.x + m[5] * world.y + m[9] * world.z + m[13];
    const float w = m[3] * world.x + m[7] * world.y + m[11] * world.z + m[15];
    if (std::fabs(w) <= 1.0e-7f)
    {
        out = Vector3f(0, 0, 0);
        return false;
    }
    const float invW = 1.0f / w;
    // Maps -1..1 onto the rectangle: 0 in one 800 wide that starts at 100 gives 1 * 800 * 0.5 +
    // 100 = 500.
    out.x = (x * invW + 1.0f) * float(pixels.width) * 0.5f + float(pixels.x);
    out.y = (y * invW + 1.0f) * float(pixels.height) * 0.5f + float(pixels.y);
    const Vector3f viewAxis(cameraToWorld.Get(0, 2), cameraToWorld.Get(1, 2), cameraToWorld.Get(2, 2));
    const Vector3f position(cameraToWorld.Get(0, 3), cameraToWorld.Get(1, 3), cameraToWorld.Get(2, 3));
    // The camera looks down its negative z axis, hence the minus. A point behind the camera gets a
    // negative z and the function still returns true.
    out.z = -Dot(viewAxis, world - position);
    return true;
}

bool CameraUnProject(const Vector3f& screen, const Matrix4x4f& cameraToWorld, const Matrix4x4f& clipToWorld,
                     const RectInt& pixels, Vector3f& out)
{
    // Cleared up front, so each early return leaves zeros.
    out = Vector3f(0, 0, 0);
    const float ndcX = (screen.x - float(pixels.x)) * 2.0f / float(pixels.width) - 1.0f;
    const float ndcY = (screen.y - float(pixels.y)) * 2.0f / float(pixels.height) - 1.0f;
    const float* m = clipToWorld.m_Data;
    // Only picks some point on the pixel's ray; its depth cancels out when the result is moved to
    // screen.z below.
    const float ndcZ = 0.95f;
    const float px = m[0] * ndcX + m[4] * ndcY + m[8] * ndcZ + m[12];
    const float py = m[1] * ndcX + m[5] * ndcY + m[9] * ndcZ + m[13];
    const float pz = m[2] * ndcX + m[6] * ndcY + m[10] * ndcZ + m[14];
    const float pw = m[3] * ndcX + m[7] * ndcY + m[11] * ndcZ + m[15];
    if (std::fabs(pw) <= 1.0e-7f)
        return false;
    const Vector3f point(px / pw, py / pw, pz / pw);
    const Vector3f position(cameraToWorld.Get(0, 3), cameraToWorld.Get(1, 3), cameraToWorld.Get(2, 3));
    const Vector3f forward(-cameraToWorld.Get(0, 2), -cameraToWorld.Get(1, 2), -cameraToWorld.Get(2, 2));
    const Vector3f direction = point - position;
    const float distance = Dot(direction, forward);
    if (std::fabs(distance) < 1.0e-6f)
        return false;
    // A last row other than (0, 0, 0, 1) makes w vary from point to point, which happens only with
    // perspective.
    const bool perspective = m[3] != 0.0f || m[7] != 0.0f || m[11] != 0.0f || m[15] != 1.0f;
    // Perspective scales the ray from the camera: at distance 50, a screen.z of 10 takes a fifth
    // of the direction. Orthographic rays are parallel, so the point slides back 40 along the view
    // axis instead.
    if (perspective)
        out = position + direction * (screen.z / distance);
    else
        out = point - forward * (distance - screen.z);
    return true;
}

void CameraClearRect(GfxDevice& device, uint32_t clearFlags, const Rectf& rect, const ColorRGBAf& color,
                     int screenHeight)
{
    RectInt scissor = RoundRectToInt(rect);
    FlipViewportRectIfNeeded(device, scissor, screenHeight);
    device.SetScissorRect(scissor);
    device.Clear(clearFlags, color, 1.0f, 0);
    // Turned off again so that later drawing is not cut to this rectangle.
    device.DisableScissor();
}

AutoGfxDeviceBeginEndFrame::AutoGfxDeviceBeginEndFrame(GfxDevice& device) : m_Device(device)
{
    // Inside an open frame nothing is begun, success stays true and End does nothing, so these
    // objects can be nested.
    if (!device.IsInsideFrame())
    {
        device.BeginFrame();
        m_Success = device.IsValidState();
        m_NeedsEndFrame = true;
    }
}

void AutoGfxDeviceBeginEndFrame::End()
{
    if (m_NeedsEndFrame)
        m_Device.EndFrame();
    // Cleared so that the destructor does not end the frame a second time after an explicit End.
    m_NeedsEndFrame = false;
}
