#include "Runtime/GI/GIClasses.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/GI/EnlightenRuntimeManager.h"
#include "Runtime/GI/GIDebugVisualisation.h"
#include "Runtime/GI/LightProbeGroup.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include "Runtime/ObjectModel/Modules/GlobalCallbacks.h"

void RegisterClass_LightProbeGroup();

namespace
{
// A scene that replaces the current one (or the first scene) starts realtime GI afresh; an
// additive one keeps what is loaded.
void ResetGIBeforeSceneAwake(const KavriStr& path, AwakeFromLoadQueue& queue, LoadLevelLoadingMode mode)
{
    (void)path;
    (void)queue;
    const int loading = int(mode);
    if (GIManagerList* list = GetGIManagerList(); list != nullptr && (loading == 0 || loading == 2))
        list->ResetAll();
}

// Once a scene's objects (its lightmap settings among them) are awake, its GI data is loaded from
// beside it.
void NotifyGISceneDataLoaded(const KavriStr& path, AwakeFromLoadQueue& queue, LoadLevelLoadingMode mode)
{
    (void)queue;
    (void)mode;
    if (GIManagerList* list = GetGIManagerList())
        list->NotifySceneDataLoaded(path);
}

void InitializeGIModule()
{
    CreateEnlightenRuntimeManager();
    CreateGIDebugVisualisation();
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    if (!callbacks.beforeAwakeFromLoad.IsRegistered(&ResetGIBeforeSceneAwake))
        callbacks.beforeAwakeFromLoad.Register(&ResetGIBeforeSceneAwake);
    if (!callbacks.afterAwakeFromLoad.IsRegistered(&NotifyGISceneDataLoaded))
        callbacks.afterAwakeFromLoad.Register(&NotifyGISceneDataLoaded);
    if (!callbacks.cameraPostRender.IsRegistered(&RenderGIDebugVisualisationAfterCamera))
        callbacks.cameraPostRender.Register(&RenderGIDebugVisualisationAfterCamera);
}

void CleanupGIModule()
{
    DestroyGIDebugVisualisation();
    DestroyEnlightenRuntimeManager();
}

RegisterRuntimeInitializeAndCleanup s_GIModuleCallbacks(&InitializeGIModule, &CleanupGIModule);
} // namespace

void RegisterGIClasses()
{
    SetClassRegistrations({
        {ClassID(LightProbeGroup), &RegisterClass_LightProbeGroup},
    });
}
