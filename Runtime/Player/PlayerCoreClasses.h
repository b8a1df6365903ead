#pragma once
// The core classes of the player (TimeManager) and of every layer below it, handed to the
// object model's core class registration. Call before RegisterAllCoreClasses; calling again is
// harmless.
void RegisterPlayerCoreClasses();
