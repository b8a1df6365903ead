// KavriEngine.AsyncOperation: the state of an operation that runs over several frames (a level
// or resource load, an unload of unused assets, a user authorization request). The managed
// object holds one reference of its native operation in "m_Ptr" and gives it back through
// InternalDestroy; a call after that, or on an object the engine never filled, raises
// System.NullReferenceException "GetRef".
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Serialization/Preload/PreloadManager.h"
#include "artifacts/generated/ManagedAsyncOperation.h"

namespace
{
AsyncOperation& Operation(MonoObject* self)
{
    AsyncOperation** slot = ManagedAsyncOperationSlot(self);
    if (slot == nullptr || *slot == nullptr)
        Scripting::RaiseNullException("GetRef");
    return **slot;
}

// Operations of the preload queue carry priority and scene activation; every operation knows
// whether it is done and how far it has come.
PreloadManagerOperation* AsPreloadOperation(AsyncOperation& operation)
{
    return dynamic_cast<PreloadManagerOperation*>(&operation);
}

void AsyncOperation_CUSTOM_InternalDestroy(MonoObject* self)
{
    Operation(self).Release();
    *ManagedAsyncOperationSlot(self) = nullptr;
}

bool AsyncOperation_Get_Custom_PropIsDone(MonoObject* self) { return Operation(self).IsDone(); }

float AsyncOperation_Get_Custom_PropProgress(MonoObject* self) { return Operation(self).GetProgress(); }

int AsyncOperation_Get_Custom_PropPriority(MonoObject* self)
{
    PreloadManagerOperation* preload = AsPreloadOperation(Operation(self));
    return preload != nullptr ? preload->GetPriority() : 0;
}

void AsyncOperation_Set_Custom_PropPriority(MonoObject* self, int priority)
{
    if (priority < 0)
    {
        ErrorString("Priority can't be set to negative value");
        priority = 0;
    }
    if (PreloadManagerOperation* preload = AsPreloadOperation(Operation(self)))
        preload->SetPriority(priority);
}

bool AsyncOperation_Get_Custom_PropAllowSceneActivation(MonoObject* self)
{
    PreloadManagerOperation* preload = AsPreloadOperation(Operation(self));
    return preload == nullptr || preload->GetAllowSceneActivation();
}

void AsyncOperation_Set_Custom_PropAllowSceneActivation(MonoObject* self, bool allow)
{
    if (PreloadManagerOperation* preload = AsPreloadOperation(Operation(self)))
        preload->SetAllowSceneActivation(allow);
}
} // namespace
