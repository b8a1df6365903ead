/*
 * Steps a managed enumerator and arranges its next step from the value it yields. Resume runs
 * Step, which goes through one combined thunk or through separate MoveNext and Current calls, and
 * HandleYieldedValue then waits on a delayed call, another coroutine, an asynchronous operation or
 * a download. A record is reference counted: scheduled calls and a wait for another coroutine each
 * hold a reference, and the last Release detaches the record. The memory may outlive that release
 * while a managed Coroutine object points at it, and a lock decides which side frees it.
 */
#include "Runtime/Mono/Coroutine.h"
#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Threads/EngineMutex.h"
#include "Runtime/Mono/AsyncOperationWait.h"
#include "Runtime/Mono/DownloadWait.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ManagedException.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/DelayedCalls/DelayedCallManager.h"

namespace
{
// Resumes at the first run, in a later frame, of the delayed calls after Update or LateUpdate.
const int kNextFrameMode = kDelayedCallNotThisFrame | kDelayedCallAfterUpdate;

// The managed Coroutine object is finalized on the collector's thread: the hand-over of the
// record between it and the main thread's last release is decided under this lock.
EngineMutex& ManagedReferenceLock()
{
    static EngineMutex mutex;
    return mutex;
}

// The byte offset of a named field of a class, measured once per class.
struct FieldOffsetCache
{
    // The class the offset belongs to; null until a measurement has succeeded.
    MonoClass* klass = nullptr;
    uint32_t offset = 0;

    // False for a null class or a missing field, in which case the offset must not be used. A
    // failure is not remembered, so the next call searches again.
    bool Measure(MonoClass* owner, const char* name)
    {
        if (owner == nullptr)
            return false;
        if (owner != klass)
        {
            MonoClassField* field = scripting_class_get_field_from_name(owner, name);
            if (field == nullptr)
                return false;
            klass = owner;
            offset = scripting_field_get_offset(field);
        }
        return true;
    }
};

// The offset counts from the start of the object. Nothing checks T against the field's managed
// type, so the caller must name the right one.
template<class T> T& FieldAt(MonoObject* object, uint32_t offset)
{
    return *reinterpret_cast<T*>(reinterpret_cast<char*>(object) + offset);
}

// One cache for each field, since a cache remembers a single class and offset.
FieldOffsetCache s_CoroutinePointer;
FieldOffsetCache s_WaitSeconds;
FieldOffsetCache s_StepFailureException;

void FreeRecord(Coroutine* coroutine) { KAVRI_DELETE(coroutine, kMemMono); }
} // namespace

void Coroutine::Unlink()
{
    // previousLink holds the address of whichever pointer leads to this record, so the first
    // record of a list needs no special case. Null means it is in no list, which makes a second
    // call harmless.
    if (previousLink == nullptr)
        return;
    *previousLink = next;
    if (next != nullptr)
        next->previousLink = previousLink;
    next = nullptr;
    previousLink = nullptr;
}

bool Coroutine::HasStartingMethodName(const char* name) const
{
    if (!startingMethod.IsValid() || name == nullptr)
        return false;
    const char* own = scripting_method_get_name(startingMethod.method);
    return own != nullptr && std::strcmp(own, name) == 0;
}

void Coroutine::SetStepMethods(const ScriptingMethodMono& moveNextMethod, const ScriptingMethodMono& currentMethod)
{
    moveNext = moveNextMethod;
    current = currentMethod;
    const CommonScriptingClasses* common = GetCommonScriptingClassesPtr();
    // Step recognises the end and a failure by these two classes; were one missing, its marker
    // object would pass for a yielded value. Without the thunk, Step uses the two methods stored
    // above.
    stepThunk = common != nullptr && common->coroutineStepEnd != nullptr && common->coroutineStepFailure != nullptr
                    ? GetCoroutineStepThunk(common->coroutineStep.method)
                    : nullptr;
}

// The class that declares moveNext decides for both calls, so FetchCurrent relies on current
// belonging to the same enumerator.
MonoObject* Coroutine::InvocationTarget() const
{
    // The methods of a value type work on the value itself: handed the box, they would read and
    // write its header instead.
    if (MonoApi::mono_class_is_valuetype(MonoApi::mono_method_get_class(moveNext.method)))
        return static_cast<MonoObject*>(MonoApi::mono_object_unbox(enumerator));
    return enumerator;
}

void Coroutine::LogThrownException(MonoObject* exception) const
{
    Scripting::LogException(exception, owner != nullptr ? owner->GetInstanceID() : 0);
}

// A null value with kStepYielded means either that null was yielded or that the coroutine was
// stopped during the step. An exception from MoveNext counts as kStepEnded, one from Current as
// kStepCurrentFailed; Resume wakes a waiting coroutine only for the former.
Coroutine::StepOutcome Coroutine::Step(MonoObject*& value)
{
    value = nullptr;
    if (stepThunk != nullptr)
    {
        MonoObject* exception = nullptr;
        MonoObject* result = stepThunk(enumerator, &exception);
        if (exception != nullptr)
        {
            LogThrownException(exception);
            return kStepEnded;
        }
        // A yielded null comes back as a null result, and must be sorted out before the class of
        // the result is read.
        if (result == nullptr)
            return kStepYielded;
        const CommonScriptingClasses* common = GetCommonScriptingClassesPtr();
        MonoClass* klass = scripting_object_get_class(result);
        if (common == nullptr || klass == common->coroutineStepEnd)
            return kStepEnded;
        if (klass == common->coroutineStepFailure)
        {
            // The thrown exception travels in a field of the marker object. If the field cannot be
            // found nothing is logged, but the outcome stays the same.
            if (s_StepFailureException.Measure(klass, "m_Exception"))
                LogThrownException(FieldAt<MonoObject*>(result, s_StepFailureException.offset));
            return kStepCurrentFailed;
        }
        value = result;
        return kStepYielded;
    }
    if (!CallMoveNext())
        return kStepEnded;
    // Stopped or released while stepping: its Current is not asked for.
    if (refCount == 1 || owner == nullptr)
        return kStepYielded;
    return FetchCurrent(value) ? kStepYielded : kStepCurrentFailed;
}

bool Coroutine::CallMoveNext()
{
    ScriptingInvocationNoArgs invocation(moveNext);
    invocation.object = InvocationTarget();
    if (owner != nullptr)
    {
        invocation.contextInstanceID = owner->GetInstanceID();
        invocation.contextClass = owner->GetClass();
    }
    MonoObject* exception = nullptr;
    // An exception gives false just as a finished enumerator does, so the caller cannot tell the
    // two apart.
    return invocation.InvokeBoolWithException(&exception) && exception == nullptr;
}

// Needs a non-null owner, which Step has checked after MoveNext returned. On failure only the
// returned false counts, not what value holds.
bool Coroutine::FetchCurrent(MonoObject*& value)
{
    ScriptingInvocationNoArgs invocation(current);
    invocation.object = InvocationTarget();
    invocation.contextInstanceID = owner->GetInstanceID();
    invocation.contextClass = owner->GetClass();
    value = invocation.Invoke();
    return invocation.exception == nullptr;
}

void Coroutine::Resume()
{
    // Managed code may stop this very coroutine during the step; the extra reference keeps the
    // record alive until the step has returned.
    Retain();
    MonoObject* value = nullptr;
    const StepOutcome outcome = Step(value);
    // Read before the release, as the fields may be gone after it. Stepped by a delayed call, the
    // count is normally 1 + 1 = 2 here; if the step dropped the other reference it is 1, and the
    // release below is the last.
    const bool lastReference = refCount == 1;
    Release(this);
    // Stopped or released while stepping: the record may be gone.
    if (lastReference)
        return;
    if (outcome == kStepYielded)
    {
        // Without an owner the coroutine was stopped, so no new wait is set up although others
        // still hold references.
        if (owner != nullptr)
            HandleYieldedValue(value);
        return;
    }
    // After a failed Current a waiting coroutine stays linked; the last Release of this record
    // lets go of it without resuming it.
    if (outcome == kStepCurrentFailed || successor == nullptr)
        return;
    // Both links are cleared before the resume, because the resumed coroutine may start waiting
    // for another one at once. The reference taken when it began to wait is given back at the end.
    Coroutine* waiting = successor;
    waiting->awaited = nullptr;
    successor = nullptr;
    if (waiting->owner != nullptr)
        waiting->Resume();
    Release(waiting);
}

void Coroutine::ScheduleWait(float delay, int mode)
{
    DelayedCallManager& delayed = GetDelayedCallManager();
    // Stepped by its own wait (the usual case): that call is scheduled again and keeps the
    // reference it holds.
    if (delayed.RescheduleRunningCall(&ResumeCoroutineCallback, this, delay, mode))
        return;
    // This reference belongs to the scheduled call, which returns it through
    // ReleaseCoroutineCallback.
    Retain();
    delayed.CallDelayed(&ResumeCoroutineCallback, owner->GetInstanceID(), delay, this, 0.0F, &ReleaseCoroutineCallback,
                        mode);
}

void Coroutine::HandleYieldedValue(MonoObject* value)
{
    if (value == nullptr)
    {
        ScheduleWait(0.0F, kNextFrameMode);
        return;
    }
    const CommonScriptingClasses* common = GetCommonScriptingClassesPtr();
    MonoClass* klass = scripting_object_get_class(value);
    if (common == nullptr)
    {
        ScheduleWait(0.0F, kNextFrameMode);
        return;
    }
    if (common->waitForSeconds != nullptr && scripting_class_is_subclass_of(klass, common->waitForSeconds))
    {
        // The offset measured on the base class also holds for subclasses. If the field is missing
        // the delay is 0, so the coroutine continues in the next frame.
        const float seconds = s_WaitSeconds.Measure(common->waitForSeconds, "m_Seconds")
                                  ? FieldAt<float>(value, s_WaitSeconds.offset)
                                  : 0.0F;
        ScheduleWait(seconds, kNextFrameMode);
        return;
    }
    if (common->waitForFixedUpdate != nullptr && scripting_class_is_subclass_of(klass, common->waitForFixedUpdate))
    {
        ScheduleWait(0.0F, kDelayedCallFixedStep);
        return;
    }
    if (common->waitForEndOfFrame != nullptr && scripting_class_is_subclass_of(klass, common->waitForEndOfFrame))
    {
        ScheduleWait(-1.0F, kDelayedCallEndOfFrame);
        return;
    }
    if (common->coroutine != nullptr && scripting_class_is_subclass_of(klass, common->coroutine))
    {
        // A null record or the coroutine itself falls through the tests below to the wait for the
        // next frame.
        Coroutine* other = GetCoroutineFromManaged(value);
        // A coroutine cannot wait for itself: that wait would never end and would hold its own
        // reference; it resumes next frame instead.
        if (other != nullptr && other != this)
        {
            if (other->isFinished)
            {
                // Nothing is left to wait for, so the next step runs immediately, nested inside
                // the current Resume.
                ResumeCoroutineCallback(owner, this);
            }
            else if (other->successor != nullptr)
            {
                DebugStringToFile("Another coroutine is already waiting for this coroutine!\nCurrently only one "
                                  "coroutine can wait for another coroutine!",
                                  0, __FILE__, __LINE__, kLog, owner->GetInstanceID());
            }
            else
            {
                // The reference goes with the successor link. The awaited pointer back carries
                // none; it only lets Release undo the link.
                Retain();
                other->successor = this;
                awaited = other;
            }
            return;
        }
    }
    // False, for instance because the operation is already done, lets the value go on to the tests
    // below.
    if (common->asyncOperation != nullptr && scripting_class_is_subclass_of(klass, common->asyncOperation) &&
        WaitForAsyncOperationFromCoroutine(*this, value))
        return;
    // A yielded download resumes the coroutine in the first frame after it is done.
    if (common->www != nullptr && scripting_class_is_subclass_of(klass, common->www) &&
        WaitForDownloadFromCoroutine(*this, value))
        return;
    // Any other value, such as a boxed number, waits one frame like null.
    ScheduleWait(0.0F, kNextFrameMode);
}

void Coroutine::Release(Coroutine* coroutine)
{
    // A count going from 2 to 1 ends here; only the step from 1 to 0 tears the record down. A
    // count already at zero is left alone, so the teardown does not run twice.
    if (coroutine->refCount <= 0 || --coroutine->refCount > 0)
        return;
    // The waiting coroutine is not resumed, it only loses the reference this link held, which may
    // tear it down in turn.
    if (Coroutine* waiting = coroutine->successor)
    {
        coroutine->successor = nullptr;
        waiting->awaited = nullptr;
        Release(waiting);
    }
    // Otherwise the awaited coroutine would later resume a record that no longer exists.
    if (coroutine->awaited != nullptr)
    {
        coroutine->awaited->successor = nullptr;
        coroutine->awaited = nullptr;
    }
    coroutine->Unlink();
    if (coroutine->enumeratorHandle != 0)
    {
        // The handle has to be freed explicitly, or it would go on keeping its target from the
        // collector.
        scripting_gchandle_free(coroutine->enumeratorHandle);
        coroutine->enumeratorHandle = 0;
    }
    coroutine->enumerator = nullptr;
    bool heldByManaged;
    {
        // Finished and the hold are read together: a finalizer frees only a finished record.
        EngineMutex::AutoLock lock(ManagedReferenceLock());
        coroutine->isFinished = true;
        heldByManaged = coroutine->hasManagedReference;
    }
    // If a managed object still points here, the memory stays until ReleaseManagedReference frees
    // it.
    if (!heldByManaged)
        FreeRecord(coroutine);
}

void Coroutine::ReleaseManagedReference(Coroutine* coroutine)
{
    if (coroutine == nullptr)
        return;
    EngineMutex::AutoLock lock(ManagedReferenceLock());
    if (!coroutine->hasManagedReference)
        return;
    // Still in use by native code: only the flag is dropped, and the last Release then finds it
    // false and frees the record.
    if (!coroutine->isFinished)
    {
        coroutine->hasManagedReference = false;
        return;
    }
    // Release unlinks a record before marking it finished, so a finished one is not expected in a
    // list; this is only logged.
    if (coroutine->IsInList())
        ErrorString("coroutine->IsInList()");
    FreeRecord(coroutine);
}

void ResumeCoroutineCallback(Object* owner, void* userData)
{
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    // The owner handed in must still be the coroutine's own. A stopped coroutine has none, so it
    // is reported and not stepped.
    if (owner == nullptr || static_cast<Object*>(coroutine->owner) != owner)
    {
        ErrorString("Coroutine continue failure");
        return;
    }
    coroutine->Resume();
}

void ReleaseCoroutineCallback(void* coroutine) { Coroutine::Release(static_cast<Coroutine*>(coroutine)); }

// Takes no reference for the caller. Null also when the class table is not filled or the class has
// no such field.
Coroutine* GetCoroutineFromManaged(MonoObject* managedCoroutine)
{
    const CommonScriptingClasses* common = GetCommonScriptingClassesPtr();
    if (managedCoroutine == nullptr || common == nullptr || !s_CoroutinePointer.Measure(common->coroutine, "m_Ptr"))
        return nullptr;
    return FieldAt<Coroutine*>(managedCoroutine, s_CoroutinePointer.offset);
}

MonoObject* CreateManagedCoroutine(Coroutine* coroutine)
{
    const CommonScriptingClasses* common = GetCommonScriptingClassesPtr();
    // On each failure path the managed hold stays unset, so the last Release frees the record
    // itself.
    if (coroutine == nullptr || common == nullptr || !s_CoroutinePointer.Measure(common->coroutine, "m_Ptr"))
        return nullptr;
    MonoObject* managed = scripting_object_new(common->coroutine);
    if (managed == nullptr)
        return nullptr;
    FieldAt<Coroutine*>(managed, s_CoroutinePointer.offset) = coroutine;
    EngineMutex::AutoLock lock(ManagedReferenceLock());
    // From here on the record's memory must last until the managed object gives it up, even if the
    // coroutine finishes first.
    coroutine->hasManagedReference = true;
    return managed;
}
