#pragma once
// Test-only internal calls of KavriBindingTests.Scene and KavriBindingTests.Services: game
// objects made natively, and the host services (strings, exceptions, arrays) called directly.
void RegisterBindingTestHooks();
// The immediate-mode and rendering-asset tests' own calls (RenderingExtrasTestHooks.cpp), which
// RegisterBindingTestHooks registers too.
void RegisterRenderingExtrasTestHooks();
// The input tests' own calls (InputTestHooks.cpp), which RegisterBindingTestHooks registers too.
void RegisterInputTestHooks();
// The GUI tests' own calls (GUITestHooks.cpp), which RegisterBindingTestHooks registers too.
void RegisterGUITestHooks();
// The canvas tests' own calls (UITestHooks.cpp), which RegisterBindingTestHooks registers too.
void RegisterUITestHooks();
