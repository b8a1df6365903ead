/*
 * Moves the player options between data and memory, brings them into range and publishes them
 * through manager-context slot 0. On loading, Transfer reads the fields and converts a few old
 * values, then AwakeFromLoad clamps what would be out of range. The constructor's defaults make a
 * record usable without any data. The log choice is also pushed to the console writer, either when
 * the settings are put into the slot or by a separate call once the slot is filled.
 */
#include "Runtime/PlayerManagers/PlayerSettings.h"
#include <algorithm>
#include "Runtime/Foundation/Logging/ConsoleWriter.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"

namespace
{
// Keeps three cases apart: no settings at all is reported as its own option, not as a disabled
// log. A caller may therefore pass null.
PlayerLogOption LogOptionOf(const PlayerSettings* settings)
{
    if (settings == nullptr)
        return kPlayerSettingsAbsent;
    return settings->usePlayerLog ? kPlayerLogToFile : kPlayerLogDisabled;
}
} // namespace

// The text keys are ratio names, unlike the member names, so renaming a member must leave its key
// alone. The closing Align belongs to this struct: whatever the owner transfers next starts on a
// boundary without the owner padding for it.
template<class TransferFunction> void AspectRatios::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(fourThree, "4:3");
    transfer.Transfer(fiveFour, "5:4");
    transfer.Transfer(sixteenTen, "16:10");
    transfer.Transfer(sixteenNine, "16:9");
    transfer.Transfer(others, "Others");
    transfer.Align();
}
// The template body lives in this source file, so its instantiations must be made here for other
// files to link against.
INSTANTIATE_TEMPLATE_TRANSFER(AspectRatios)

PlayerSettings::PlayerSettings(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), AndroidProfiler(false), defaultScreenOrientation(4), targetDevice(2), targetGlesGraphics(-1),
      targetIOSGraphics(-1), targetResolution(0), accelerometerFrequency(60), cursorHotspot(0.0F, 0.0F),
      defaultScreenWidth(1024), defaultScreenHeight(768), defaultScreenWidthWeb(960), defaultScreenHeightWeb(600),
      m_RenderingPath(1), m_MobileRenderingPath(1), m_ActiveColorSpace(0), m_MTRendering(true),
      m_MobileMTRendering(false), m_UseDX11(true), m_Stereoscopic3D(false), iosShowActivityIndicatorOnLoading(-1),
      androidShowActivityIndicatorOnLoading(-1), iosAppInBackgroundBehavior(0), displayResolutionDialog(1),
      allowedAutorotateToPortrait(true), allowedAutorotateToPortraitUpsideDown(true),
      allowedAutorotateToLandscapeRight(true), allowedAutorotateToLandscapeLeft(true), useOSAutorotation(true),
      use32BitDisplayBuffer(true), disableDepthAndStencilBuffers(false), defaultIsFullScreen(true),
      defaultIsNativeResolution(true), runInBackground(false), captureSingleScreen(false), overrideIPodMusic(false),
      prepareIOSForRecording(false), submitAnalytics(true), usePlayerLog(true), bakeCollisionMeshes(false),
      forceSingleInstance(false), resizableWindow(false), gpuSkinning(false), xboxPIXTextureCapture(false),
      xboxEnableAvatar(false), xboxEnableKinect(false), xboxEnableKinectAutoTracking(false), xboxEnableFitness(false),
      visibleInBackground(false), macFullscreenMode(2), d3d9FullscreenMode(1), d3d11FullscreenMode(1), xboxSpeechDB(0),
      xboxEnableHeadOrientation(false), xboxEnableGuest(false), xboxOneResolution(0), videoMemoryForVertexBuffers(0),
      psp2PowerMode(0), psp2AcquireBGM(true), bundleIdentifier("com.Company.ProductName"), bundleVersion("1.0"),
      metroEnableIndependentInputSource(false), metroEnableLowLatencyPresentationAPI(false),
      xboxOneDisableKinectGpuReservation(false)
{
}

// Out-of-range values go to the nearest limit instead of back to the default: a rendering path of
// 7 becomes 3 and -1 becomes 0, while a colour space of 5 becomes 1. The other fields of this
// class are left as they are.
void PlayerSettings::CheckConsistency()
{
    Super::CheckConsistency();
    m_RenderingPath = std::clamp(m_RenderingPath, 0, 3);
    m_ActiveColorSpace = std::clamp(m_ActiveColorSpace, 0, 1);
}

void PlayerSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Values out of range in a data file must not reach the cameras or the device.
    CheckConsistency();
    // Cursors: the cursor module sets the default cursor (defaultCursor, cursorHotspot) here
    // once textures exist.
}

// The sequence of calls is the file layout, so adding, removing or moving a field or an Align
// changes where everything after it is read. Keys go with the data and not with the members: the
// iPod music and iOS recording flags already use keys that differ from their field names.
template<class TransferFunction> void PlayerSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(6);
    transfer.Transfer(AndroidProfiler, "AndroidProfiler");
    // A single one-byte flag stands before a run of ints; the padding puts the first int back on a
    // boundary.
    transfer.Align();
    transfer.Transfer(defaultScreenOrientation, "defaultScreenOrientation");
    transfer.Transfer(targetDevice, "targetDevice");
    transfer.Transfer(targetGlesGraphics, "targetGlesGraphics");
    transfer.Transfer(targetIOSGraphics, "targetIOSGraphics");
    transfer.Transfer(targetResolution, "targetResolution");
    transfer.Transfer(accelerometerFrequency, "accelerometerFrequency");
    transfer.Align();
    // Values older tools wrote with meanings that have since moved.
    if (transfer.IsReadingPPtr())
    {
        // These conversions must stay below the transfers of the three fields, or the values read
        // would overwrite them. No version is tested, so a stored 0 always becomes -1, which is
        // also the constructor's default.
        if (targetGlesGraphics == 0)
            targetGlesGraphics = -1;
        if (targetIOSGraphics == 9000)
            targetIOSGraphics = 4;
        // Here 1 becomes 6 and 2 becomes 0. None of the results in this block is itself converted,
        // so a value that was converted, saved and read again stays the same.
        if (targetResolution == 1)
            targetResolution = 6;
        else if (targetResolution == 2)
            targetResolution = 0;
    }
    transfer.Transfer(companyName, "companyName");
    transfer.Transfer(productName, "productName");
    transfer.Transfer(cloudProjectId, "cloudProjectId");
    transfer.Transfer(defaultCursor, "defaultCursor");
    transfer.Transfer(cursorHotspot, "cursorHotspot");
    transfer.Transfer(defaultScreenWidth, "defaultScreenWidth");
    transfer.Transfer(defaultScreenHeight, "defaultScreenHeight");
    transfer.Transfer(defaultScreenWidthWeb, "defaultScreenWidthWeb");
    transfer.Transfer(defaultScreenHeightWeb, "defaultScreenHeightWeb");
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(m_MobileRenderingPath, "m_MobileRenderingPath");
    transfer.Transfer(m_ActiveColorSpace, "m_ActiveColorSpace");
    transfer.Transfer(m_MTRendering, "m_MTRendering");
    transfer.Transfer(m_MobileMTRendering, "m_MobileMTRendering");
    transfer.Transfer(m_UseDX11, "m_UseDX11");
    transfer.Transfer(m_Stereoscopic3D, "m_Stereoscopic3D");
    // Closes the four rendering flags before the next int.
    transfer.Align();
    transfer.Transfer(iosShowActivityIndicatorOnLoading, "iosShowActivityIndicatorOnLoading");
    transfer.Transfer(androidShowActivityIndicatorOnLoading, "androidShowActivityIndicatorOnLoading");
    transfer.Transfer(iosAppInBackgroundBehavior, "iosAppInBackgroundBehavior");
    transfer.Transfer(displayResolutionDialog, "displayResolutionDialog");
    transfer.Transfer(allowedAutorotateToPortrait, "allowedAutorotateToPortrait");
    transfer.Transfer(allowedAutorotateToPortraitUpsideDown, "allowedAutorotateToPortraitUpsideDown");
    transfer.Transfer(allowedAutorotateToLandscapeRight, "allowedAutorotateToLandscapeRight");
    transfer.Transfer(allowedAutorotateToLandscapeLeft, "allowedAutorotateToLandscapeLeft");
    transfer.Transfer(useOSAutorotation, "useOSAutorotation");
    transfer.Transfer(use32BitDisplayBuffer, "use32BitDisplayBuffer");
    transfer.Transfer(disableDepthAndStencilBuffers, "disableDepthAndStencilBuffers");
    // More flags follow directly, so this padding is easy to take for redundant. It splits the run
    // after seven flags; without it the eighteen flags below would be read from shifted positions.
    transfer.Align();
    transfer.Transfer(defaultIsFullScreen, "defaultIsFullScreen");
    transfer.Transfer(defaultIsNativeResolution, "defaultIsNativeResolution");
    transfer.Transfer(runInBackground, "runInBackground");
    transfer.Transfer(captureSingleScreen, "captureSingleScreen");
    transfer.Transfer(overrideIPodMusic, "Override IPod Music");
    transfer.Transfer(prepareIOSForRecording, "Prepare IOS For Recording");
    transfer.Transfer(submitAnalytics, "submitAnalytics");
    transfer.Transfer(usePlayerLog, "usePlayerLog");
    transfer.Transfer(bakeCollisionMeshes, "bakeCollisionMeshes");
    transfer.Transfer(forceSingleInstance, "forceSingleInstance");
    transfer.Transfer(resizableWindow, "resizableWindow");
    transfer.Transfer(gpuSkinning, "gpuSkinning");
    transfer.Transfer(xboxPIXTextureCapture, "xboxPIXTextureCapture");
    transfer.Transfer(xboxEnableAvatar, "xboxEnableAvatar");
    transfer.Transfer(xboxEnableKinect, "xboxEnableKinect");
    transfer.Transfer(xboxEnableKinectAutoTracking, "xboxEnableKinectAutoTracking");
    transfer.Transfer(xboxEnableFitness, "xboxEnableFitness");
    transfer.Transfer(visibleInBackground, "visibleInBackground");
    // Ends the run of eighteen flags that began with defaultIsFullScreen. A flag added to that run
    // changes how much padding is needed here, and so possibly where the fullscreen modes start.
    transfer.Align();
    transfer.Transfer(macFullscreenMode, "macFullscreenMode");
    transfer.Transfer(d3d9FullscreenMode, "d3d9FullscreenMode");
    transfer.Transfer(d3d11FullscreenMode, "d3d11FullscreenMode");
    transfer.Align();
    transfer.Transfer(xboxSpeechDB, "xboxSpeechDB");
    transfer.Transfer(xboxEnableHeadOrientation, "xboxEnableHeadOrientation");
    transfer.Transfer(xboxEnableGuest, "xboxEnableGuest");
    // Pads after the two flags that follow the 32-bit speech value, so that the resolution int is
    // aligned.
    transfer.Align();
    transfer.Transfer(xboxOneResolution, "xboxOneResolution");
    transfer.Align();
    transfer.Transfer(ps3SplashScreen, "ps3SplashScreen");
    transfer.Transfer(videoMemoryForVertexBuffers, "videoMemoryForVertexBuffers");
    transfer.Transfer(psp2PowerMode, "psp2PowerMode");
    transfer.Transfer(psp2AcquireBGM, "psp2AcquireBGM");
    // Pads after the lone flag, before the aspect ratio flags start.
    transfer.Align();
    // No Align is needed after this one, because AspectRatios pads at its own end before the
    // bundle identifier.
    transfer.Transfer(m_SupportedAspectRatios, "m_SupportedAspectRatios");
    transfer.Transfer(bundleIdentifier, "bundleIdentifier");
    transfer.Transfer(bundleVersion, "bundleVersion");
    transfer.Transfer(preloadedAssets, "preloadedAssets");
    transfer.Transfer(metroEnableIndependentInputSource, "metroEnableIndependentInputSource");
    transfer.Transfer(metroEnableLowLatencyPresentationAPI, "metroEnableLowLatencyPresentationAPI");
    transfer.Transfer(xboxOneDisableKinectGpuReservation, "xboxOneDisableKinectGpuReservation");
    // Pads after the last three flags, so the record ends on a boundary. The run-time strings
    // absoluteURL and srcValue are deliberately not transferred and never reach the data.
    transfer.Align();
}

IMPLEMENT_REGISTER_CLASS(PlayerSettings)
IMPLEMENT_OBJECT_SERIALIZE(PlayerSettings)

PlayerSettings& GetPlayerSettings() { return *GetPlayerSettingsPtr(); }

// The result is null while the slot is empty. GetPlayerSettings dereferences it unchecked, so code
// that may run before loading must use this pointer form and test it.
PlayerSettings* GetPlayerSettingsPtr()
{
    // Only the settings class is ever put into slot 0.
    return static_cast<PlayerSettings*>(GetManagerPtrFromContext(ManagerContext::kPlayerSettings));
}

// Slot and log option change together here. Passing null empties the slot and reports the settings
// as absent. The caller keeps ownership, so it must empty the slot before destroying the object.
void SetPlayerSettings(PlayerSettings* settings)
{
    SetManagerPtrInContext(ManagerContext::kPlayerSettings, settings);
    SetPlayerLogOption(LogOptionOf(settings));
}

// Serves the case where the slot was filled without SetPlayerSettings, so the console writer has
// not been told yet. The writer receives an option value, not the settings, so a later change to
// usePlayerLog needs another call. An empty slot is reported as absent.
void ApplyPlayerLogOption() { SetPlayerLogOption(LogOptionOf(GetPlayerSettingsPtr())); }
