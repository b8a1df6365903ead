#include "Runtime/ObjectModel/Classes/AssetBundleClasses.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include "Runtime/ObjectModel/Classes/StandInClasses.h"

IMPLEMENT_PLACEHOLDER_CLASS(AssetBundleManifest)

void RegisterAssetBundleStandIns()
{
    SetClassRegistrations({
        {ClassID(AssetBundleManifest), &RegisterClass_AssetBundleManifest},
    });
}
