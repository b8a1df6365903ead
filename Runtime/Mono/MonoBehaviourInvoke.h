#pragma once
// Invoke and InvokeRepeating: a parameterless script method called by name after a delay, once
// or repeatedly. A pending invoke is a delayed call on the component whose user data is its own
// copy of the method name; the method is looked up only when the call is due, and a missing one
// does nothing. Main thread only.
class MonoBehaviour;

// A repeat rate must be 0 (no repetition) or greater than 0.00001 seconds.
bool IsValidInvokeRepeatRate(float repeatRate);
// Schedules the call; false (nothing scheduled) for an invalid repeat rate, which the caller
// reports. A null name is taken as "".
bool InvokeDelayed(MonoBehaviour& behaviour, const char* name, float delay, float repeatRate);
// Cancels the component's pending invokes with that name (byte comparison), every one for null.
void CancelInvoke(MonoBehaviour& behaviour, const char* name);
// Whether a pending invoke with that name (any, for null) waits on the component.
bool IsInvoking(const MonoBehaviour& behaviour, const char* name);
