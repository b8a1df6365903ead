using System.Runtime.InteropServices;

namespace KavriEngine
{
    /// <summary>
    /// One detail layer of a terrain: grass drawn from a texture, or copies of a prefab's mesh
    /// (usePrototypeMesh), sized and coloured between its ranges by a smooth noise.
    /// </summary>
    [StructLayout(LayoutKind.Sequential)]
    public sealed class DetailPrototype
    {
        GameObject m_Prototype = null;
        Texture2D m_PrototypeTexture = null;
        Color m_HealthyColor = new Color(67 / 255f, 249 / 255f, 42 / 255f, 1);
        Color m_DryColor = new Color(205 / 255f, 188 / 255f, 26 / 255f, 1);
        float m_MinWidth = 1;
        float m_MaxWidth = 2;
        float m_MinHeight = 1;
        float m_MaxHeight = 2;
        float m_NoiseSpread = 10;
        float m_BendFactor = 1;
        int m_RenderMode = 2;
        int m_UsePrototypeMesh = 0;

        /// <summary>The prefab whose mesh is drawn when usePrototypeMesh is set.</summary>
        public GameObject prototype { get { return m_Prototype; } set { m_Prototype = value; } }
        /// <summary>The grass texture drawn otherwise.</summary>
        public Texture2D prototypeTexture { get { return m_PrototypeTexture; } set { m_PrototypeTexture = value; } }
        /// <summary>The narrowest object.</summary>
        public float minWidth { get { return m_MinWidth; } set { m_MinWidth = value; } }
        /// <summary>The widest object.</summary>
        public float maxWidth { get { return m_MaxWidth; } set { m_MaxWidth = value; } }
        /// <summary>The lowest object.</summary>
        public float minHeight { get { return m_MinHeight; } set { m_MinHeight = value; } }
        /// <summary>The tallest object.</summary>
        public float maxHeight { get { return m_MaxHeight; } set { m_MaxHeight = value; } }
        /// <summary>The frequency of the noise that picks size and colour.</summary>
        public float noiseSpread { get { return m_NoiseSpread; } set { m_NoiseSpread = value; } }
        /// <summary>Kept with the layer.</summary>
        public float bendFactor { get { return m_BendFactor; } set { m_BendFactor = value; } }
        /// <summary>One end of the colour range.</summary>
        public Color healthyColor { get { return m_HealthyColor; } set { m_HealthyColor = value; } }
        /// <summary>The other end of the colour range.</summary>
        public Color dryColor { get { return m_DryColor; } set { m_DryColor = value; } }
        /// <summary>How the layer is drawn.</summary>
        public DetailRenderMode renderMode
        {
            get { return (DetailRenderMode)m_RenderMode; }
            set { m_RenderMode = (int)value; }
        }
        /// <summary>The prefab's mesh is drawn instead of a grass quad.</summary>
        public bool usePrototypeMesh
        {
            get { return m_UsePrototypeMesh != 0; }
            set { m_UsePrototypeMesh = value ? 1 : 0; }
        }
    }
}
