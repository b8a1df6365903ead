#pragma once
// The player's runtime start-up and shut-down around everything else it does.

void InitializeRuntime();
void CleanupRuntime();
