#pragma once
// The player's side of loading: engine start without graphics (persistent manager, class
// registry, manager context, settings managers from "mainData"), handing loaded levels to the
// scene, and dropping the objects of a file.
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Serialization/Preload/LoadOperations.h"

class AwakeFromLoadQueue;

// Engine start without graphics from the data folder: "" on success, else the error text (also
// logged). A second call after success returns "" at once.
KavriStr PlayerInitEngineNoGraphics(const KavriStr& dataFolder);
// The one-time engine initialisation without graphics (guarded: later calls return true); it
// also takes the platform's screen manager (CreateScreenManager).
bool InitializeEngineNoGraphics();
// Engine start with graphics as far as loading needs it: class post-initialisation, message
// handlers, the built-in resource table and the global managers. "" on success.
KavriStr PlayerInitEngineGraphics();
// Undoes the start: stops loading, destroys the managers' context entries, deletes the
// persistent manager. Safe to call after a failed or partial start.
void PlayerCleanupEngine();

// Hands a loaded level to the scene by its loading mode (installed as the level operations'
// completion handler by PlayerInitEngineNoGraphics).
void HandleLevelLoaded(LoadLevelOperation& operation);
void HandleLevelLoaded(int levelIndex, const KavriStr& levelPath, AwakeFromLoadQueue& queue, LoadLevelLoadingMode mode);

// Destroys every loaded object of the path and forgets the path's instance-ID mappings.
void UnloadFileObjects(const KavriStr& path);
