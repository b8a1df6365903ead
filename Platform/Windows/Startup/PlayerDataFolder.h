#pragma once
// Where the player finds its game: the data folder beside the executable, and the log file.
//
// The data folder is "<executable name without extension>_Data" when it holds "mainData", else
// "Data" in the executable's folder when that holds "mainData", else none. Paths are UTF-8 with
// forward slashes.
#include "Runtime/Foundation/Containers/KavriString.h"

// The choice for an executable at applicationPath; empty when neither folder holds "mainData".
KavriStr FindDataFolder(const KavriStr& applicationPath);
// The choice for this process, made on the first call and kept for the run.
KavriStr GetDataFolder();
// "There should be '<executable name>_Data'\r\nfolder next to the executable".
KavriStr MakeMissingDataFolderMessage(const KavriStr& applicationPath);

// With "nolog": empty. Else the value of "logfile", or "output_log.txt" in the data folder when
// none (or an empty one) is given; the environment's "KAVRI_LOG_FILE" replaces a non-empty
// choice. The result is registered as the log file and an existing file of that name is deleted,
// so every run begins a new log.
KavriStr ChooseLogFilePath(const KavriStr& dataFolder);
