#pragma once
// Helpers between cameras and the graphics device: saving and restoring the device matrices,
// full-screen and pixel projections with the device's half-texel convention, float rectangles
// turned into device viewports (rounded, and flipped to the device's origin), projecting and
// unprojecting points for a camera, and clearing a rectangle of the target.
//
// Screen rectangles have a bottom-left origin everywhere above the device; only
// FlipViewportRectIfNeeded turns them into the device's own origin.
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector3.h"

class GfxDevice;

// Saves the device's world, view and projection matrices; the destructor restores them
// (projection, view, world) and refreshes the device's camera clip planes.
class DeviceMVPMatrices
{
public:
    explicit DeviceMVPMatrices(GfxDevice& device);
    ~DeviceMVPMatrices();
    DeviceMVPMatrices(const DeviceMVPMatrices&) = delete;
    DeviceMVPMatrices& operator=(const DeviceMVPMatrices&) = delete;

private:
    GfxDevice& m_Device;
    Matrix4x4f m_World, m_View, m_Projection;
};

// The same for the view and projection matrices only.
class DeviceViewProjectionMatrices
{
public:
    explicit DeviceViewProjectionMatrices(GfxDevice& device);
    ~DeviceViewProjectionMatrices();
    DeviceViewProjectionMatrices(const DeviceViewProjectionMatrices&) = delete;
    DeviceViewProjectionMatrices& operator=(const DeviceViewProjectionMatrices&) = delete;

private:
    GfxDevice& m_Device;
    Matrix4x4f m_View, m_Projection;
};

// x = floor(x + 0.5), y = floor(y + 0.5); the far edges rounded the same way (truncating).
RectInt RoundRectToInt(const Rectf& rect);
// Turns a bottom-left-origin rectangle into the device's origin: no change on devices with an
// OpenGL-style origin or while rendering into a texture without a flipped projection.
// screenHeight is the window's height, used by devices that do not report their own target
// height (all but the Direct3D ones).
void FlipViewportRectIfNeeded(const GfxDevice& device, RectInt& rect, int screenHeight);
// SetOrtho(x, x + width, y, y + height, -1, 100).
void MakePixelOrthoMatrix(const Rectf& rect, Matrix4x4f& out);
// Shifts a projection by half a texel on devices that place pixel centres at half-integers.
void ApplyHalfTexelOffset(const GfxDevice& device, bool flipVertical, Matrix4x4f& matrix);
// A 0..1 projection over the whole viewport and an identity view.
void LoadFullScreenOrthoMatrix(float nearPlane, float farPlane, bool ignoreHalfTexel, GfxDevice& device);
// The pixel projection of the rectangle with the half-texel shift; identity view when asked.
void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool setIdentityView, bool flipVertical);
// The device viewport from a float rectangle (rounded, then flipped when the device needs it).
void SetViewportRect(GfxDevice& device, const Rectf& rect, int screenHeight);
// The six clip planes of (projection x view) of the device, written into the device's
// built-in camera clip-plane values.
void RecalculateDeviceFrustumPlanes(GfxDevice& device);

// World point to screen pixels of the rectangle, z the distance in front of the camera.
// False, with (0, 0, 0), for a point on the camera plane (|w| <= 1e-7).
bool CameraProject(const Vector3f& world, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip,
                   const RectInt& pixels, Vector3f& out);
// Screen point (z = distance along the view axis) to world point. False, with (0, 0, 0), when
// the unprojected point is degenerate or lies on the camera plane.
bool CameraUnProject(const Vector3f& screen, const Matrix4x4f& cameraToWorld, const Matrix4x4f& clipToWorld,
                     const RectInt& pixels, Vector3f& out);

// Clears the rectangle of the current target (scissored): colour, depth 1 and stencil 0 as the
// flags ask (the device's clear flags).
void CameraClearRect(GfxDevice& device, uint32_t clearFlags, const Rectf& rect, const ColorRGBAf& color,
                     int screenHeight);

// Begins a device frame when none is open; End closes it only when this one began it.
class AutoGfxDeviceBeginEndFrame
{
public:
    explicit AutoGfxDeviceBeginEndFrame(GfxDevice& device);
    ~AutoGfxDeviceBeginEndFrame() { End(); }
    AutoGfxDeviceBeginEndFrame(const AutoGfxDeviceBeginEndFrame&) = delete;
    AutoGfxDeviceBeginEndFrame& operator=(const AutoGfxDeviceBeginEndFrame&) = delete;
    bool GetSuccess() const { return m_Success; }
    void End();

private:
    GfxDevice& m_Device;
    bool m_Success = true;
    bool m_NeedsEndFrame = false;
};
