#pragma once
// The native record of a running coroutine and its stepping: MoveNext on the managed
// enumerator, then, from the yielded value, when to step again (next frame, after some game
// seconds, at the next fixed step, at the end of the frame, when another coroutine or an
// asynchronous operation finishes). Every wait is a delayed call on the owner (or a completion callback)
// that holds one reference and gives it back through its clean-up, so a cancelled wait releases
// the coroutine as a completed one does. Main thread only, except ReleaseManagedReference.
#include <cstdint>
#include "Runtime/Mono/CoroutineThunks.h"
#include "Runtime/Mono/MonoTypes.h"
#include "Runtime/Mono/ScriptingMethod.h"

class MonoBehaviour;
class Object;

struct Coroutine
{
    // What every step reads comes first, in one cache line: a frame steps thousands of records.
    MonoObject* enumerator = nullptr;
    // The direct entry point that steps it (MoveNext and Current in one call); null: the two are
    // called through the runtime's invoke.
    CoroutineStepThunk stepThunk = nullptr;
    MonoBehaviour* owner = nullptr;
    int32_t refCount = 0;
    bool hasManagedReference = false;
    bool isFinished = false;
    Coroutine* successor = nullptr; // the coroutine waiting for this one
    Coroutine* awaited = nullptr;   // the coroutine this one waits for
    // The owner's list of running coroutines (intrusive): the next record and the link that
    // points at this one (null when not listed).
    Coroutine* next = nullptr;
    Coroutine** previousLink = nullptr;
    uint32_t enumeratorHandle = 0;      // strong handle owned by the record
    ScriptingMethodMono startingMethod; // empty when started from an enumerator
    ScriptingMethodMono moveNext;
    ScriptingMethodMono current;

    bool IsInList() const { return previousLink != nullptr; }
    void Unlink();
    void Retain() { ++refCount; }

    // Sets the enumerator's two methods and the direct entry point that steps it.
    void SetStepMethods(const ScriptingMethodMono& moveNextMethod, const ScriptingMethodMono& currentMethod);

    // Steps once and schedules the next step from the yielded value.
    void Resume();
    // Drops one reference; at the last one the coroutine ends: its successor's wait is released,
    // it leaves its owner's list, its enumerator is let go, and the record is freed unless a
    // managed Coroutine object still refers to it.
    static void Release(Coroutine* coroutine);
    // The managed Coroutine object let go of the record (from its finalizer, on any thread).
    static void ReleaseManagedReference(Coroutine* coroutine);

    bool HasStartingMethodName(const char* name) const;
    bool HasEnumerator(MonoObject* other) const
    {
        return enumerator != nullptr && other != nullptr && enumerator == other;
    }

private:
    enum StepOutcome
    {
        kStepYielded,      // the yielded value (null included) is in the out-parameter
        kStepEnded,        // MoveNext answered false or threw (the exception is logged)
        kStepCurrentFailed // Current threw (the exception is logged)
    };
    StepOutcome Step(MonoObject*& value);
    bool CallMoveNext();
    // What the runtime's invoke takes as the enumerator (the stepping without thunks).
    MonoObject* InvocationTarget() const;
    // Logged against the owner, as the invocation logs it.
    void LogThrownException(MonoObject* exception) const;
    // False when Current threw.
    bool FetchCurrent(MonoObject*& value);
    void HandleYieldedValue(MonoObject* value);
    void ScheduleWait(float delay, int mode);
};

// The callback of every wait: steps the coroutine when the object is still its owner, else
// logs "Coroutine continue failure".
void ResumeCoroutineCallback(Object* owner, void* coroutine);
// The clean-up of every wait (Coroutine::Release).
void ReleaseCoroutineCallback(void* coroutine);

// The native record behind a managed Coroutine object (null for null or a released one).
Coroutine* GetCoroutineFromManaged(MonoObject* managedCoroutine);
// A new managed Coroutine object that refers to the record (which is flagged as held by it).
MonoObject* CreateManagedCoroutine(Coroutine* coroutine);
