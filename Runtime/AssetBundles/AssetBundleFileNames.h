#pragma once
// The names of a bundle's files and the paths they are loaded under: every file of a bundle is
// "archive:/<mount name>/<file name>", the mount name coming from the bundle's first file.
#include "Runtime/Foundation/Containers/KavriString.h"

// "BuildPlayer-", "CustomAssetBundle" or "CAB" at the start (case-sensitive).
bool IsBundleFileName(const KavriStr& name);
// The folder a bundle's files are mounted under, from its first file's name: the whole name for
// "CustomAssetBundle"/"CAB" names, the last component without its extension for "BuildPlayer"
// names, each followed by "/"; empty for any other name.
KavriStr GetArchiveMountName(const KavriStr& firstFileName);
// "archive:/" followed by the mount name.
KavriStr GetArchivePathPrefix(const KavriStr& firstFileName);
// No extension, or exactly "assets" or "sharedAssets".
bool IsSerializedFileName(const KavriStr& path);
