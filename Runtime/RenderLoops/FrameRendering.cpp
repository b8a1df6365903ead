#include "Runtime/RenderLoops/FrameRendering.h"
#include "Runtime/Foundation/Logging/LogAssert.h"

#include <cstdint>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/RenderLoops/CameraRender.h"
#include "Runtime/RenderLoops/CameraRenderSetup.h"
#include "Runtime/RenderLoops/CameraStereo.h"
#include "Runtime/RenderLoops/RealtimeReflectionProbes.h"
#include "Runtime/RenderLoops/SkyEnvironment.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/Camera/RenderManager.h"
#include "Runtime/Rendering/Culling/RendererScene.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
void RenderCameraList(const RenderManager::CameraContainer& cameras, bool onscreen)
{
    RenderManager& manager = GetRenderManager();
    // A copy: the lists change only after the operation, but a camera removed (or destroyed) by
    // an earlier camera's scripts must not render.
    const RenderManager::CameraContainer list = cameras;
    for (Camera* camera : list)
    {
        if (manager.IsPendingRemoval(camera))
            continue;
        // A camera for another display renders only while that display is active.
        if (onscreen && !manager.IsDisplayActive(camera->GetTargetDisplay()))
            continue;
        manager.SetCurrentCamera(camera);
        CullResults results;
        if (onscreen && camera->GetEnabled() && camera->GetStereoEnabled())
            RenderCameraStereo(*camera, kRenderFlagSetTargetAndViewport);
        else if (camera->GetEnabled())
        {
            camera->Cull(results);
            if (camera->GetEnabled() && !manager.IsPendingRemoval(camera))
                RenderCamera(*camera, results, GetDefaultPassContext(), kRenderFlagSetTargetAndViewport);
        }
        if (onscreen)
            if (RendererScene* scene = GetRendererScenePtr())
                scene->ProcessPendingRemovals();
    }
}
} // namespace

void RenderOffscreenCameras()
{
    // A sky changed since the last frame lights this frame's cameras already.
    UpdateSkyEnvironment();
    RenderManager& manager = GetRenderManager();
    manager.BeginRenderingCameras();
    const RectInt viewport = manager.GetCurrentViewport();
    RenderCameraList(manager.GetOffscreenCameras(), false);
    // The realtime probes render within the pass: cameras added or removed meanwhile wait for
    // its end, and the viewport saved before it comes back after them.
    UpdateReflectionProbes();
    manager.SetCurrentViewport(viewport);
    manager.EndRenderingCameras();
}

void RenderOnscreenCameras()
{
    RenderManager& manager = GetRenderManager();
    // Said once per scene (level loads clear the printed-once set): a frame of nothing but the
    // last image is otherwise a puzzle.
    if (manager.GetOnscreenCameras().empty())
        DebugStringToFileOnce("No cameras rendering: the scene has no enabled camera that draws to the screen",
                              kScriptingWarning, 0);
    manager.BeginRenderingCameras();
    RenderCameraList(manager.GetOnscreenCameras(), true);
    // What draws after the cameras (the GUI, the cursor) draws into the main window.
    SelectDisplayForDrawing(0);
    manager.EndRenderingCameras();
}
