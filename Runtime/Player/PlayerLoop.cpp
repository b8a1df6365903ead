#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerGUI.h"

#include <chrono>
#include <thread>
#include "Runtime/AssetBundles/WebStream.h"
#include "Runtime/Audio/IAudio.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Platform/PlatformServices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/ObjectModel/Behaviour/BehaviourManager.h"
#include "Runtime/DelayedCalls/DelayedCallManager.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Managers/GameManager.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/PlayerManagers/BuildSettings.h"
#include "Runtime/Player/PlayerLoopCallbacks.h"
#include "Runtime/ProceduralMaterials/ProceduralMaterialsClasses.h"
#include "Runtime/Player/SoftwareCursor.h"
#include "Runtime/PlayerManagers/TimeManager.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Serialization/Preload/PreloadManager.h"
#include "Runtime/RenderLoops/FrameRendering.h"
#include "Runtime/RenderLoops/RendererUpdate.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Shaders/GrabPassTextures.h"
#include "Runtime/Textures/TempRenderTexturePool.h"

namespace
{
bool s_InsideFrame = false;
bool s_FramePendingPresent = false;
bool s_PresentNextFrameNow = true;
int s_TargetFrameRate = -1;

// How many times an invalid device's handling is retried before the frame gives up rendering.
const int kMaxInvalidStateAttempts = 8;

inline void Call(PlayerLoopCallback callback)
{
    if (callback != nullptr)
        callback();
}

GfxDevice* CurrentDevice() { return IsGfxDevice() ? &GetGfxDevice() : nullptr; }

bool IsDeviceValid()
{
    GfxDevice* device = CurrentDevice();
    return device == nullptr || device->IsValidState();
}

void RunDelayedCalls(int mode)
{
    if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
        delayed->Update(mode);
}

void UpdateBehaviours(BaseBehaviourManager& (*manager)())
{
    if (AreBehaviourManagersCreated())
        manager().Update();
}

// What the frame draws over the cameras, once per eye: the GUI's repaint, then the software cursor.
void DrawFrameOverlays()
{
    PlayerRepaintGUI();
    DrawSoftwareCursor();
}

// A device that presents through a blit draws the frame into the window with the screen's copy
// pass; the others present their back buffer as it is.
void PresentDevice(GfxDevice& device)
{
    device.PresentFrame(GetGraphicsCaps().usesBlitToPresent ? GetScreenManager().SetupBlitCopyPass() : nullptr);
    s_FramePendingPresent = false;
}

// Steps 1 to 5 of the frame's preparation, after the device test.
void PrepareFrame(bool batchMode, bool threaded, bool playing)
{
    // Procedural materials: inputs edited, animation, and the uploads of finished generations.
    UpdateProceduralMaterials();
    Call(gPlayerLoopCallbacks.nscreenUpdate);
    // The cursor test against the screen manager's window.
    if (!batchMode)
        GetScreenManager().UpdateCursorInsideWindow();

    GfxDevice* device = CurrentDevice();
    if (device != nullptr && !threaded)
    {
        // The previous frame is presented now, after the frame-rate wait.
        if (!batchMode && s_FramePendingPresent)
            PlayerPresentFrame();
        device->ResetFrameStats();
    }

    UpdateAllWebStreams();
    if (PreloadManager* preload = GetPreloadManagerPtr())
        preload->UpdatePreloading();
    // Rendering: the renderer scene's frame start.
    // Temporary render textures free for more than 15 frames are destroyed.
    if (TempRenderTexturePool* pool = GetTempRenderTexturePool())
        pool->GarbageCollect(15);
    Call(gPlayerLoopCallbacks.textRenderingFrameStart);
    Call(gPlayerLoopCallbacks.canvasFrameStart);
    InputManager* input = GetInputManagerPtr();
    TimeManager* time = GetTimeManagerPtr();
    if (playing && input != nullptr)
        input->ProcessInput(time != nullptr ? time->GetDeltaTime() : 0.0f);
}

void RunFixedSteps(bool playing)
{
    TimeManager* time = GetTimeManagerPtr();
    if (time == nullptr)
        return;
    bool firstStep = true;
    while (time->StepFixedTime())
    {
        // When the world is not playing the due steps are consumed without running them.
        if (!playing)
            continue;
        if (firstStep && gPlayerLoopCallbacks.physicsFirstFixedStep != nullptr)
            gPlayerLoopCallbacks.physicsFirstFixedStep(*time);
        firstStep = false;
        if (IAudio* audio = GetIAudio())
            audio->FixedUpdate();
        UpdateBehaviours(&GetFixedBehaviourManager);
        Call(gPlayerLoopCallbacks.animatorFixedUpdate);
        Call(gPlayerLoopCallbacks.legacyAnimationUpdate);
        Call(gPlayerLoopCallbacks.physicsFixedUpdate);
        Call(gPlayerLoopCallbacks.physics2DFixedUpdate);
        Call(gPlayerLoopCallbacks.animatorFixedUpdateLate);
        RunDelayedCalls(kDelayedCallFixedStep);
    }
}

// Steps 10 to 21: events, "Update", "LateUpdate", audio, renderers and the canvas.
void UpdateScene(bool playing)
{
    // The GUI's events first; scripts' mouse messages then learn whether the GUI used the mouse.
    PlayerSendGUIEvents(playing);

    Call(gPlayerLoopCallbacks.navMeshUpdate);
    Call(gPlayerLoopCallbacks.windUpdate);
    UpdateBehaviours(&GetBehaviourManager);
    RunDelayedCalls(kDelayedCallAfterUpdate);
    Call(gPlayerLoopCallbacks.navMeshLateUpdate);

    if (playing)
    {
        Call(gPlayerLoopCallbacks.animatorUpdate);
        Call(gPlayerLoopCallbacks.legacyAnimationUpdate);
        Call(gPlayerLoopCallbacks.animatorUpdateLate);
        // Networking: the network manager's update, then the master-server interface's.
        for (int slot : {ManagerContext::kNetworkManager, ManagerContext::kMasterServerInterface})
            if (Object* manager = GetManagerPtrFromContext(slot))
                static_cast<GameManager*>(manager)->NetworkUpdate();
    }

    Call(gPlayerLoopCallbacks.particleSystemUpdate);
    UpdateBehaviours(&GetLateBehaviourManager);
    RunDelayedCalls(kDelayedCallAfterUpdate);

    if (IAudio* audio = GetIAudio())
        audio->Update();
    Call(gPlayerLoopCallbacks.legacyParticlesUpdate);
    const bool deviceValid = IsDeviceValid();
    if (deviceValid)
        Call(gPlayerLoopCallbacks.physicsPreRender);
    Call(gPlayerLoopCallbacks.particleSystemEndUpdate);
    UpdateAllRenderers();
    Call(gPlayerLoopCallbacks.giUpdate);

    // Every skinned mesh renderer that a camera saw is skinned once, before the cameras draw it.
    if (deviceValid)
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNonCloth);
    UpdateBehaviours(&GetUpdateManager);
    // Audio: when the device is valid, IAudio::PreRender.
    // Movie and web camera textures take their next picture before the cameras draw them.
    if (deviceValid)
        if (IAudio* audio = GetIAudio())
            audio->UpdateVideoTextures();

    Call(gPlayerLoopCallbacks.canvasUpdate);
    Call(gPlayerLoopCallbacks.canvasLateUpdate);
    Call(gPlayerLoopCallbacks.canvasPrepareRender);
    Call(gPlayerLoopCallbacks.canvasSendWillRender);
}

// The input frame ends after rendering: the frame's key transitions, movement and text, and the
// queued events. A text field that took keyboard input during the frame also resets the keys
// and axes, so the keys typed into it do not move the game.
void EndInputFrame(bool textFieldInputBefore)
{
    if (InputManager* input = GetInputManagerPtr())
    {
        input->InputEndFrame();
        if (InputEventQueue* queue = GetInputEventQueue())
            queue->Clear();
        if (!textFieldInputBefore && input->GetTextFieldInput())
            input->ResetInput();
    }
    else if (InputEventQueue* queue = GetInputEventQueue())
        queue->Clear();
}

void EndFrame(bool threaded, bool textFieldInputBefore)
{
    // Rendering: the renderer scene's frame end.
    if (GetScreenManager().ApplyRequestedResolution())
    {
        // The old back buffer is gone: the next frame is presented as soon as it is rendered.
        s_FramePendingPresent = false;
        s_PresentNextFrameNow = true;
    }
    EndInputFrame(textFieldInputBefore);
    // Shaders: the pending shader updates are processed.
    GetMemoryManager().FrameMaintenance(false);
    if (threaded)
        GetGfxDevice().ResetFrameStats();
}
} // namespace

FrameRateLimit ComputeFrameRateLimit(int targetFrameRate, int vSyncCount, int refreshRate, int deviceVSyncLimit,
                                     bool windowedD3D9)
{
    if (windowedD3D9 && deviceVSyncLimit > 1)
        deviceVSyncLimit = 1;
    float rate = static_cast<float>(targetFrameRate);
    if (vSyncCount > 0)
        rate = static_cast<float>(refreshRate > 0 ? refreshRate : 60) / static_cast<float>(vSyncCount);
    if (rate <= 0.0f || rate > 1000.0f)
        rate = 1000.0f;
    FrameRateLimit limit;
    limit.rate = rate;
    limit.waitForRate = vSyncCount == 0 || vSyncCount > deviceVSyncLimit;
    return limit;
}

FrameRateLimit CurrentFrameRateLimit()
{
    ScreenManager& screen = GetScreenManager();
    // The quality level's vertical-sync count (none while nothing is presented: the null device),
    // and the most intervals the device waits for itself.
    const bool presents = IsGfxDevice() && GetGfxDevice().GetRenderer() != kGfxRendererNull;
    const int vSync = presents ? GetPresentVSyncCount() : 0;
    const int deviceLimit = GetGraphicsCaps().maxVSyncInterval;
    const bool windowed = !screen.IsFullscreen();
    const bool d3d9 = IsGfxDevice() && GetGfxDevice().GetRenderer() == kGfxRendererD3D9;
    const int refreshRate = screen.GetCurrentResolution().refreshRate;
    return ComputeFrameRateLimit(s_TargetFrameRate, vSync, refreshRate, deviceLimit, windowed && d3d9);
}

void ApplyTargetFrameRate()
{
    TimeManager* time = GetTimeManagerPtr();
    if (time == nullptr)
        return;
    const FrameRateLimit limit = CurrentFrameRateLimit();
    if (limit.waitForRate)
        time->WaitForTargetFrameRate(limit.rate);
    time->Update();
}

void PlayerLoop(bool batchMode)
{
    ApplyTargetFrameRate();
    Call(gPlayerLoopCallbacks.frameStartFirst);
    Call(gPlayerLoopCallbacks.frameStartEarly);
    if (s_InsideFrame)
    {
        ErrorString("PlayerLoop called recursively!");
        return;
    }
    s_InsideFrame = true;

    GfxDevice* device = CurrentDevice();
    if (device != nullptr && !device->IsValidState() && !device->HandleInvalidState())
    {
        WarningString("Skipped frame because GfxDevice is in invalid state (device lost)");
        s_InsideFrame = false;
        return;
    }

    const bool threaded = device != nullptr && device->IsThreaded();
    const bool playing = Kavri::IsWorldPlaying;
    PrepareFrame(batchMode, threaded, playing);

    RunDelayedCalls(kDelayedCallFrameStart);
    TimeManager* time = GetTimeManagerPtr();
    if (time != nullptr && time->GetTimeScale() < 1e-6f)
        Call(gPlayerLoopCallbacks.physicsUpdateWhenTimeStopped);
    RunFixedSteps(playing);
    if (playing)
    {
        if (time != nullptr && gPlayerLoopCallbacks.physicsInterpolate != nullptr)
            gPlayerLoopCallbacks.physicsInterpolate(*time);
        Call(gPlayerLoopCallbacks.physics2DInterpolate);
    }

    // Taken before the GUI's events (which may move the keyboard focus away from a text field).
    const InputManager* input = GetInputManagerPtr();
    const bool textFieldInputBefore = input != nullptr && input->GetTextFieldInput();
    UpdateScene(playing);

    if (!batchMode)
        PlayerRenderFrame(false);
    RunDelayedCalls(kDelayedCallEndOfFrame);
    GetPlatformServices().CaptureScreenshotIfRequested();
    // Grabs made outside a camera's render (a script's pass at the frame's end) go back to the pool.
    ReleaseGrabPassTextures();
    if (!batchMode && device != nullptr)
    {
        device->EndFrame();
        PresentIfDue(threaded);
    }

    EndFrame(threaded, textFieldInputBefore);
    s_InsideFrame = false;
}

bool EnsureDeviceValidForRendering()
{
    GfxDevice* device = CurrentDevice();
    if (device == nullptr)
        return false;
    for (int attempt = 0; !device->IsValidState(); ++attempt)
    {
        if (attempt == kMaxInvalidStateAttempts || !device->HandleInvalidState())
        {
            WarningString("Skipped rendering frame because GfxDevice is in invalid state (device lost)");
            return false;
        }
    }
    return true;
}

void PlayerRenderFrame(bool present)
{
    if (!EnsureDeviceValidForRendering())
        return;
    GfxDevice& device = GetGfxDevice();
    if (!device.IsInsideFrame())
        device.BeginFrame();
    RenderOffscreenCameras();
    RenderOnscreenCameras();
    Call(gPlayerLoopCallbacks.canvasBeforeRender);
    if (GetScreenManager().IsStereoscopic3D())
        RenderStereoEyes();
    else
        DrawFrameOverlays();
    PlayerEndRendering(present);
}

void RenderStereoEyes()
{
    GfxDevice& device = GetGfxDevice();
    DrawFrameOverlays();
    device.SetStereoTarget(1);
    DrawFrameOverlays();
    device.SetStereoTarget(0);
}

void PlayerEndRendering(bool present)
{
    GfxDevice& device = GetGfxDevice();
    s_FramePendingPresent = true;
    if (present)
    {
        device.EndFrame();
        PresentDevice(device);
    }
}

bool PlayerPresentFrame()
{
    if (!IsGfxDevice() || !GetScreenManager().IsWindowVisible())
        return false;
    PresentDevice(GetGfxDevice());
    return true;
}

void PresentIfDue(bool threaded)
{
    if (threaded || s_PresentNextFrameNow)
        PlayerPresentFrame();
    s_PresentNextFrameNow = false;
}

int GetTargetFrameRate() { return s_TargetFrameRate; }

void SetTargetFrameRate(int rate) { s_TargetFrameRate = rate; }

bool IsInsidePlayerLoop() { return s_InsideFrame; }

bool IsFramePendingPresent() { return s_FramePendingPresent; }

void ResetPlayerLoopState()
{
    s_FramePendingPresent = false;
    s_PresentNextFrameNow = true;
    s_TargetFrameRate = -1;
}
