#pragma once
// What the player's frame, pause handling and quit path need of subsystems that sit above the
// player (the platform's screen manager, start-up error text and debugger prompt) or that are
// not part of the engine yet (input, audio, the immediate-mode GUI, rendering, networking). Each
// subsystem fills its entries when it starts; a null entry means the subsystem is absent and the
// step is skipped (a null query answers as noted).
struct PlayerHooks
{
    // --- Platform start-up services (Platform/Windows) ---
    void (*addErrorMessage)(const char* text); // null: logged as an error
    void (*showAttachDebuggerPrompt)();

    // --- Screen manager (null entries: no screen manager) ---
    void (*setIsFocused)(bool focused);
    bool (*getReportedFocus)(); // null: true
    void (*setShowCursor)(bool show);
    void (*setCursorInsideWindow)(bool inside);
    void (*setCursorLockMode)(int mode);
    bool (*applyRequestedResolution)(); // true when the resolution changed
    bool (*isWindowVisible)();          // null: visible
    bool (*isFullscreen)();             // null: windowed
    int (*getCurrentRefreshRate)();     // null: 0 (counts as 60)
    void (*updateCursorInsideWindow)();
    void (*destroyScreenManager)();
    void (*destroyCursorCache)();

    // --- Quality settings and the device's own vertical sync ---
    int (*getVSyncCount)();             // null: 0
    int (*getDeviceMaxVSyncInterval)(); // the most intervals the device applies; null: 0

    // --- Input ---
    void (*processInput)();
    void (*inputEndOfFrame)();
    void (*textFieldFocus)(); // a text field took keyboard input this frame
    bool (*textFieldHadInput)();
    void (*resetInputAxes)();
    void (*deleteInputDevices)();

    // --- Audio ---
    void (*audioSetPaused)(bool paused);
    void (*audioFixedUpdate)();
    void (*audioUpdate)();
    void (*audioPreRender)();
    void (*audioStopOutput)();

    // --- Immediate-mode GUI ---
    bool (*guiDispatchEvents)(); // answers whether the GUI used the mouse
    void (*guiRepaint)();
    void (*drawSoftwareCursor)();
    void (*destroyGUIManager)();

    // --- Rendering ---
    void (*proceduralMaterialsUpdate)();
    void (*webStreamsUpdate)();
    void (*sceneFrameStart)();
    void (*sceneFrameEnd)();
    void (*tempRenderTexturesGarbageCollect)(int unusedFrames);
    void (*updateAllRenderers)();
    void (*updateAllSkinnedMeshes)();
    void (*renderOffscreenCameras)();
    void (*renderCameras)();
    void (*captureScreenshots)();
    void (*processShaderUpdates)();
    void (*releaseRenderingResources)(); // renderer scene, shader runtime, temporary textures

    // --- Scripting ---
    // Invokes "DoSendMouseEvents" of "SendMouseEvents" with (mouse used, 1).
    void (*sendMouseEvents)(bool mouseUsed);

    // --- Networking ---
    void (*networkUpdate)();
    void (*networkDisconnect)();
};

// The process-wide table (all entries null until filled). Main thread.
PlayerHooks& GetPlayerHooks();
