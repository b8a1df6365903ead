#pragma once
// Persistent yes/no flags of the player, kept as the text "yes" or "no" under the per-user
// registry key "Software\\Kavri\\KavriStandalone", one value per flag name.

// False when the flag cannot be stored.
bool SetStandaloneFlag(const char* name, bool value);
// "yes" gives true, "no" false; a missing flag or any other text gives the default.
bool GetStandaloneFlag(const char* name, bool defaultValue);
