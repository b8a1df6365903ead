#pragma once
// Where the running executable lives.
#include "Runtime/Foundation/Containers/KavriString.h"

// The executable's canonical absolute path; empty when it cannot be determined.
KavriStr GetApplicationPath();
// The folder holding the executable: the path up to (not including) its last "/".
KavriStr GetApplicationFolder();
