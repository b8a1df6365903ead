#pragma once
// The delayed-call manager's class (98), handed to the object model's core class registration.
// Call before RegisterAllCoreClasses; calling again is harmless.
void RegisterDelayedCallClasses();
