/*
 * Locates the game's data folder from the executable's path, words the message for when there is
 * none, and picks the log file's path. A folder counts only if it holds the main data file, and an
 * empty path stands for not found.
 */
#include "Platform/Windows/Startup/PlayerDataFolder.h"

#include <unistd.h>
#include "Runtime/Foundation/Logging/ConsoleWriter.h"
#include "Runtime/Foundation/Utility/ApplicationPaths.h"
#include "Runtime/Foundation/Utility/CommandLine.h"
#include "Runtime/Foundation/Utility/PathNameUtility.h"
#include "Runtime/SerializationTransfer/FileSystem/FileOperations.h"

namespace
{
bool HoldsMainData(const KavriStr& folder) { return IsFileCreated(AppendPathName(folder, "mainData")); }
} // namespace

KavriStr FindDataFolder(const KavriStr& applicationPath)
{
    if (applicationPath.empty())
        return KavriStr();
    // "/games/Demo.x86" leads to "/games/Demo_Data", which is tried before "/games/Data".
    KavriStr named = DeletePathNameExtension(applicationPath);
    named += "_Data";
    if (HoldsMainData(named))
        return named;
    const KavriStr plain = AppendPathName(DeleteLastPathNameComponent(applicationPath), "Data");
    if (HoldsMainData(plain))
        return plain;
    return KavriStr();
}

KavriStr GetDataFolder()
{
    // Searched once; an empty result is kept as well, so a folder added later is not noticed.
    static const KavriStr folder = FindDataFolder(GetApplicationPath());
    return folder;
}

KavriStr MakeMissingDataFolderMessage(const KavriStr& applicationPath)
{
    KavriStr message("There should be '");
    message += DeletePathNameExtension(GetLastPathNameComponent(applicationPath));
    // Both forms the player looks for, each holding the game's "mainData".
    message += "_Data'\r\nfolder next to the executable (or one named 'Data'), holding the game's 'mainData'";
    return message;
}

KavriStr ChooseLogFilePath(const KavriStr& dataFolder)
{
    KavriStr path;
    if (!HasARGV("nolog"))
    {
        path = GetFirstValueForARGV("logfile");
        if (path.empty())
            path = AppendPathName(dataFolder, "output_log.txt");
    }
    // With "nolog" the path handed over is empty. The returned path, not the requested one, is
    // used from here on.
    path = SetLogFilePath(path);
    // unlink removes a file only: a log path naming a folder by mistake never deletes the folder.
    if (!path.empty())
        ::unlink(path.c_str());
    return path;
}
