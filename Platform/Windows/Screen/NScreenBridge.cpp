/*
 * Runs the remote screen as an engine object that nothing else owns. NScreenInitialize makes the
 * object, opens its connection and hooks the free functions here into the frame loop, the quit
 * callbacks and the modules' clean-up. Those functions take no arguments, so they find the object
 * through the stored instance ID and do nothing once it is gone. NScreenCleanup undoes the hooks
 * and allows a later start.
 */
#include "Platform/Windows/Screen/NScreenBridge.h"
#include <cstdlib>
#include "Runtime/Foundation/Utility/CommandLine.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include "Runtime/ObjectModel/Modules/GlobalCallbacks.h"
#include "Runtime/ObjectModel/Modules/ModuleManager.h"
#include "Runtime/Player/PlayerLoopCallbacks.h"

namespace
{
// Made at run time, never saved, shown nowhere.
const int kBridgeHideFlags = 61;

// Held by instance ID: the engine's teardown destroys every object, the bridge among them,
// before the modules clean up.
int s_BridgeID = 0;

NScreenBridge* Bridge()
{
    return s_BridgeID != 0 ? static_cast<NScreenBridge*>(Object::IDToPointer(s_BridgeID)) : nullptr;
}
}

NScreenBridge::NScreenBridge(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

template<class TransferFunction> void NScreenBridge::Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

IMPLEMENT_REGISTER_CLASS(NScreenBridge)
IMPLEMENT_OBJECT_SERIALIZE(NScreenBridge)

void RegisterNScreenBridgeClass() { SetClassRegistrations({{ClassID(NScreenBridge), &RegisterClass_NScreenBridge}}); }

bool NScreenInitialize()
{
    // A second call while a bridge lives returns false and leaves that bridge as it is.
    if (!HasARGV("nscreenid") || Bridge() != nullptr)
        return false;
    NScreenBridge* bridge = static_cast<NScreenBridge*>(Object::Produce(ClassID(NScreenBridge)));
    if (bridge == nullptr)
        return false;
    bridge->Reset();
    bridge->AwakeFromLoad(kDefaultAwakeFromLoad);
    bridge->SetHideFlags(kBridgeHideFlags);
    // The result of Open is not checked: a true return means the bridge exists, while
    // IsNScreenActive tells whether it is connected. Text that is no number opens ID 0, as atol
    // gives 0.
    bridge->Open(static_cast<int>(atol(GetFirstValueForARGV("nscreenid").c_str())));
    s_BridgeID = bridge->GetInstanceID();
    gPlayerLoopCallbacks.nscreenUpdate = &NScreenFrameStep;
    GlobalCallbacks::Get().playerQuit.Register(&NScreenClose);
    ModuleManager& modules = ModuleManager::Get();
    // NScreenCleanup does not unregister itself, so a second start would otherwise add it twice.
    if (!modules.GetCleanupAllModulesCallbacks().IsRegistered(&NScreenCleanup))
        modules.AddCleanupAllModulesCallback(&NScreenCleanup);
    return true;
}

void NScreenCleanup()
{
    // The ID stays set when the teardown has destroyed the object, so the hooks below are still
    // removed in that case.
    if (s_BridgeID == 0)
        return;
    gPlayerLoopCallbacks.nscreenUpdate = nullptr;
    GlobalCallbacks::Get().playerQuit.Unregister(&NScreenClose);
    if (NScreenBridge* bridge = Bridge())
        DestroySingleObject(bridge);
    s_BridgeID = 0;
}

void NScreenClose()
{
    if (NScreenBridge* bridge = Bridge())
        bridge->Close();
}

void NScreenFrameStep()
{
    if (NScreenBridge* bridge = Bridge())
        bridge->Update();
}

bool IsNScreenActive()
{
    const NScreenBridge* bridge = Bridge();
    return bridge != nullptr && bridge->IsOpen();
}
