// KavriEngine.PlayerPrefs: integers, floats and texts by key in the player's per-user store.
// Keys and texts arrive as UTF-8 (null as ""). The store writes each set and delete as it is
// made, so a value survives even a player that does not shut down cleanly; a write that failed
// stays pending, and a setter answers false when its value could not be made durable.
#include "Platform/Windows/Services/PlayerPrefs.h"
#include "Runtime/Mono/ICallString.h"
#include "Runtime/Mono/ScriptingWrappers.h"

namespace
{
bool SavedWhenStored(bool stored) { return stored && PlayerPrefsSaveRegistry(); }

bool PlayerPrefs_CUSTOM_TrySetInt(ICallString key, int value)
{
    return SavedWhenStored(PlayerPrefsSetIntRegistry(key.ToUTF8(), value));
}

bool PlayerPrefs_CUSTOM_TrySetFloat(ICallString key, float value)
{
    return SavedWhenStored(PlayerPrefsSetFloatRegistry(key.ToUTF8(), value));
}

bool PlayerPrefs_CUSTOM_TrySetSetString(ICallString key, ICallString value)
{
    return SavedWhenStored(PlayerPrefsSetStringRegistry(key.ToUTF8(), value.ToUTF8()));
}

int PlayerPrefs_CUSTOM_GetInt(ICallString key, int defaultValue)
{
    return PlayerPrefsGetIntRegistry(key.ToUTF8(), defaultValue);
}

float PlayerPrefs_CUSTOM_GetFloat(ICallString key, float defaultValue)
{
    return PlayerPrefsGetFloatRegistry(key.ToUTF8(), defaultValue);
}

MonoString* PlayerPrefs_CUSTOM_GetString(ICallString key, ICallString defaultValue)
{
    return scripting_string_new_str(PlayerPrefsGetStringRegistry(key.ToUTF8(), defaultValue.ToUTF8()));
}

bool PlayerPrefs_CUSTOM_HasKey(ICallString key) { return PlayerPrefsHasKeyRegistry(key.ToUTF8()); }

void PlayerPrefs_CUSTOM_DeleteKey(ICallString key) { SavedWhenStored(PlayerPrefsDeleteKeyRegistry(key.ToUTF8())); }

void PlayerPrefs_CUSTOM_DeleteAll() { PlayerPrefsDeleteAllRegistry(); }

// Every change is saved as it is made; this saves whatever an earlier failed save left.
void PlayerPrefs_CUSTOM_Save() { PlayerPrefsSaveRegistry(); }
} // namespace
