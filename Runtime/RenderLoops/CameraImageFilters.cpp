/*
 * Decides where a camera draws when it has image filters, and runs those filters. Either the
 * camera renders into the filters' intermediate texture, or it draws to the screen and the image
 * is copied back from there before filtering. SetupImageFilterTarget makes that choice before
 * drawing, and RenderImageFilters repeats the same test when a chain runs, so both must use the
 * same conditions. The scripting layer adds and removes filters through two hooks installed here.
 */
#include "Runtime/RenderLoops/CameraImageFilters.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/Camera/CameraUtil.h"
#include "Runtime/Rendering/Settings/QualitySettings.h"
#include "Runtime/RenderLoops/CameraCommandBuffers.h"
#include "Runtime/RenderLoops/ImageFilters.h"
#include "Runtime/RenderLoops/RenderLoop.h"
#include "Runtime/Textures/RenderTexture.h"

void AddImageFilter(Camera& camera, const ImageFilter& filter)
{
    GetCameraRenderLoop(camera).GetImageFilters().AddImageFilter(filter);
}

void RemoveImageFilter(Camera& camera, const ImageFilter& filter)
{
    GetCameraRenderLoop(camera).GetImageFilters().RemoveImageFilter(filter);
}

bool CalculateNeedsToRenderIntoRT(const Camera& camera)
{
    const int path = camera.CalculateRenderingPath();
    // Tested before multisampling, so these two paths get the texture even where the test below
    // would refuse it.
    if (path == 2 || path == 3)
        return true;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const QualitySettings* quality = GetQualitySettingsPtr();
    const int antiAliasing = quality != nullptr ? quality->GetCurrent().antiAliasing : 0;
    // With 4 samples on a device that cannot resolve by itself, the answer is no even when
    // after-opaque filters exist; GetUsesScreenForCompositing has the same test and then chooses
    // the screen.
    if (caps.hasMultiSample && antiAliasing > 1 && !caps.hasMultiSampleAutoResolve)
        return false;
    // A camera without a render loop has no filters, so null means no.
    const RenderLoop* loop = camera.GetRenderLoopPtr();
    return loop != nullptr && loop->m_ImageFilters.HasAfterOpaqueFilters();
}

int CalculateAntiAliasingForRT(const Camera& camera)
{
    const RenderTexture* target = camera.GetTargetTexture();
    const int path = camera.CalculateRenderingPath();
    // The intermediate texture takes over the sample count of the target it stands in for. Without
    // a target, without multisampling or on paths 2 and 3 it has one sample.
    if (target != nullptr && GetGraphicsCaps().hasMultiSample && path != 2 && path != 3)
        return target->GetAntiAliasing();
    return 1;
}

bool GetUsesScreenForCompositing(const Camera& camera, bool forceIntoRT)
{
    // Surfaces a script picked are composited in their own texture.
    if (forceIntoRT || camera.HasOffscreenTarget() || !IsGfxDevice())
        return false;
    const RenderSurfaceHandle color = GetGfxDevice().GetBackBufferColorSurface();
    // Reading back is possible only while the colour surface really is the back buffer.
    if (!color.IsValid() || !color.object->backBuffer)
        return false;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const QualitySettings* quality = GetQualitySettingsPtr();
    const int antiAliasing = quality != nullptr ? quality->GetCurrent().antiAliasing : 0;
    if (antiAliasing > 1 && caps.hasMultiSample && !caps.hasMultiSampleAutoResolve)
        return true;
    // A skybox or solid colour clear covers the old image, so nothing on the screen needs keeping.
    // The other clear modes draw over what is there, which a separate texture would not contain.
    const uint32_t clear = camera.GetClearFlags();
    return clear != Camera::kSkybox && clear != Camera::kSolidColor;
}

void SetupImageFilterTarget(Camera& camera, int flags)
{
    const bool needsRT = CalculateNeedsToRenderIntoRT(camera);
    ImageFilters& filters = GetCameraRenderLoop(camera).GetImageFilters();
    // The textures must be prepared before the choice below asks the filters for one.
    if (flags & kRenderFlagPrepareImageFilters)
        filters.Prepare(needsRT, camera.GetUsingHDR(), CalculateAntiAliasingForRT(camera));
    // Reset first, so that the check at the end can tell whether a filter texture was picked.
    camera.SetCurrentTargetTexture(nullptr);
    if (!GetUsesScreenForCompositing(camera, needsRT))
    {
        if (flags & kRenderFlagTargetAfterOpaqueTexture)
            camera.SetCurrentTargetTexture(filters.GetLastTarget());
        else
        {
            // This may be null, in which case the camera falls through to its own target below.
            RenderTexture* main = filters.GetMainTexture();
            camera.SetCurrentTargetTexture(main);
            RenderTexture* target = camera.GetTargetTexture();
            const uint32_t clear = camera.GetClearFlags();
            // The target's contents start the intermediate texture once, when the render begins:
            // a set-up in the middle of the render (after a pass that drew elsewhere) comes back
            // to a texture the camera has drawn into.
            const bool renderStarts = (flags & kRenderFlagPrepareImageFilters) != 0 || !camera.IsCurrentlyRendering();
            if (renderStarts && main != nullptr && target != nullptr &&
                (clear == Camera::kDepthOnly || clear == Camera::kDontClear))
                Blit(target, main);
        }
    }
    // Reached with null when compositing on the screen or when the filters gave no texture. The
    // camera then draws straight to its own target, if it has one.
    if (camera.GetCurrentTargetTexture() == nullptr)
        camera.SetCurrentTargetTexture(camera.GetTargetTexture());
}

namespace
{
void AddScriptImageFilter(Kavri::Component& camera, Object* component, ImageFilterCallback* callback,
                          bool transformsToLDR, bool afterOpaque)
{
    // The hook receives any component; one that is not a camera is ignored.
    if (Camera* asCamera = dynamic_cast<Camera*>(&camera))
    {
        ImageFilter filter;
        filter.component = component;
        filter.callback = callback;
        filter.transformsToLDR = transformsToLDR;
        filter.afterOpaque = afterOpaque;
        AddImageFilter(*asCamera, filter);
    }
}

void RemoveScriptImageFilter(Kavri::Component& camera, Object* component, ImageFilterCallback* callback)
{
    if (Camera* asCamera = dynamic_cast<Camera*>(&camera))
    {
        // Only the component and callback are filled in; the two flags keep their defaults,
        // whatever they were when the filter was added.
        ImageFilter filter;
        filter.component = component;
        filter.callback = callback;
        RemoveImageFilter(*asCamera, filter);
    }
}
} // namespace

void InstallImageFilterHooks()
{
    ImageFilterHooks& hooks = GetImageFilterHooks();
    hooks.addImageFilter = &AddScriptImageFilter;
    hooks.removeImageFilter = &RemoveScriptImageFilter;
}

// --- The render loop's part ---

RenderTexture* RenderLoop::GrabScreenForImageFilters(bool needsRT, bool afterOpaque)
{
    // Null means that nothing was copied: no filters, no compositing on the screen, or no texture
    // to copy into.
    ImageFilters& filters = GetImageFilters();
    if (filters.IsEmpty() || !GetUsesScreenForCompositing(m_Camera, needsRT))
        return nullptr;
    // After the opaque objects the copy goes to the main texture; at the end of the render it goes
    // to the texture the final chain reads.
    RenderTexture* texture = afterOpaque ? filters.GetMainTexture() : filters.GetTargetTexture(needsRT, false);
    if (texture == nullptr)
        return nullptr;
    const RectInt rect = RoundRectToInt(m_Camera.GetCameraRect(false));
    // The copied area is held to the texture's size: a 1920 wide camera with a 1024 wide texture
    // copies 1024 columns.
    texture->GrabPixels(rect.x, rect.y, std::min(rect.width, texture->GetWidth()),
                        std::min(rect.height, texture->GetHeight()));
    texture->CorrectVerticalTexelSize(true);
    return texture;
}

void RenderLoop::RenderImageFilters(RenderTexture* target, bool afterOpaque)
{
    // Invoked before the screen is copied, so what command buffers draw on it at this event is
    // filtered too. The decisions below come afterwards because callbacks may add or remove
    // filters.
    InvokeCameraEvent(m_Camera, afterOpaque ? kCameraEventBeforeImageEffectsOpaque : kCameraEventBeforeImageEffects);
    const bool needsRT = CalculateNeedsToRenderIntoRT(m_Camera);
    GrabScreenForImageFilters(needsRT, afterOpaque);
    ImageFilters& filters = GetImageFilters();
    const bool usesScreen = !filters.IsEmpty() && GetUsesScreenForCompositing(m_Camera, needsRT);
    filters.DoRender(target, needsRT, afterOpaque, usesScreen, m_Camera.GetUsingHDR());
    // The camera goes on drawing after the opaque chain, so it must be pointed at the texture that
    // now carries the image. When compositing on the screen its target stays as it was.
    if (afterOpaque && !usesScreen)
        m_Camera.SetCurrentTargetTexture(filters.GetTargetTexture(needsRT, false));
    InvokeCameraEvent(m_Camera, afterOpaque ? kCameraEventAfterImageEffectsOpaque : kCameraEventAfterImageEffects);
}
