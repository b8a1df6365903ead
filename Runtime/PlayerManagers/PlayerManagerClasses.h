#pragma once
// Fills the class-table rows of this library's core classes (TimeManager, PlayerSettings,
// BuildSettings). Call before RegisterAllCoreClasses; calling again is harmless.
void RegisterPlayerManagerClasses();
