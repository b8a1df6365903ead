#include "Runtime/AssetBundles/AssetBundleClasses.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"

void RegisterClass_AssetBundle();

void RegisterAssetBundleClasses()
{
    SetClassRegistrations({
        {ClassID(AssetBundle), &RegisterClass_AssetBundle},
    });
}
