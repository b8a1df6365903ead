#pragma once
// The player settings (global game manager, class 129, manager-context slot 0): the options
// the game's author chose for the player. Company and product name, default screen size and
// mode, rendering path and colour space, window behaviour, single instance, log use, cursor,
// and the options of other platforms the same file carries (kept so that they survive a round
// trip). Preloaded from "mainData" before anything that reads it.
#include <cstdint>
#include <vector>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/ObjectModel/Managers/GameManager.h"
#include "Runtime/ObjectModel/ForwardPPtrTypeNames.h"
#include "Runtime/SerializationTransfer/Transfer/SerializeTraits.h"

// The settings sit below the textures library: their texture references name the 2D texture by
// its declaration only (ForwardPPtrTypeNames.h) and are resolved only by the layers above.

// The screen aspect ratios a game offers.
struct AspectRatios
{
    bool fourThree = true;
    bool fiveFour = true;
    bool sixteenTen = true;
    bool sixteenNine = true;
    bool others = true;

    DECLARE_SERIALIZE_NO_PPTR(AspectRatios)
};

class PlayerSettings : public GlobalGameManager
{
    REGISTER_CLASS(PlayerSettings, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE(PlayerSettings)

public:
    // The defaults let a settings record be made outside the object registry (tests, tools).
    explicit PlayerSettings(MemLabelId label = kMemBaseObject, ObjectCreationMode mode = kCreationDefault);

    // Clamps the rendering path into [0, 3] and the colour space into [0, 1].
    void CheckConsistency() override;
    // Applies CheckConsistency.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    int GetRenderingPath() const { return m_RenderingPath; }
    bool GetSubmitAnalytics() const { return submitAnalytics; }
    bool GetRunInBackground() const { return runInBackground; }
    void SetRunInBackground(bool run) { runInBackground = run; }

    // Serialized fields, in file order.
    bool AndroidProfiler;
    int defaultScreenOrientation;
    int targetDevice;
    int targetGlesGraphics;
    int targetIOSGraphics;
    int targetResolution;
    int accelerometerFrequency;
    KavriStr companyName;
    KavriStr productName;
    KavriStr cloudProjectId;
    PPtr<Texture2D> defaultCursor;
    Vector2f cursorHotspot;
    int defaultScreenWidth;
    int defaultScreenHeight;
    int defaultScreenWidthWeb;
    int defaultScreenHeightWeb;
    int m_RenderingPath;
    int m_MobileRenderingPath;
    int m_ActiveColorSpace; // 0 gamma, 1 linear
    bool m_MTRendering;
    bool m_MobileMTRendering;
    bool m_UseDX11;
    bool m_Stereoscopic3D;
    int iosShowActivityIndicatorOnLoading;
    int androidShowActivityIndicatorOnLoading;
    int iosAppInBackgroundBehavior;
    int displayResolutionDialog;
    bool allowedAutorotateToPortrait;
    bool allowedAutorotateToPortraitUpsideDown;
    bool allowedAutorotateToLandscapeRight;
    bool allowedAutorotateToLandscapeLeft;
    bool useOSAutorotation;
    bool use32BitDisplayBuffer;
    bool disableDepthAndStencilBuffers;
    bool defaultIsFullScreen;
    bool defaultIsNativeResolution;
    bool runInBackground;
    bool captureSingleScreen;
    bool overrideIPodMusic;
    bool prepareIOSForRecording;
    bool submitAnalytics;
    bool usePlayerLog; // console output goes to the log file when set
    bool bakeCollisionMeshes;
    bool forceSingleInstance;
    bool resizableWindow;
    bool gpuSkinning;
    bool xboxPIXTextureCapture;
    bool xboxEnableAvatar;
    bool xboxEnableKinect;
    bool xboxEnableKinectAutoTracking;
    bool xboxEnableFitness;
    bool visibleInBackground;
    int macFullscreenMode;
    int d3d9FullscreenMode;
    int d3d11FullscreenMode;
    uint32_t xboxSpeechDB;
    bool xboxEnableHeadOrientation;
    bool xboxEnableGuest;
    int xboxOneResolution;
    PPtr<Texture2D> ps3SplashScreen;
    int videoMemoryForVertexBuffers;
    int psp2PowerMode;
    bool psp2AcquireBGM;
    AspectRatios m_SupportedAspectRatios;
    KavriStr bundleIdentifier;
    KavriStr bundleVersion;
    std::vector<PPtr<Object>> preloadedAssets;
    bool metroEnableIndependentInputSource;
    bool metroEnableLowLatencyPresentationAPI;
    bool xboxOneDisableKinectGpuReservation;

    // Run-time values of the managed Application class; always empty in this player.
    KavriStr absoluteURL;
    KavriStr srcValue;
};

// The manager of manager-context slot 0, or null before the settings are loaded.
PlayerSettings& GetPlayerSettings();
PlayerSettings* GetPlayerSettingsPtr();
// Puts the settings into slot 0 (null empties it) and tells the console writer what they say
// about the log; the pointer is not owned.
void SetPlayerSettings(PlayerSettings* settings);
// Tells the console writer what the settings in slot 0 say about the log (start-up calls it
// once the global managers are loaded).
void ApplyPlayerLogOption();
