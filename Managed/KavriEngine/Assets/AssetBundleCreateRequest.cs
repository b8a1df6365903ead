using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>The background load <see cref="AssetBundle.CreateFromMemory"/> starts.</summary>
    public sealed class AssetBundleCreateRequest : AsyncOperation
    {
        /// <summary>The loaded bundle; null until the request is done, and after a failure.</summary>
        public extern AssetBundle assetBundle { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Loads the bundle even when it was built for another runtime (until the request is done).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void DisableCompatibilityChecks();
    }
}
