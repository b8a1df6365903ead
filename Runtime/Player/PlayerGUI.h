#pragma once
// The player's side of the immediate-mode GUI: it makes the GUI manager with the engine (the
// screen size and cursor lock it asks for, the script components with OnGUI as its scripts),
// runs the queued events after the physics interpolation and the repaint after the cameras, and
// deletes it at shutdown.
void PlayerInitGUI();
void PlayerCleanupGUI();
// The queued events; then, when the game plays and the build settings ask for mouse messages,
// "SendMouseEvents"."DoSendMouseEvents" with whether the GUI used the mouse.
void PlayerSendGUIEvents(bool playing);
void PlayerRepaintGUI();
// The repaint of one tile of a super-sized screenshot: the GUI shifted by minus the tile's
// offset in normalised device units, as its cameras' projections are.
void PlayerRepaintGUITile(float offsetX, float offsetY);
