#pragma once
// The software cursor: a game's cursor texture that the player draws itself over the frame, at
// the mouse position less the hotspot, at the texture's size in screen pixels, after the GUI's
// repaint. The platform says which texture and hotspot are in use
// (PlatformServices::GetSoftwareCursor); it is drawn only while the mouse is over the game area,
// the cursor is shown and not locked. Main thread, during the frame's rendering.

// Draws the cursor when there is one to draw.
void DrawSoftwareCursor();

// Where the cursor's texture goes, in screen pixels from the top-left corner: the mouse position
// (viewport pixels from the bottom left) moved up and left by the hotspot.
struct SoftwareCursorRect
{
    float x, y, width, height;
};
SoftwareCursorRect PlaceSoftwareCursor(float mouseX, float mouseY, int screenHeight, float hotspotX, float hotspotY,
                                       int textureWidth, int textureHeight);
