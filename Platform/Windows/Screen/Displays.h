#pragma once
// The display table: at most eight monitors attached to the desktop, ordered left to right
// (top to bottom on a tie) unless "multidisplay" keeps the enumeration order. Display 0 is shown
// by the main window; scripts activate further displays, move them and ask which display lies
// under a mouse position (activation: DisplayActivation.h). Built at engine start, read on the
// main thread.
#include "External/Win32/WindowMessages.h"

enum
{
    kMaxDisplays = 8
};

// One display. Sizes and positions are pixels on the virtual screen.
struct DisplayInfo
{
    HWND window;     // the window that shows the display (display 0: the main window)
    int index;       // enumeration number
    int deviceIndex; // the graphics device's display slot (the same number)
    int nativeWidth, nativeHeight;
    int width, height;   // the display window's size; initially the native size
    int left, top;       // the monitor's position
    int x, y;            // the display window's position; initially left and top
    int refreshRate;     // requested on activation; 0 = default
    char deviceName[32]; // the last byte is always zero
    bool connected;      // a monitor was found for the output
    bool active;         // the display is rendered to
    bool firstEnumerated;
};

// Builds the table from the window system's outputs (a ninth one and later are ignored).
bool EnumerateDisplays();
int GetDisplayCount();
int GetPrimaryDisplayIndex();
// Null when the index is outside the table.
const DisplayInfo* GetDisplayInfo(int index);
bool IsDisplayActive(int index);
// The native size; the outputs are untouched outside the table.
void GetDisplaySystemExtent(int index, int& width, int& height);
// The entry to change, for activation (DisplayActivation.h); null outside the table.
DisplayInfo* GetDisplayEntry(int index);
// Counts one more display activated by scripts and hands the table to the cameras.
void NoteDisplayActivated();
// Moves the display's window and records its new size and place; always false.
bool SetDisplayParams(int index, int width, int height, int x, int y);
// (x, y) are pixels with y upward from the bottom of display 0. Answers the active display
// under the point with the point relative to that display's bottom-left corner, or 0 with the
// outputs untouched when no active display holds it.
int RelativeMouseAt(int x, int y, int& relativeX, int& relativeY);
// Gives the scripts' Display class the table's indices 0 .. count - 1 (its "RecreateDisplayList");
// nothing while the scripting runtime is not up.
void RecreateManagedDisplayList();
// How many displays scripts have activated (the window procedure ignores resizes on Direct3D 9
// while any has been).
int GetActivatedDisplayCount();
