#include "Runtime/ObjectModel/Modules/GlobalCallbacks.h"

// Constant-initialised: every slot is null before any static initialiser runs, so modules may
// register from their own static initialisers.
static constinit GlobalCallbacks s_GlobalCallbacks;

GlobalCallbacks& GlobalCallbacks::Get() { return s_GlobalCallbacks; }
