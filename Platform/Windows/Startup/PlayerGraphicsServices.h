#pragma once
// What the player starts once its graphics device is up and stops at shutdown: the player
// settings' default cursor, the hardware statistics report (sent only when the game and the
// player's configuration allow it, never in batch mode) and the remote screen module.
struct HardwareStatsGameInfo;
class PlayerSettings;

void StartPlayerGraphicsServices();
// The settings' default cursor: a system cursor made from its texture (loaded with the global
// managers' references, so read once the device exists) at the settings' hotspot, or the system
// arrow when the settings name no texture.
void ApplyDefaultCursorFromSettings(const PlayerSettings& settings);
// Waits for a report still in transfer and frees it.
void StopPlayerGraphicsServices();

// What the report takes from the game: the player settings' analytics choice and names, the
// build settings' version and the desktop's size.
HardwareStatsGameInfo CollectHardwareStatsGameInfo();
