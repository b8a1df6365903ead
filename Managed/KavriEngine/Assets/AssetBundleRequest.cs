namespace KavriEngine
{
    /// <summary>The background load <see cref="AssetBundle.LoadAssetAsync(string, System.Type)"/> starts.</summary>
    public sealed class AssetBundleRequest : AsyncOperation
    {
        // The engine fills in the bundle, the name and the type the load was asked for.
#pragma warning disable 649 // written by the engine
        internal AssetBundle m_AssetBundle;
        internal string m_Path;
        internal System.Type m_Type;
#pragma warning restore 649

        /// <summary>
        /// The loaded asset, or null when nothing matches; reading it before the request is done
        /// loads the asset at once.
        /// </summary>
        public Object asset
        {
            get { return m_AssetBundle.LoadAsset(m_Path, m_Type); }
        }

        /// <summary>The loaded asset and its sub-assets (every asset of the type for an empty name).</summary>
        public Object[] allAssets
        {
            get { return m_AssetBundle.LoadAssetWithSubAssets(m_Path, m_Type); }
        }
    }
}
