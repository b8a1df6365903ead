#pragma once
// Fills the player's hook table (Runtime/Player/PlayerHooks.h) with the platform's services
// (the start-up error text, the debugger prompt, the screen manager and the cursors), the
// device layer's start-up inputs (processors, memory, session, the settings' Direct3D 11 choice),
// what the remote screen and screenshots ask of the screen and the device, and the remote
// screen's engine class in place of the object model's stand-in.

void InstallPlayerPlatformHooks();

// Once per process, when "KAVRI_GIVE_CHANCE_TO_ATTACH_DEBUGGER" is set: a box that waits until
// it is dismissed, so a debugger can be attached.
void ShowAttachDebuggerPrompt();
