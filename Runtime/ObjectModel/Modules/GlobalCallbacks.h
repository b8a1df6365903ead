#pragma once
// The engine-wide callback lists: hooks at scene loads, engine start, quit and camera rendering
// that modules and subsystems register into (each list holds 20 functions, see CallbackArray.h)
// and that the engine core invokes at the moments below. Lists are reached by member name only.
#include <cstdint>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/ObjectModel/Modules/CallbackArray.h"

class Camera;
class Object;
class AwakeFromLoadQueue;
struct IndexList;
struct RendererCullData;

// The loading mode of a scene load: 0 replaces the scene, 1 and 5 load additively, 2 loads
// "mainData", 3 awakes the game managers of the first scene. Declared here with its fixed
// 32-bit representation so the scene callbacks can name it; the level-load operation completes
// it with its values and names it LoadLevelOperation::LoadingMode.
enum LoadLevelLoadingMode : int32_t;

typedef CallbackArray3<const KavriStr&, AwakeFromLoadQueue&, LoadLevelLoadingMode> SceneAwakeCallbackArray;
typedef CallbackArray1<const Camera&> CameraCallbackArray;
typedef CallbackArray1<Camera*> CameraPtrCallbackArray;
typedef CallbackArray1<Object*> ObjectCallbackArray;
typedef CallbackArray2<const IndexList*, const RendererCullData*> CullRenderersCallbackArray;

// One process-wide instance, all slots null before the entry point (constant-initialised, so it
// is usable from any static initialiser). Not copyable: the second names of a list refer to the
// list itself.
class GlobalCallbacks
{
public:
    static GlobalCallbacks& Get();

    constexpr GlobalCallbacks() = default;
    GlobalCallbacks(const GlobalCallbacks&) = delete;
    GlobalCallbacks& operator=(const GlobalCallbacks&) = delete;

    // After a scene load completed and its objects received "OnLevelWasLoaded".
    CallbackArray afterLevelLoaded;
    // Never invoked in the player; the animation binding cache registers here.
    CallbackArray animationBindingHook;
    // When the previous scene has been unloaded, before its unload time is printed.
    CallbackArray afterLevelUnloaded;
    // After a scene's objects were loaded, before they are awoken: (path, queue, loading mode).
    SceneAwakeCallbackArray beforeLevelAwake;
    // Right after a loaded scene's objects were awoken: (path, queue, loading mode).
    SceneAwakeCallbackArray afterLevelAwake;
    // At the end of integrating a loaded scene (the level-load clean-up), before the managed
    // garbage collection.
    CallbackArray afterLevelIntegrated;
    // At the end of engine start without graphics, once the settings managers are loaded.
    CallbackArray afterEngineInitializedNoGraphics;
    // At the end of engine start with graphics (the device exists).
    CallbackArray afterEngineInitializedGraphics;
    // When the player has accepted to quit, before shut-down.
    CallbackArray playerQuit;
    // Never invoked in the player.
    CallbackArray enterPlayModeHook;
    // Never invoked in the player.
    CallbackArray exitPlayModeHook;
    // After every texture was uploaded again, maybe at other sizes (a change of the master
    // texture limit, Texture::ReloadAll): the sprites recompute their texture coordinates.
    CallbackArray texturesReloaded;
    // Textures left out of the class-wide reloads are reloaded by what owns them (the procedural
    // materials reload their generated textures): (unload, reload), invoked by Texture::ReloadAll
    // and by a change of the master texture limit before texturesReloaded.
    CallbackArray2<bool, bool> ownedTexturesReload;
    // At the start of each camera's render of its culled scene.
    CameraCallbackArray beforeCameraRender;
    // At the start of a render of one camera called from a script, before its culling.
    CameraPtrCallbackArray beforeStandaloneCameraRender;
    // A camera (the argument) is about to cull, about to render its culled scene (not for a
    // replacement-shader render), and has rendered its loop (not for a replacement-shader render):
    // the scripting host raises the managed camera callbacks here.
    ObjectCallbackArray cameraPreCull;
    ObjectCallbackArray cameraPreRender;
    ObjectCallbackArray cameraPostRender;
    // During scene culling and shadow-caster culling: (visible index lists, culling data).
    CullRenderersCallbackArray cullRenderers;

    // The same lists under the names the player's scene loading and start-up code use.
    CallbackArray& afterSceneUnloaded = afterLevelUnloaded;
    SceneAwakeCallbackArray& beforeAwakeFromLoad = beforeLevelAwake;
    SceneAwakeCallbackArray& afterAwakeFromLoad = afterLevelAwake;
    CallbackArray& afterLevelLoadCleanup = afterLevelIntegrated;
    CallbackArray& afterSettingsLoaded = afterEngineInitializedNoGraphics;
    CallbackArray& afterGraphicsInitialized = afterEngineInitializedGraphics;
    CallbackArray& onPlayerQuit = playerQuit;
};
