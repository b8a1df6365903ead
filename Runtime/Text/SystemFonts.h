#pragma once
// The fonts installed on the machine: the folders fontconfig scans, the font files in them, and
// the families tried when none of a font's own names has a character.
#include <string>
#include <vector>

// The font folders fontconfig is configured with (each folder's sub-folders are listed too).
std::vector<std::string> GetSystemFontFolders();

// The font files directly in the folders: entries whose extension, lowered, is exactly "ttf",
// "ttc", "otf" or "dfont", per folder in ascending byte order of their paths.
std::vector<std::string> ListFontFilesInFolders(const std::vector<std::string>& folders);

// The font files of the system font folders.
std::vector<std::string> GetSystemFontFiles();

// Families tried, in this order and with the requested style, after a font's own names. The
// first is the default family: the player's default font has no installed face of its own name.
const std::vector<std::string>& GetFallbackFontFamilies();
