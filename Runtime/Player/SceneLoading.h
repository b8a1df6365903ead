#pragma once
// Scene loading and unloading. A scene is a serialized file in the data folder: scene 0 is
// "mainData", scene N (N >= 1) is "level" + (N - 1), and the assets scene N needs are in
// "sharedassets" + N + ".assets". A scene can also come from a loaded scene asset bundle,
// "archive:/BuildPlayer-<name>/BuildPlayer-<name>".
//
// This file chooses a scene's files, queues its load on the preload thread, records which scene
// is loaded and integrates a finished load on the main thread: a single load unloads the
// previous scene (keeping the objects flagged to survive), awakes the new objects and sends
// "OnLevelWasLoaded" with the new level index to every active game object; an additive load
// only awakes its objects.
#include <cstdint>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Serialization/Preload/LoadOperations.h"

class AwakeFromLoadQueue;
class Object;

// Chooses the files of a scene given by name (index -1) or by index. Logs "Level '<name>'
// (<index>) couldn't be loaded because it has not been added to the build settings..." and
// returns false when the scene is unknown or its file is missing from the data folder.
bool PlayerGetLevelFiles(const KavriStr& name, int index, KavriStr& path, KavriStr& sharedAssetsPath, int& levelIndex);
// Whether a loaded scene asset bundle holds the scene.
bool IsStreamedLevelAvailable(const KavriStr& name);

// Starts loading a scene by name (index -1) or by index on the preload thread. Null (after the
// error message) when the scene's files cannot be chosen. The caller holds one reference to
// the returned operation.
LoadLevelOperation* PlayerLoadLevelAsync(const KavriStr& name, int index, LoadLevelLoadingMode mode);
// Loads a scene by name (index -1) or by index and integrates it before returning (single or
// additive). False, after the error message, when the scene's files cannot be chosen.
bool PlayerLoadLevel(const KavriStr& name, int index, bool additive);

// The index of the scene of the last single load: -1 before the first scene and for scenes
// from asset bundles.
int GetLoadedLevelIndex();
// Its name from the build settings, or the bundle scene's name, else empty.
KavriStr GetLoadedLevelName();
// The scene file's path as its load gave it.
KavriStr GetLoadedLevelPath();
// Whether a load is queued or being integrated.
bool IsLoadingLevel();
// Makes the object (and what it references) survive single loads. Nothing for null.
void AddDontDestroyOnLoad(Object* object);
// Resets the record before the first scene: level index, no path, not from a bundle.
void ResetLevelState(int levelIndex);

// Integration of a finished load, on the main thread (called by the level operation's handler).
// Single load (mode 0): unloads the previous scene, awakes, sends "OnLevelWasLoaded".
void PlayerIntegrateLoadedLevel(int levelIndex, const KavriStr& path, AwakeFromLoadQueue& queue);
// Additive loads: awakes the new objects; nothing is unloaded and no message is sent.
void PlayerIntegrateAdditiveLevel(const KavriStr& path, AwakeFromLoadQueue& queue, LoadLevelLoadingMode mode);
// The first scene ("mainData" as scene 0): awakes without unloading or messages.
void PlayerIntegrateFirstScene(AwakeFromLoadQueue& queue);

// Unloads the current scene: destroys every game object that is neither persistent nor flagged
// to survive (roots first, children with them), then the level game managers.
void UnloadTime();
