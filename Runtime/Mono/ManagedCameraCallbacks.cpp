/*
 * Forwards three native camera events to managed code. Installation registers one raiser per
 * event; a raiser only names its method, as a member pointer into the common classes, and a shared
 * helper fetches the method and the camera's managed object when the event fires.
 */
#include "Runtime/Mono/ManagedCameraCallbacks.h"

#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/ObjectModel/Modules/GlobalCallbacks.h"

namespace
{
typedef ScriptingMethodMono CommonScriptingClasses::*CameraFireMethod;

void RaiseManagedCameraCallback(CameraFireMethod which, Object* camera)
{
    // Asked for at each event, so no method is kept here beyond the manager's life; without a
    // manager the event is dropped.
    const MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr || camera == nullptr)
        return;
    const ScriptingMethodMono& method = manager->GetCommonClasses().*which;
    if (method.IsValid())
        InvokeManagedMethodWithObject(method, Scripting::ScriptingWrapperFor(camera));
}

void RaiseCameraPreCull(Object* camera)
{
    RaiseManagedCameraCallback(&CommonScriptingClasses::cameraFireOnPreCull, camera);
}
void RaiseCameraPreRender(Object* camera)
{
    RaiseManagedCameraCallback(&CommonScriptingClasses::cameraFireOnPreRender, camera);
}
void RaiseCameraPostRender(Object* camera)
{
    RaiseManagedCameraCallback(&CommonScriptingClasses::cameraFireOnPostRender, camera);
}
} // namespace

void InstallManagedCameraCallbacks()
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    // The check makes a repeated installation harmless: a raiser already in the list is not added
    // again.
    if (!callbacks.cameraPreCull.IsRegistered(&RaiseCameraPreCull))
        callbacks.cameraPreCull.Register(&RaiseCameraPreCull);
    if (!callbacks.cameraPreRender.IsRegistered(&RaiseCameraPreRender))
        callbacks.cameraPreRender.Register(&RaiseCameraPreRender);
    if (!callbacks.cameraPostRender.IsRegistered(&RaiseCameraPostRender))
        callbacks.cameraPostRender.Register(&RaiseCameraPostRender);
}
