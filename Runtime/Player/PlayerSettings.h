#pragma once
// The global player settings. Until the object model and the settings loader exist this is
// the handful of values the runtime already reads: whether to write a player log, the
// company and product names, and the chosen colour space. It is absent (null) until the
// player's settings are loaded.
#include "Runtime/Foundation/Containers/KavriString.h"

struct PlayerSettings
{
    bool usePlayerLog = true;    // console output goes to the log file when set
    KavriStr companyName;
    KavriStr productName;
    int m_ActiveColorSpace = 0;  // 0 gamma, 1 linear
};

// The settings in effect, or null while they are not loaded.
PlayerSettings* GetPlayerSettingsPtr();
// Installs (or, with null, removes) the settings in effect; the pointer is not owned.
void SetPlayerSettings(PlayerSettings* settings);
