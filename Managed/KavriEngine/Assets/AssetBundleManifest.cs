using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// What the game builder records of the game's asset bundles: their names, a hash of each and
    /// the bundles each one depends on. Load it from the manifest bundle ("StreamingAssets" in the
    /// StreamingAssets folder) with <c>LoadAsset&lt;AssetBundleManifest&gt;("AssetBundleManifest")</c>.
    /// </summary>
    public sealed class AssetBundleManifest : Object
    {
        /// <summary>Every bundle's name, sorted.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern string[] GetAllAssetBundles();

        /// <summary>The names of the bundles that have variants, sorted.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern string[] GetAllAssetBundlesWithVariant();

        /// <summary>The bundle's hash; all zero for a name the manifest does not know.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Hash128 GetAssetBundleHash(string assetBundleName);

        /// <summary>The bundles the bundle depends on directly.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern string[] GetDirectDependencies(string assetBundleName);

        /// <summary>Every bundle the bundle depends on, directly or not.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern string[] GetAllDependencies(string assetBundleName);
    }
}
