#pragma once
// Where the running executable lives.
#include "Runtime/Foundation/Containers/KavriString.h"

// The executable's canonical absolute path; empty when it cannot be determined. A program that a
// loader of another system runs (the Winelib player, whose process image is Wine's loader) names
// its own module once at start with SetApplicationPath, before any other thread starts.
KavriStr GetApplicationPath();
void SetApplicationPath(const KavriStr& path);
// The folder holding the executable: the path up to (not including) its last "/".
KavriStr GetApplicationFolder();
