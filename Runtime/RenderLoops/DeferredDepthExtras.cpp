/*
 * Draws the objects a deferred path left over and merges them into the depth textures it handed
 * back in DeferredLoopResult. The two entry points share the device's active target: the
 * colour-only passes borrow whatever depth surface is bound, so the camera's target must be active
 * on entry. Each pass that binds another texture ends with SetupCameraRender, which gives the next
 * pass that depth again.
 */
#include "Runtime/RenderLoops/DeferredDepthExtras.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/RenderLoops/CameraRender.h"
#include "Runtime/RenderLoops/CameraRenderSetup.h"
#include "Runtime/RenderLoops/DeferredRenderLoops.h"
#include "Runtime/RenderLoops/ObjectPasses.h"
#include "Runtime/RenderLoops/RenderLoop.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
// Makes the texture's colour surface the target, over the depth of what is active now (the
// camera's target).
void ActivateColorOverCurrentDepth(RenderTexture& texture)
{
    const RenderSurfaceHandle color = texture.GetColorSurfaceHandle();
    // Read before SetActive below, which replaces the active surfaces; afterwards the camera
    // target's depth could no longer be fetched this way.
    const RenderSurfaceHandle depth = GetGfxDevice().GetActiveRenderDepthSurface();
    RenderTexture::SetActive(1, &color, depth, &texture);
}

// The objects' "RenderType" replacement into the depth-normals texture, then the camera set up
// again with the flags.
void AddToDepthNormals(RenderLoop& loop, RenderTexture& depthNormals, Shader& shader,
                       const std::vector<RenderObjectData>& objects, int setupFlags)
{
    Tintral::ShaderPassContext& context = GetDefaultPassContext();
    ActivateColorOverCurrentDepth(depthNormals);
    RenderObjectsWithReplacement(objects, loop.m_WorldToCamera, shader, "RenderType", context);
    SetupCameraRender(loop.m_Camera, context, setupFlags);
}

// True when the camera's mode shares at least one bit with the mask, so a camera asking for both
// textures passes either test.
bool CameraWants(const RenderLoop& loop, uint32_t mode) { return (loop.m_Camera.GetDepthTextureMode() & mode) != 0; }
} // namespace

void RenderForwardObjectsAfterDeferred(RenderLoop& loop, DeferredLoopResult& deferred, bool linearColorSpace)
{
    std::vector<RenderObjectData>& forward = deferred.forwardObjects;
    if (forward.empty())
        return;
    DoForwardShaderRenderLoop(loop, forward, true, true, linearColorSpace, false);
    // Tested only after the forward draw, which needs neither texture: the objects still reach the
    // camera when there is nothing to add them to.
    if (deferred.depthSource == nullptr || deferred.depthNormals == nullptr ||
        !CameraWants(loop, kDepthTextureModeDepthNormals))
        return;
    // Without the shader the target has not been touched yet, so no camera setup is needed.
    if (Shader* shader = FindDepthNormalsShader())
        AddToDepthNormals(loop, *deferred.depthNormals, *shader, forward, kRenderFlagSetTargetAndViewport);
}

void RenderTransparentDepthExtras(RenderLoop& loop, const DeferredLoopResult& deferred,
                                  const std::vector<RenderObjectData>& transparent,
                                  const ReplacementShader& replacement)
{
    if (deferred.depthSource == nullptr || transparent.empty() || !IsGfxDevice())
        return;
    const int setupFlags = kRenderFlagSetTargetAndViewport | kRenderFlagTargetAfterOpaqueTexture;
    Tintral::ShaderPassContext& context = GetDefaultPassContext();
    if (GetGraphicsCaps().hasNativeDepthTexture && CameraWants(loop, kDepthTextureModeDepth))
    {
        if (deferred.depthTextureProduced)
            RenderTexture::SetActive(deferred.depthSource);
        else
            ActivateColorOverCurrentDepth(*deferred.depthSource);
        RenderObjectsDepth(transparent, loop.m_WorldToCamera, replacement, false, context);
        // Needed before the depth-normals step: when both textures are wanted, that step would
        // otherwise borrow the depth bound for the depth source.
        SetupCameraRender(loop.m_Camera, context, setupFlags);
    }
    // Independent of native depth texture support: a device without it skips the block above and
    // can still draw here.
    if (deferred.depthNormals == nullptr || !CameraWants(loop, kDepthTextureModeDepthNormals))
        return;
    if (Shader* shader = FindDepthNormalsShader())
        AddToDepthNormals(loop, *deferred.depthNormals, *shader, transparent, setupFlags);
}
