/*
 * Runs the canvas passes of a frame over snapshots of the manager's list. Placement and the
 * managed call come before queueing, because queueing rebuilds batches and reads the transforms
 * they may have changed. The camera passes and the overlay pass each set the shared z-test value
 * before their canvases are handled, so neither relies on what the other left.
 */
#include "Runtime/UI/CanvasFrameHooks.h"
#include <vector>
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/ObjectModel/Scripting/ScriptingHost.h"
#include "Runtime/Rendering/Camera/RenderManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"

namespace
{
void SetGUIZTestMode(float mode)
{
    static const Tintral::FastPropertyName name("kavri_GUIZTestMode");
    // Without a property sheet in the default pass context the mode is not stored.
    if (Tintral::PropertySheet* sheet = GetDefaultPassContext().properties)
        sheet->SetFloat(name, mode);
}

// A copy of the manager's list: what a pass calls may enable or disable canvases.
std::vector<Canvas*> Canvases()
{
    CanvasManager* manager = GetCanvasManager();
    return manager != nullptr ? manager->GetCanvases() : std::vector<Canvas*>();
}

// Completes the snapshot from Canvases: a canvas taken off the list during a pass is still in the
// copy, and this lookup in the current list leaves it out. An index at or past the list's size
// means not listed.
bool StillListed(Canvas* canvas)
{
    CanvasManager* manager = GetCanvasManager();
    return manager != nullptr && manager->GetCanvasIndex(*canvas) < int(manager->GetCanvases().size());
}

// Queues every listed canvas that `wanted` picks, for the camera `cameraOf` gives it (null: every
// camera), the counter running on across the pass.
template<class Wanted, class CameraOf> void QueuePass(Wanted wanted, CameraOf cameraOf)
{
    if (GetCanvasManager() == nullptr)
        return;
    SetGUIZTestMode(kGUIZTestLessEqual);
    // Starts at 0 for each pass and is shared by its canvases, so a later canvas gets higher
    // numbers than an earlier one.
    uint16_t counter = 0;
    for (Canvas* canvas : Canvases())
        if (StillListed(canvas) && wanted(*canvas))
            canvas->QueueIntermediateRenderers(cameraOf(*canvas), counter);
}
} // namespace

void UpdateAllCanvasRectTransforms()
{
    // Passing false leaves camera canvases where they are; only size and scale are fitted here,
    // and PlaceScreenSpaceCameraCanvases moves them.
    for (Canvas* canvas : Canvases())
        if (StillListed(canvas))
            canvas->UpdateCanvasRectTransform(false);
}

void PlaceScreenSpaceCameraCanvases()
{
    for (Canvas* canvas : Canvases())
        if (StillListed(canvas) && canvas->GetRenderMode() == Canvas::kScreenSpaceCamera)
            canvas->PlaceInFrontOfCamera();
}

void InvokeSendWillRenderCanvases()
{
    if (GetCanvasManager() != nullptr)
        GetScriptingHost().SendWillRenderCanvases();
}

void QueueWorldSpaceCanvases()
{
    QueuePass([](const Canvas& canvas) { return canvas.GetRenderMode() == Canvas::kWorldSpace; },
              [](const Canvas&) -> Camera* { return nullptr; });
}

void QueueScreenSpaceCameraCanvases()
{
    QueuePass([](const Canvas& canvas) { return canvas.GetRenderMode() == Canvas::kScreenSpaceCamera; },
              [](const Canvas& canvas) { return canvas.GetWorldCamera(); });
}

void QueueCanvasesForCamera(Camera* camera)
{
    if (camera == nullptr)
        return;
    PlaceScreenSpaceCameraCanvases();
    InvokeSendWillRenderCanvases();
    // World canvases are tied to the given camera here, whereas QueueWorldSpaceCanvases passes
    // null.
    QueuePass(
        [camera](const Canvas& canvas) {
            const int mode = canvas.GetRenderMode();
            return mode == Canvas::kWorldSpace ||
                   (mode == Canvas::kScreenSpaceCamera && canvas.GetWorldCamera() == camera);
        },
        [camera](const Canvas&) { return camera; });
}

void RenderOverlayCanvases()
{
    std::vector<Canvas*> overlays;
    for (Canvas* canvas : Canvases())
        if (canvas->GetRenderMode() == Canvas::kScreenSpaceOverlay)
            overlays.push_back(canvas);
    // Without overlay canvases the frame's device state stays as the cameras left it.
    if (overlays.empty())
        return;
    SetGUIZTestMode(kGUIZTestAlways);
    const Rectf& window = GetRenderManager().GetWindowRect();
    GetGfxDevice().SetViewport(RectInt(int(window.x), int(window.y), int(window.width), int(window.height)));
    // Checked again right before drawing, since drawing an earlier overlay may have changed the
    // list.
    for (Canvas* canvas : overlays)
        if (StillListed(canvas))
            canvas->DrawOverlay();
}
