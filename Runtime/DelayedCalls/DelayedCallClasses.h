#pragma once
// Fills the class-table row of the delayed-call manager (98). Call before
// RegisterAllCoreClasses; calling again is harmless.
void RegisterDelayedCallClasses();
