#pragma once
// Tag names handed over by scripts.
#include "Runtime/Mono/MonoTypes.h"

// The tag number of a managed tag name. A null name raises System.NullReferenceException "Tag:
// tag name is null.", an unknown one KavriException "Tag: <name> is not defined."; neither
// returns then.
int ResolveTagForScriptOrRaise(MonoString* name);
