#pragma once
// Where the running executable lives.
#include "Runtime/Foundation/Containers/KavriString.h"

// The executable's canonical absolute path; empty when it cannot be determined.
KavriStr GetApplicationPath();
// A program that a loader runs (the Winelib player, whose kernel executable is Wine's) names its
// own path here before anything asks; GetApplicationPath then answers it.
void SetApplicationPath(const KavriStr& path);
// The folder holding the executable: the path up to (not including) its last "/".
KavriStr GetApplicationFolder();
