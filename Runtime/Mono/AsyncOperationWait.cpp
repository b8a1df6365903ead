#include "Runtime/Mono/AsyncOperationWait.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Serialization/Preload/AsyncOperation.h"

namespace
{
struct AsyncOperationWait
{
    Coroutine* coroutine;
    AsyncOperation* operation;
};

// The completion callback.
void ResumeWaitingCoroutine(AsyncOperation& /*operation*/, void* wait)
{
    // A stopped coroutine, or one whose script is gone, has no owner: it is only released.
    Coroutine* coroutine = static_cast<AsyncOperationWait*>(wait)->coroutine;
    if (coroutine->owner != nullptr)
        coroutine->Resume();
}

// Runs after the completion callback, or alone when the operation is cancelled.
void EndWait(void* data)
{
    AsyncOperationWait* wait = static_cast<AsyncOperationWait*>(data);
    Coroutine::Release(wait->coroutine);
    wait->operation->Release();
    KAVRI_DELETE(wait, kMemMono);
}
} // namespace

AsyncOperation** ManagedAsyncOperationSlot(MonoObject* object)
{
    MonoClassField* field =
        object != nullptr ? scripting_class_get_field_from_name(scripting_object_get_class(object), "m_Ptr") : nullptr;
    return field != nullptr
               ? reinterpret_cast<AsyncOperation**>(reinterpret_cast<char*>(object) + scripting_field_get_offset(field))
               : nullptr;
}

bool WaitForAsyncOperationFromCoroutine(Coroutine& coroutine, MonoObject* managedOperation)
{
    AsyncOperation** slot = ManagedAsyncOperationSlot(managedOperation);
    AsyncOperation* operation = slot != nullptr ? *slot : nullptr;
    if (operation == nullptr || operation->IsDone())
        return false;
    // One completion callback per operation: a second waiter would replace the first one's.
    if (operation->HasCompletionCallback())
    {
        ErrorStringObject("This asynchronous operation is already being yielded from another coroutine. An "
                          "asynchronous operation can only be yielded once.",
                          coroutine.owner != nullptr ? coroutine.owner->GetInstanceID() : 0);
        return false;
    }
    AsyncOperationWait* wait = KAVRI_NEW(AsyncOperationWait, kMemMono)();
    wait->coroutine = &coroutine;
    wait->operation = operation;
    coroutine.Retain();
    operation->Retain();
    operation->SetObjectCallback(&ResumeWaitingCoroutine, wait);
    operation->SetUserDataCallback(&EndWait, wait);
    return true;
}
