#include "Runtime/ObjectModel/Classes/AssetBundleClasses.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"

IMPLEMENT_PLACEHOLDER_CLASS(AssetBundle)
IMPLEMENT_PLACEHOLDER_CLASS(AssetBundleManifest)
