/*
 * Turns a delayed destroy into a one-shot entry of the delayed-call manager, keyed by instance ID
 * rather than by pointer, whose callback destroys the object it is handed.
 */
#include "Runtime/DelayedCalls/DelayedDestruction.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/DelayedCalls/DelayedCallManager.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"

namespace
{
void DestroyObjectHighLevelCallback(Object* object, void*) { DestroyObjectHighLevel(object, false); }
} // namespace

void DestroyObjectDelayed(Object* object, float delaySeconds)
{
    const int instanceID = object != nullptr ? object->GetInstanceID() : 0;
    DelayedCallManager* manager = GetDelayedCallManagerPtr();
    if (manager == nullptr)
    {
        // Only before the global managers are loaded; nothing can be scheduled then.
        DebugStringToFile("Delayed destruction is not available before the delayed-call manager exists.", 0, __FILE__,
                          __LINE__, kError, instanceID);
        return;
    }
    // With no user data there is nothing to clean up; of the fixed-step and after-update passes,
    // the first to find the entry due runs it.
    manager->CallDelayed(&DestroyObjectHighLevelCallback, instanceID, delaySeconds, nullptr, 0.0F, nullptr,
                         kDelayedCallFixedStep | kDelayedCallAfterUpdate | kDelayedCallOnClear);
}
