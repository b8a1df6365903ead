/*
 * Brings the device into the state a camera draws with, then offers the clears and the sky that
 * start its image. SetupCameraRender runs in a fixed order: keywords, the image filters' target,
 * the render target and viewport when the flags ask for them, the two matrices, and last the
 * shader values, which read back what was set on the device before them. The clear functions work
 * on whatever target is active, so the setup has to come first. They turn the clear mode into
 * device bits, and the sky follows the clear because it fills the colour that the clear may leave
 * alone.
 */
#include "Runtime/RenderLoops/CameraRenderSetup.h"

#include "Runtime/GfxDevice/ActiveColorSpace.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Foundation/Math/CullingPlanes.h"
#include "Runtime/Rendering/Camera/CameraUtil.h"
#include "Runtime/Rendering/Camera/RenderManager.h"
#include "Runtime/Rendering/Drawing/BuiltinValues.h"
#include "Runtime/Rendering/Sky/Skybox.h"
#include "Runtime/RenderLoops/CameraCommandBuffers.h"
#include "Runtime/RenderLoops/CameraImageFilters.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
int ScreenHeight() { return int(GetRenderManager().GetWindowRect().height); }

// Activates what the camera draws into: its current target texture, else the surfaces a script
// gave it (whose render texture becomes the current target), else the screen. Answers whether
// that is the back buffer, and the target's height.
bool ApplyCameraRenderTexture(Camera& camera, int& targetHeight)
{
    // A current target texture wins over a script's surfaces, which are asked for when there is no
    // such texture.
    RenderTexture* target = RenderTexture::GetCreatedRenderTexture(camera.GetCurrentTargetTexture());
    int count = 0;
    RenderSurfaceHandle colors[kMaxSupportedRenderTargets], depth;
    if (target == nullptr && camera.GetTargetBufferSurfaces(count, colors, depth))
    {
        RenderTexture* owner = camera.GetTargetBuffersOriginatingRT();
        RenderTexture::SetActive(count, colors, depth, owner);
        camera.SetCurrentTargetTexture(owner);
        // An invalid first colour surface counts as the back buffer, so its height is taken from
        // the window and the null object is not read.
        const bool backBuffer = !colors[0].IsValid() || colors[0].object->backBuffer;
        targetHeight = backBuffer ? ScreenHeight() : colors[0].object->height;
        return backBuffer;
    }
    RenderTexture::SetActive(target);
    targetHeight = target == nullptr ? ScreenHeight() : int(target->GetHeight());
    return target == nullptr;
}

// The background colour in the active colour space.
ColorRGBAf ClearColor(const Camera& camera)
{
    const ColorRGBAf& background = camera.GetBackgroundColor();
    return GetActiveColorSpace() == kLinearColorSpace ? GammaToLinearSpaceColor(background) : background;
}
} // namespace

// Flags without kRenderFlagSetTargetAndViewport still refresh the keywords, matrices and shader
// values but leave the active target alone; the restore after an off-loop render relies on this by
// passing 0.
void SetupCameraRender(Camera& camera, Tintral::ShaderPassContext& context, int flags)
{
    // Every path renders HDR when it can: the forward paths through the image filters' floating-point
    // intermediate texture, the deferred paths through their own targets.
    camera.SetUsingHDR(camera.CalculateUsingHDR());
    // Both keywords are written in either case, because the context outlives this call and a
    // keyword left on by the previous camera would select the wrong shader variants.
    if (camera.GetUsingHDR())
        context.keywords.Enable(Camera::GetHDRKeyword());
    else
        context.keywords.Disable(Camera::GetHDRKeyword());
    if (GetActiveColorSpace() == kLinearColorSpace)
        context.keywords.Disable(Camera::GetGammaColorSpaceKeyword());
    else
        context.keywords.Enable(Camera::GetGammaColorSpaceKeyword());

    // Has to precede ApplyCameraRenderTexture, which reads the camera's current target texture: an
    // intermediate texture put there for the filters is then the one activated.
    SetupImageFilterTarget(camera, flags);
    RenderManager& manager = GetRenderManager();
    manager.SetCurrentViewport(RoundRectToInt(camera.GetCameraRect(false)));
    GfxDevice& device = GetGfxDevice();
    if (flags & kRenderFlagSetTargetAndViewport)
    {
        SelectDisplayForDrawing(camera.GetTargetDisplay());
        int targetHeight = 0;
        const bool backBuffer = ApplyCameraRenderTexture(camera, targetHeight);
        // For a further display the viewport is not set here.
        if (camera.GetTargetDisplay() == 0)
        {
            // The back buffer takes the camera's place within the window, a texture its render
            // rectangle. The flip needs the target's height to measure y from the opposite edge.
            RectInt viewport =
                backBuffer ? RoundRectToInt(camera.GetCameraRect(false)) : RoundRectToInt(camera.GetRenderRectangle());
            FlipViewportRectIfNeeded(device, viewport, targetHeight);
            device.SetViewport(viewport);
        }
    }
    // The matrices go to the device before SetCameraShaderProps, which has the frustum planes
    // recalculated from the device.
    device.SetProjectionMatrix(camera.GetProjectionMatrix());
    device.SetViewMatrix(camera.GetWorldToCameraMatrix());
    SetCameraShaderProps(camera, context);
}

void SelectDisplayForDrawing(uint32_t display)
{
    // With displays 1 and 2 present and only 2 active: display 2 selects itself, display 0 selects
    // the main window because another one is active, and display 1 changes nothing, so drawing
    // stays in the window selected before.
    const RenderManager& manager = GetRenderManager();
    bool otherActive = false;
    for (int i = 1; i < manager.GetDisplayCount() && !otherActive; ++i)
        otherActive = manager.IsDisplayActive(uint32_t(i));
    if (display != 0 ? manager.IsDisplayActive(display) : otherActive)
        GetGfxDevice().SetDisplayTarget(int(display));
}

void SetCameraShaderProps(Camera& camera, Tintral::ShaderPassContext& context)
{
    Tintral::SetupGlobalShaderProperties(-1.0f);
    GfxDevice& device = GetGfxDevice();
    static const BuiltinName kCameraPos("_WorldSpaceCameraPos"), kProjectionParams("_ProjectionParams"),
        kScreenParams("_ScreenParams"), kZBufferParams("_ZBufferParams"), kOrthoParams("kavri_OrthoParams"),
        kWorldToCamera("_WorldToCamera"), kCameraToWorld("_CameraToWorld"), kCameraProjection("kavri_CameraProjection"),
        kCameraInvProjection("kavri_CameraInvProjection");
    const Vector3f position = camera.GetPosition();
    SetBuiltinVector(device, kCameraPos, Vector4f(position.x, position.y, position.z, 0.0f));

    // The view matrix looks down -z; these two look down +z, as the camera's transform does (for
    // an implicit view matrix, its world-to-local matrix without scale).
    Matrix4x4f flipZ, worldToCamera;
    flipZ.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    // Multiplying by flipZ from the left negates the third row: a point 5 units ahead has view z
    // -5 and becomes z 5 here. The inverse below therefore takes (0, 0, 5) to the point 5 units in
    // front of the camera.
    MultiplyMatrices4x4(flipZ, camera.GetWorldToCameraMatrix(), worldToCamera);
    SetBuiltinMatrix(device, kWorldToCamera, worldToCamera);
    Matrix4x4f cameraToWorld;
    Matrix4x4f::Invert_General3D(worldToCamera, cameraToWorld);
    SetBuiltinMatrix(device, kCameraToWorld, cameraToWorld);

    const float n = camera.GetProjectionNear(), f = camera.GetProjectionFar();
    const float inverseFar = f != 0.0f ? 1.0f / f : 1.0f;
    // x tells shaders whether the device flips the projection, so the target has to be active
    // before this is asked.
    SetBuiltinVector(device, kProjectionParams,
                     Vector4f(device.GetInvertProjectionMatrix() ? -1.0f : 1.0f, n, f, inverseFar));
    const Rectf rect = camera.GetCameraRect(true);
    const float w = rect.width, h = rect.height;
    // z and w are one plus the size of a pixel: 1920 by 1080 gives about 1.00052 and 1.00093. An
    // empty rectangle gives 1 rather than a division by zero.
    SetBuiltinVector(device, kScreenParams,
                     Vector4f(w, h, 1.0f + (w != 0.0f ? 1.0f / w : 0.0f), 1.0f + (h != 0.0f ? 1.0f / h : 0.0f)));
    // 1/n is taken as 1 at a near plane of 0 (as 1/f at a far plane of 0).
    const float farOverNear = f * (n != 0.0f ? 1.0f / n : 1.0f);
    // Coefficients that turn a depth d from 0 to 1 back into distance. With near 1 and far 100
    // they are (-99, 100, -0.99, 1): 1 / (z * d + w) gives 1 at d = 0 and 100 at d = 1, and 1 / (x
    // * d + y) gives the same as a fraction of far.
    SetBuiltinVector(
        device, kZBufferParams,
        Vector4f(1.0f - farOverNear, farOverNear, (1.0f - farOverNear) * inverseFar, farOverNear * inverseFar));
    const Matrix4x4f& projection = camera.GetProjectionMatrix();
    // Judged by the matrix's last row, (0, 0, 0, 1) for a parallel projection, so a projection
    // matrix set by hand is classed by what it does. A perspective matrix has a nonzero third
    // entry there.
    const bool orthographic = projection.Get(3, 0) == 0.0f && projection.Get(3, 1) == 0.0f &&
                              projection.Get(3, 2) == 0.0f && projection.Get(3, 3) == 1.0f;
    const float size = camera.GetOrthographicSize();
    SetBuiltinVector(device, kOrthoParams, Vector4f(size * camera.GetAspect(), size, 0.0f, orthographic ? 1.0f : 0.0f));
    SetBuiltinMatrix(device, kCameraProjection, projection);
    Matrix4x4f inverseProjection;
    // A perspective projection is not affine, so it needs the full inverse and not the one used
    // for the camera matrix.
    Matrix4x4f::Invert_Full(projection, inverseProjection);
    SetBuiltinMatrix(device, kCameraInvProjection, inverseProjection);
    RecalculateDeviceFrustumPlanes(device);

    if (context.properties != nullptr)
    {
        static const Tintral::FastPropertyName kReflection("_Reflection");
        Matrix4x4f reflection = worldToCamera;
        // Without its translation the matrix turns directions only. The flip on the right negates
        // the second column, so a direction's world y is reversed before it is rotated into camera
        // space.
        reflection.Get(0, 3) = reflection.Get(1, 3) = reflection.Get(2, 3) = 0.0f;
        Matrix4x4f flipY;
        flipY.SetScale(Vector3f(1, -1, 1));
        Matrix4x4f result;
        MultiplyMatrices4x4(reflection, flipY, result);
        context.properties->SetMatrix(kReflection, result);
    }
}

// Skybox mode clears colour too, as no sky follows here. Colour only reduces 7 to 1, and turns
// depth only (6) into 0, which returns without touching the device.
void ClearCameraNoSkybox(const Camera& camera, bool colourOnly)
{
    const uint32_t mode = camera.GetClearFlags();
    uint32_t clear = mode == Camera::kDepthOnly ? 6u : mode == Camera::kDontClear ? 0u : 7u;
    if (colourOnly)
        clear &= ~6u;
    if (clear == 0)
        return;
    CameraClearRect(GetGfxDevice(), clear, camera.GetRenderRectangle(), ClearColor(camera), ScreenHeight());
}

uint32_t CameraClearBits(const Camera& camera)
{
    switch (camera.GetClearFlags())
    {
        // The sky covers the colour: only devices that ask for it clear the colour under it.
        case Camera::kSkybox:
            // Skybox mode without a material clears like a solid colour, since nothing would cover
            // the old image.
            return camera.GetSkyboxMaterial() != nullptr && !GetGraphicsCaps().needsColorClearUnderSkybox ? 6u : 7u;
        case Camera::kSolidColor: return 7;
        case Camera::kDepthOnly: return 6;
        default: return 0;
    }
}

void ClearCamera(Camera& camera)
{
    // In the mode that clears nothing the device call is skipped; the sky call below checks the
    // mode for itself.
    if (const uint32_t clear = CameraClearBits(camera))
        CameraClearRect(GetGfxDevice(), clear, camera.GetRenderRectangle(), ClearColor(camera), ScreenHeight());
    RenderCameraSkybox(camera);
}

void RenderCameraSkybox(Camera& camera)
{
    if (camera.GetClearFlags() != Camera::kSkybox)
        return;
    Kavri::Material* material = camera.GetSkyboxMaterial();
    if (material == nullptr)
        return;
    // Both events lie behind the mode and material checks, so they come as a pair around a real
    // sky draw or not at all.
    InvokeCameraEvent(camera, kCameraEventBeforeSkybox);
    DrawSkybox(material, camera);
    InvokeCameraEvent(camera, kCameraEventAfterSkybox);
}
