#pragma once
// The core classes of the player's managers (TimeManager, the settings) and of every layer
// below them, handed to the object model's core class registration. Call before
// RegisterAllCoreClasses; calling again is harmless.
void RegisterPlayerCoreClasses();
