#pragma once
// The game's folders: its data folder and the per-user folders named after the player
// settings' company and product. The names follow whatever settings manager-context slot 0
// holds at the time of the question; folders are tested and made through the virtual file
// system once it exists (plain stat and mkdir before).
#include <string_view>
#include "Runtime/Foundation/Containers/KavriString.h"

// The player's data folder, as start-up chose it (empty until then).
void SetApplicationDataPath(std::string_view folder);
KavriStr GetApplicationDataPath();
// The data folder's "StreamingAssets" folder.
KavriStr GetStreamingAssetsPath();
// Company name / product name, each made safe by the legacy or the current rule
// (MakeFolderNameSafeLegacy, MakeFolderNameSafe); empty names without settings.
KavriStr GetCompanyProductFolder(bool legacy);
// The per-user persistent-data folder and the temporary-cache folder of this game, under the
// per-user data base ($XDG_DATA_HOME, else $HOME/.local/share) and the temporary folder ($TMPDIR,
// else /tmp): the folder an earlier version created under the legacy names when it exists, else
// the one under the current names, created with its parents. Empty when there is no base
// folder or the folder cannot be created.
KavriStr GetPersistentDataPath();
KavriStr GetTemporaryCachePath();
