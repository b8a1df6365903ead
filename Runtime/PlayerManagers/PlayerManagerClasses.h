#pragma once
// The core classes of this library (TimeManager, PlayerSettings, BuildSettings), handed to the
// object model's core class registration. Call before RegisterAllCoreClasses; calling again is
// harmless.
void RegisterPlayerManagerClasses();
