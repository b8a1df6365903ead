using System;
using System.Globalization;

namespace KavriEngine
{
    /// <summary>
    /// An axis-aligned rectangle: its corner (x, y) with the smallest coordinates, its width and
    /// its height.
    /// </summary>
    [Serializable]
    public struct Rect
    {
        // The engine's own layout (32-bit words in declaration order), so that serialized script
        // fields are read and written in place as the engine's value.
        private float m_XMin;
        private float m_YMin;
        private float m_Width;
        private float m_Height;

        /// <summary>The rectangle with its corner at (x, y) and the given size.</summary>
        public Rect(float x, float y, float width, float height)
        {
            m_XMin = x;
            m_YMin = y;
            m_Width = width;
            m_Height = height;
        }

        /// <summary>The x coordinate of the corner; setting it moves the rectangle and keeps its size.</summary>
        public float x { get { return m_XMin; } set { m_XMin = value; } }

        /// <summary>The y coordinate of the corner; setting it moves the rectangle and keeps its size.</summary>
        public float y { get { return m_YMin; } set { m_YMin = value; } }

        /// <summary>The width.</summary>
        public float width { get { return m_Width; } set { m_Width = value; } }

        /// <summary>The height.</summary>
        public float height { get { return m_Height; } set { m_Height = value; } }

        /// <summary>"(x:x, y:y, width:w, height:h)", two decimals each.</summary>
        /// <summary>Whether the point lies inside: x &lt;= p.x &lt; x + width, likewise for y.</summary>
        public bool Contains(Vector2 point)
        {
            return point.x >= m_XMin && point.x < m_XMin + m_Width && point.y >= m_YMin && point.y < m_YMin + m_Height;
        }

        /// <summary>The event's raw type, character, modifiers and key code as text.</summary>
        public override string ToString()
        {
            return String.Format(CultureInfo.InvariantCulture, "(x:{0:F2}, y:{1:F2}, width:{2:F2}, height:{3:F2})",
                                 m_XMin, m_YMin, m_Width, m_Height);
        }
    }
}
