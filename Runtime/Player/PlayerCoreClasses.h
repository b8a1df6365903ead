#pragma once
// Fills the class-table rows of every library the player links (each library's registration
// function). Call before RegisterAllCoreClasses; calling again is harmless.
void RegisterPlayerCoreClasses();
