/*
 * Registers the second-screen module's class, taking the platform layer's if it supplied one.
 */
#include "Runtime/ObjectModel/Classes/PlayerClasses.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/ObjectModel/ClassRegistry/CoreClassRegistrationHooks.h"

namespace PlaceholderPlayer
{
IMPLEMENT_PLACEHOLDER_CLASS(NScreenBridge)
} // namespace PlaceholderPlayer

void RegisterModuleClasses_NScreen(ClassRegistrationContext& /*context*/)
{
    void (*registerBridge)() = GetCoreClassRegistrationHooks().registerNScreenBridge;
    (registerBridge != nullptr ? registerBridge : &PlaceholderPlayer::RegisterClass_NScreenBridge)();
}
