#pragma once
// The process's command line and option queries. An option "name" is matched by an argument
// "-name", ASCII letters compared without case; its values are the arguments after it up to
// (not including) the next one that begins with "-".
#include <vector>
#include "Runtime/Foundation/Containers/KavriString.h"

// Keeps a copy of the arguments (argv[0], the program, included) and sets the batch-mode and
// automated flags from the options "batchmode" and "automated". Called once by the player's
// entry point, before other threads start.
void SetupArgv(int argc, const char* const* argv);

bool HasARGV(const char* name);
// The values of the first argument that matches; empty when the option is absent or has none.
std::vector<KavriStr> GetValuesForARGV(const char* name);
// The first of those values, or an empty string.
KavriStr GetFirstValueForARGV(const char* name);

// The arguments that are options ("-name"), as given, in order.
std::vector<KavriStr> GetARGVOptions();

bool IsBatchModeFlag();
// False in batch mode or in an automated run.
bool IsInteractiveSession();
