/*
 * Pairs the IDs of two classes with their register functions and hands the pairs to
 * SetClassRegistrations; neither function is called here itself.
 */
#include "Runtime/AssetBundles/AssetBundleClasses.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleManifest.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"

void RegisterClass_AssetBundle();
void RegisterClass_AssetBundleManifest();

void RegisterAssetBundleClasses()
{
    SetClassRegistrations({
        {ClassID(AssetBundle), &RegisterClass_AssetBundle},
        {ClassID(AssetBundleManifest), &RegisterClass_AssetBundleManifest},
    });
}
