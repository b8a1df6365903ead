/*
 * Asks fontconfig for its font directories and lists the font files lying directly in them, judged
 * by extension alone without opening them. The system-wide list is the folder query fed into the
 * folder lister, which also works on folders given by a caller. A configuration or folder that
 * cannot be opened adds nothing instead of failing.
 */
#include "Runtime/Text/SystemFonts.h"
#include <dirent.h>
#include <fontconfig/fontconfig.h>
#include <algorithm>

namespace
{
std::string LoweredExtension(const std::string& path)
{
    const size_t dot = path.rfind('.');
    // A slash after the last dot means the dot belongs to a folder name, so "/fonts.d/readme" has
    // no extension.
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos)
        return std::string();
    std::string extension = path.substr(dot + 1);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return extension;
}

bool IsFontFileExtension(const std::string& extension)
{
    return extension == "ttf" || extension == "ttc" || extension == "otf" || extension == "dfont";
}
}

std::vector<std::string> GetSystemFontFolders()
{
    std::vector<std::string> folders;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr)
        return folders;
    FcStrList* list = FcConfigGetFontDirs(config);
    // The strings belong to the list, so each is copied before the list is closed.
    for (FcChar8* folder = FcStrListNext(list); folder != nullptr; folder = FcStrListNext(list))
        folders.emplace_back(reinterpret_cast<const char*>(folder));
    FcStrListDone(list);
    FcConfigDestroy(config);
    return folders;
}

std::vector<std::string> ListFontFilesInFolders(const std::vector<std::string>& folders)
{
    std::vector<std::string> files;
    for (const std::string& folder : folders)
    {
        DIR* directory = opendir(folder.c_str());
        if (directory == nullptr)
            continue;
        std::vector<std::string> entries;
        while (const dirent* entry = readdir(directory))
        {
            std::string path = folder;
            if (path.empty() || path.back() != '/')
                path += '/';
            path += entry->d_name;
            // Only entries reported as directories are turned away by type; links and entries of
            // unknown type are judged by extension.
            if (entry->d_type != DT_DIR && IsFontFileExtension(LoweredExtension(path)))
                entries.push_back(path);
        }
        closedir(directory);
        // readdir gives no fixed order. Sorting inside the loop keeps the caller's folder order
        // and makes the result repeatable.
        std::sort(entries.begin(), entries.end());
        files.insert(files.end(), entries.begin(), entries.end());
    }
    return files;
}

std::vector<std::string> GetSystemFontFiles() { return ListFontFilesInFolders(GetSystemFontFolders()); }

const std::vector<std::string>& GetFallbackFontFamilies()
{
    static const std::vector<std::string> families = {"DejaVu Sans",      "Liberation Sans", "Noto Sans",
                                                      "Noto Sans CJK SC", "DejaVu Serif",    "DejaVu Sans Mono",
                                                      "Unifont"};
    return families;
}
