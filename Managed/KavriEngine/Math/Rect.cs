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

        /// <summary>The rectangle with the given smallest and largest coordinates.</summary>
        public static Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax)
        {
            return new Rect(xmin, ymin, xmax - xmin, ymax - ymin);
        }

        /// <summary>The smallest x; setting it moves the left edge and keeps the right one.</summary>
        public float xMin
        {
            get { return m_XMin; }
            set
            {
                float right = xMax;
                m_XMin = value;
                m_Width = right - m_XMin;
            }
        }

        /// <summary>The smallest y; setting it moves that edge and keeps the opposite one.</summary>
        public float yMin
        {
            get { return m_YMin; }
            set
            {
                float top = yMax;
                m_YMin = value;
                m_Height = top - m_YMin;
            }
        }

        /// <summary>The largest x (x + width); setting it changes the width.</summary>
        public float xMax { get { return m_XMin + m_Width; } set { m_Width = value - m_XMin; } }

        /// <summary>The largest y (y + height); setting it changes the height.</summary>
        public float yMax { get { return m_YMin + m_Height; } set { m_Height = value - m_YMin; } }

        /// <summary>The corner (x, y); setting it moves the rectangle and keeps its size.</summary>
        public Vector2 position
        {
            get { return new Vector2(m_XMin, m_YMin); }
            set
            {
                m_XMin = value.x;
                m_YMin = value.y;
            }
        }

        /// <summary>(width, height).</summary>
        public Vector2 size
        {
            get { return new Vector2(m_Width, m_Height); }
            set
            {
                m_Width = value.x;
                m_Height = value.y;
            }
        }

        /// <summary>The middle point; setting it moves the rectangle and keeps its size.</summary>
        public Vector2 center
        {
            get { return new Vector2(m_XMin + m_Width * 0.5f, m_YMin + m_Height * 0.5f); }
            set
            {
                m_XMin = value.x - m_Width * 0.5f;
                m_YMin = value.y - m_Height * 0.5f;
            }
        }

        /// <summary>(xMin, yMin); setting it moves that corner and keeps the opposite one.</summary>
        public Vector2 min
        {
            get { return new Vector2(xMin, yMin); }
            set
            {
                xMin = value.x;
                yMin = value.y;
            }
        }

        /// <summary>(xMax, yMax); setting it moves that corner and keeps the opposite one.</summary>
        public Vector2 max
        {
            get { return new Vector2(xMax, yMax); }
            set
            {
                xMax = value.x;
                yMax = value.y;
            }
        }

        /// <summary>Whether the point lies inside: x &lt;= p.x &lt; x + width, likewise for y.</summary>
        public bool Contains(Vector2 point)
        {
            return point.x >= m_XMin && point.x < m_XMin + m_Width && point.y >= m_YMin && point.y < m_YMin + m_Height;
        }

        /// <summary>As <see cref="Contains(Vector2)"/> for the point's x and y.</summary>
        public bool Contains(Vector3 point) { return Contains(new Vector2(point.x, point.y)); }

        /// <summary>Whether the two rectangles share an area (touching edges do not count).</summary>
        public bool Overlaps(Rect other)
        {
            return other.xMax > xMin && other.xMin < xMax && other.yMax > yMin && other.yMin < yMax;
        }

        /// <summary>Whether both rectangles have the same corner and size.</summary>
        public static bool operator ==(Rect a, Rect b)
        {
            return a.m_XMin == b.m_XMin && a.m_YMin == b.m_YMin && a.m_Width == b.m_Width && a.m_Height == b.m_Height;
        }

        /// <summary>Whether the rectangles differ in corner or size.</summary>
        public static bool operator !=(Rect a, Rect b) { return !(a == b); }

        /// <summary>Whether <paramref name="other"/> is an equal rectangle.</summary>
        public override bool Equals(object other) { return other is Rect && this == (Rect)other; }

        /// <summary>A hash code of the four values.</summary>
        public override int GetHashCode()
        {
            return m_XMin.GetHashCode() ^ (m_Width.GetHashCode() << 2) ^ (m_YMin.GetHashCode() >> 2) ^
                   (m_Height.GetHashCode() >> 1);
        }

        /// <summary>"(x:x, y:y, width:w, height:h)", two decimals each.</summary>
        public override string ToString()
        {
            return String.Format(CultureInfo.InvariantCulture, "(x:{0:F2}, y:{1:F2}, width:{2:F2}, height:{3:F2})",
                                 m_XMin, m_YMin, m_Width, m_Height);
        }
    }
}
