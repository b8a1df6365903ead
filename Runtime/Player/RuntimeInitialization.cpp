#include "Runtime/Player/RuntimeInitialization.h"

void InitializeRuntime()
{
}

void CleanupRuntime()
{
}
