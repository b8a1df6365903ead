#pragma once
// Opening an address in the user's browser: the desktop's opener ("xdg-open", found on PATH) is
// started with the URL as its one argument, never through a shell, so no character of the URL
// can run a command. The call returns as soon as the opener has started; the opener runs on
// as a child of the system (started through an intermediate process that ends at once), so the
// frame loop never waits for the browser and no ended opener is left behind as a zombie.
#include "Runtime/Foundation/Containers/KavriString.h"

// False, with a console line, when the URL is empty or begins with "-" (the opener would take
// it for an option), or when the opener cannot be started ("OpenURL failed with error %i\n"
// with the system's error number). What the opener does with the URL is not waited for.
bool OpenURL(const KavriStr& url);
