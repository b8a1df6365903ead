/*
 * Runs named script methods through the delayed-call manager. The component's instance ID and the
 * address of one callback mark an entry as a script invoke, and the copied name is its user data.
 * Scheduling hands that copy over together with the function that frees it, while cancelling and
 * querying search with the same callback and a name matcher.
 */
#include "Runtime/Mono/MonoBehaviourInvoke.h"
#include <cstring>
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/DelayedCalls/DelayedCallManager.h"

namespace
{
const float kMinimumRepeatRate = 0.00001F;
// Counted on the game clock, after Update and LateUpdate and in the fixed step.
const int kInvokeMode = kDelayedCallFixedStep | kDelayedCallAfterUpdate;

char* CopyName(const char* name)
{
    const size_t length = std::strlen(name);
    char* copy = static_cast<char*>(KAVRI_MALLOC(kMemMono, length + 1));
    std::memcpy(copy, name, length + 1);
    return copy;
}

void FreeName(void* name) { KAVRI_FREE(kMemMono, name); }

void InvokeCallback(Object* object, void* name)
{
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(object);
    if (behaviour->GetInstance() != nullptr)
        behaviour->CallMethodByName(static_cast<const char*>(name));
}

bool NameMatches(void* callName, void* wanted)
{
    return wanted == nullptr || std::strcmp(static_cast<const char*>(callName), static_cast<const char*>(wanted)) == 0;
}
} // namespace

// The limit itself is refused: 0.00001 fails, 0.00002 passes. Negative rates and NaN fail both
// comparisons.
bool IsValidInvokeRepeatRate(float repeatRate) { return repeatRate == 0.0F || repeatRate > kMinimumRepeatRate; }

bool InvokeDelayed(MonoBehaviour& behaviour, const char* name, float delay, float repeatRate)
{
    if (!IsValidInvokeRepeatRate(repeatRate))
        return false;
    // Reached after the rate check, so a refused call leaves no copied name behind; from here the
    // entry owns the copy and FreeName releases it.
    CallDelayed(&InvokeCallback, behaviour.GetInstanceID(), delay, CopyName(name != nullptr ? name : ""), repeatRate,
                &FreeName, kInvokeMode);
    return true;
}

void CancelInvoke(MonoBehaviour& behaviour, const char* name)
{
    if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
        delayed->CancelCallDelayed(behaviour.GetInstanceID(), &InvokeCallback, &NameMatches, const_cast<char*>(name));
}

bool IsInvoking(const MonoBehaviour& behaviour, const char* name)
{
    DelayedCallManager* delayed = GetDelayedCallManagerPtr();
    return delayed != nullptr &&
           delayed->HasDelayedCall(behaviour.GetInstanceID(), &InvokeCallback, &NameMatches, const_cast<char*>(name));
}
