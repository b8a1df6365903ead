#pragma once
// The mouse cursor a game shows: its default cursor (from the player settings), the cursor in
// use, and a cache of hardware cursors per texture, so switching between a few textures does not
// rebuild them. A hardware cursor is a system cursor built from the texture's pixels; a software
// cursor is drawn by the engine at the mouse position. Main thread only.
#include <cstdint>
#include "External/Win32/WindowMessages.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct HCURSOR__;
typedef HCURSOR__* HCURSOR;

// The texture as the cursor code sees it: its device ID (the cache key), the object's instance
// ID (a software cursor keeps it) and its pixels.
struct CursorTexture
{
    TextureID id;
    int instanceID = 0;
    int width = 0, height = 0;     // the texture data's size
    const uint8_t* rgba = nullptr; // width * height RGBA pixels, rows top to bottom
};

struct CursorEntry
{
    HCURSOR handle = nullptr; // null for a software cursor
    int softwareTexture = 0;  // instance ID of a software cursor's texture; 0 for none
    float hotspotX = 0.0f, hotspotY = 0.0f;
};

// Cursor modes as scripts pass them; other values are stored like automatic.
enum CursorMode
{
    kCursorModeAuto = 0, // hardware
    kCursorModeForceSoftware = 1
};

void SetDefaultCursor(const CursorTexture* texture, float hotspotX, float hotspotY);
void SetGameCursor(const CursorTexture* texture, float hotspotX, float hotspotY, int mode);
// Shows the current cursor while the mouse is over the game area.
void ApplyCursor();
// WM_SETCURSOR and WM_MOUSEMOVE over the game area apply the cursor; true for WM_SETCURSOR then.
bool HandleCursorMessage(UINT message);
// The software cursor's texture (0 for none) and hotspot, for the engine's cursor drawing.
int GetCurrentCursorTexture();
void GetCurrentCursorHotspot(float& x, float& y);
const CursorEntry& GetCurrentCursor();
void DestroyCursors();

// Mode 1 keeps the texture; otherwise a hardware cursor at the system's cursor size, with the
// hotspot scaled from the texture's size to it. An empty texture gives no handle.
CursorEntry CreateCursorFromTexture(const CursorTexture& texture, float hotspotX, float hotspotY, int mode);
// RGBA pixels to a system cursor; the hotspot is truncated toward zero and kept inside the image.
HCURSOR CreateCursorFromPixels(const uint8_t* rgba, int width, int height, float hotspotX, float hotspotY);

bool CompareApproximately(float a, float b, float epsilon);
