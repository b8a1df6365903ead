using System.Runtime.InteropServices;

namespace KavriEngine
{
    /// <summary>One splat layer of a terrain: a texture tiled over it where the alphamap weighs it.</summary>
    [StructLayout(LayoutKind.Sequential)]
    public sealed class SplatPrototype
    {
        Texture2D m_Texture = null;
        Texture2D m_NormalMap = null;
        Vector2 m_TileSize = new Vector2(15, 15);
        Vector2 m_TileOffset = new Vector2(0, 0);
        Vector4 m_SpecularMetallic = new Vector4(0, 0, 0, 0);

        /// <summary>The layer's texture.</summary>
        public Texture2D texture { get { return m_Texture; } set { m_Texture = value; } }
        /// <summary>The layer's normal map.</summary>
        public Texture2D normalMap { get { return m_NormalMap; } set { m_NormalMap = value; } }
        /// <summary>The world size of one repeat.</summary>
        public Vector2 tileSize { get { return m_TileSize; } set { m_TileSize = value; } }
        /// <summary>The world offset of the repeats.</summary>
        public Vector2 tileOffset { get { return m_TileOffset; } set { m_TileOffset = value; } }
        /// <summary>The specular colour (rgb) of the layer.</summary>
        public Color specular
        {
            get { return new Color(m_SpecularMetallic.x, m_SpecularMetallic.y, m_SpecularMetallic.z, 1); }
            set { m_SpecularMetallic = new Vector4(value.r, value.g, value.b, m_SpecularMetallic.w); }
        }
        /// <summary>The metallic value of the layer.</summary>
        public float metallic
        {
            get { return m_SpecularMetallic.w; }
            set { m_SpecularMetallic.w = value; }
        }
    }
}
