#pragma once
// The screen's part of the player's start-up and shutdown: the window system (a real one for an
// interactive run with a display, the headless one otherwise), the screen settings from the
// command line and the player settings, and the display table; and the graphics device a
// windowed run gets while no drawing back-end is built into the player. The screen manager
// itself comes with the engine's initialisation (the platform table's CreateScreenManager).
struct AspectRatios;
class PlayerSettings;

// Before the engine starts: gives the input method the player's text-input state, chooses the
// window system (batch mode never asks for a display), reads the screen's command-line options
// and builds the display table. Answers whether a window system is up.
bool StartPlayerScreen(bool batchMode);
// The text the input method wrote (typed this frame, being composed) until an input manager
// takes these strings over.
struct ImeInputState;
ImeInputState& GetPlayerTextInput();
// Once the player settings are loaded: their window, resolution and full-screen defaults and
// the aspect ratios the mode list offers. Null settings leave the defaults of a game without
// settings.
void ApplyPlayerSettingsToScreen(const PlayerSettings* settings);
// After the engine is shut down: the window system's side of the windows goes, the headless
// back-end is back and the input method has no state to write to.
void StopPlayerScreen();

// Whether width:height is one of the ratios the game offers (4:3, 5:4, 16:10 and 16:9 each
// within 1%, any other shape through "Others").
bool IsAspectRatioOffered(const AspectRatios& offered, int width, int height);

// A windowed run while no drawing back-end (OpenGL, Direct3D) is built into the player and none
// is forced: the null device runs the game, so its window opens at the size asked for and shows
// nothing drawn (the threaded client alone draws nothing: it needs a back-end behind it).
// Answers whether the null device was chosen.
bool ChooseNullDeviceWithoutDrawingBackEnd();
