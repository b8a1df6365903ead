#pragma once
// The set behind DebugStringToFileOnce (declared in LogAssert.h). The start-up/clean-up
// registry creates it at start-up and destroys it at shutdown; both calls are idempotent.
void InitializePrintedOnceMessages();
void CleanupPrintedOnceMessages();
