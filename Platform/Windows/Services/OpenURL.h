#pragma once
// Opening an address in the user's browser: the desktop's opener ("xdg-open") is started with
// the URL as its one argument, never through a shell, so no character of the URL can run a
// command.
#include "Runtime/Foundation/Containers/KavriString.h"

// False, with a console line, when the URL is empty or begins with "-" (the opener would take
// it for an option), when the opener cannot be started, or when it fails ("OpenURL failed with
// error %i\n" with its exit status). Waits for the opener, which hands the URL on and ends.
bool OpenURL(const KavriStr& url);
