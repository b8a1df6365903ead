namespace KavriEngine
{
    /// <summary>The background load <see cref="Resources.LoadAsync(string, System.Type)"/> starts.</summary>
    public sealed class ResourceRequest : AsyncOperation
    {
        // The engine fills in the path and type the load was asked for.
#pragma warning disable 649 // written by the engine
        internal string m_Path;
        internal System.Type m_Type;
#pragma warning restore 649

        /// <summary>
        /// The loaded asset, or null when nothing matches; reading it before the request is done
        /// loads the asset at once.
        /// </summary>
        public Object asset
        {
            get { return Resources.Load(m_Path, m_Type); }
        }
    }
}
