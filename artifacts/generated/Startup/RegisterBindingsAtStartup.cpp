// Linked into the player as an object file (never dropped by the linker): hands the scripting
// host the registration of every internal call before main runs, so the runtime's start-up
// registers them once the root domain exists.
#include "artifacts/generated/BoundScriptingHost.h"

namespace
{
const bool s_Installed = (InstallScriptingBindings(), true);
} // namespace
