// The names of a bundle's files.
#include "Runtime/AssetBundles/AssetBundleFileNames.h"

#include "Runtime/Foundation/Utility/PathNameUtility.h"

namespace
{
bool StartsWith(const KavriStr& text, const char* prefix)
{
    // A text shorter than the prefix compares unequal, so "CA" does not match "CAB" and an empty
    // name matches none of the prefixes.
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}
} // namespace

bool IsBundleFileName(const KavriStr& name)
{
    return StartsWith(name, "BuildPlayer-") || StartsWith(name, "CustomAssetBundle") || StartsWith(name, "CAB");
}

KavriStr GetArchiveMountName(const KavriStr& firstFileName)
{
    if (StartsWith(firstFileName, "CustomAssetBundle") || StartsWith(firstFileName, "CAB"))
        return firstFileName + "/";
    // "BuildPlayer-Main.sharedAssets" gives "BuildPlayer-Main/", whereas the branch above keeps
    // any extension as part of the folder name.
    if (StartsWith(firstFileName, "BuildPlayer"))
        return DeletePathNameExtension(GetLastPathNameComponent(firstFileName)) + "/";
    return KavriStr();
}

KavriStr GetArchivePathPrefix(const KavriStr& firstFileName)
{
    return "archive:/" + GetArchiveMountName(firstFileName);
}

bool IsSerializedFileName(const KavriStr& path)
{
    const KavriStr extension = GetPathNameExtension(GetLastPathNameComponent(path));
    // "CAB-1" and "BuildPlayer-Main.sharedAssets" pass; "CAB-1.resource" does not.
    return extension.empty() || extension == "assets" || extension == "sharedAssets";
}
