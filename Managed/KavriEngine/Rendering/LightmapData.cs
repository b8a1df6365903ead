namespace KavriEngine
{
    /// <summary>One baked lightmap: its colour texture and its second (indirect) texture.</summary>
    public sealed class LightmapData
    {
        // The engine reads and writes these two fields.
        internal Texture2D m_Lightmap;
        internal Texture2D m_IndirectLightmap;

        /// <summary>The lightmap's colour texture.</summary>
        public Texture2D lightmap
        {
            get { return m_Lightmap; }
            set { m_Lightmap = value; }
        }

        /// <summary>The lightmap's second texture (directions or indirect light).</summary>
        public Texture2D indirectLightmap
        {
            get { return m_IndirectLightmap; }
            set { m_IndirectLightmap = value; }
        }
    }
}
