/*
 * Checks both the class table and the method before the call, because GUIState::SetEvent comes
 * here without testing for a scripting runtime.
 */
#include "Runtime/IMGUI/GUIManagedEvent.h"

#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"

void CallMakeMasterEventCurrent()
{
    const CommonScriptingClasses* classes = GetCommonScriptingClassesPtr();
    if (classes == nullptr || !classes->makeMasterEventCurrent.IsValid())
        return;
    ScriptingInvocationNoArgs invocation(classes->makeMasterEventCurrent);
    invocation.Invoke();
}
