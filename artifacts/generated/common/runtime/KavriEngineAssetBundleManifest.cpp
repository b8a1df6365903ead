// KavriEngine.AssetBundleManifest: the names, hashes and dependencies of the bundles built with
// the game, as new managed string arrays (self is the manifest, an engine object).
#include <vector>
#include "Runtime/AssetBundles/AssetBundleManifest.h"
#include "Runtime/Mono/ICallString.h"
#include "Runtime/Mono/ScriptingArrays.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"

namespace
{
// Each call resolves the managed self to its native manifest and asks it for the answer. For the
// list queries the manifest fills a local vector, which is then turned into a new managed string
// array, so scripts own the result and can change it without touching the manifest. The hash
// lookup returns its value directly, with no array.
MonoArray* AssetBundleManifest_CUSTOM_GetAllAssetBundles(MonoObject* self)
{
    std::vector<KavriStr> names;
    ScriptingSelf<AssetBundleManifest>(self).GetAllAssetBundles(names);
    return StringVectorToManagedArray(names);
}

MonoArray* AssetBundleManifest_CUSTOM_GetAllAssetBundlesWithVariant(MonoObject* self)
{
    std::vector<KavriStr> names;
    ScriptingSelf<AssetBundleManifest>(self).GetAllAssetBundlesWithVariant(names);
    return StringVectorToManagedArray(names);
}

Hash128 AssetBundleManifest_CUSTOM_GetAssetBundleHash(MonoObject* self, ICallString name)
{
    return ScriptingSelf<AssetBundleManifest>(self).GetAssetBundleHash(name.AsUTF8());
}

MonoArray* AssetBundleManifest_CUSTOM_GetDirectDependencies(MonoObject* self, ICallString name)
{
    std::vector<KavriStr> names;
    // The UTF-8 text is a temporary that lives until the end of this statement, long enough for
    // the lookup.
    ScriptingSelf<AssetBundleManifest>(self).GetDirectDependencies(name.AsUTF8(), names);
    return StringVectorToManagedArray(names);
}

MonoArray* AssetBundleManifest_CUSTOM_GetAllDependencies(MonoObject* self, ICallString name)
{
    std::vector<KavriStr> names;
    ScriptingSelf<AssetBundleManifest>(self).GetAllDependencies(name.AsUTF8(), names);
    return StringVectorToManagedArray(names);
}
} // namespace
