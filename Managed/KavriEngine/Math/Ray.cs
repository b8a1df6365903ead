using System;
using System.Globalization;

namespace KavriEngine
{
    /// <summary>A half-line from <see cref="origin"/> along <see cref="direction"/> (kept at unit length).</summary>
    public struct Ray
    {
        // The engine's own layout (origin, then direction): bounds tests pass it as it is.
        private Vector3 m_Origin;
        private Vector3 m_Direction;

        /// <summary>
        /// The ray from <paramref name="origin"/> along <paramref name="direction"/>, normalized; a
        /// nearly zero direction becomes zero.
        /// </summary>
        public Ray(Vector3 origin, Vector3 direction)
        {
            m_Origin = origin;
            float length = direction.magnitude;
            m_Direction = length > 0.00001f ? direction / length : Vector3.zero;
        }

        /// <summary>Where the ray starts.</summary>
        public Vector3 origin { get { return m_Origin; } set { m_Origin = value; } }

        /// <summary>The unit direction of the ray.</summary>
        public Vector3 direction { get { return m_Direction; } }

        /// <summary>The point <paramref name="distance"/> units along the ray.</summary>
        public Vector3 GetPoint(float distance)
        {
            return m_Origin + m_Direction * distance;
        }

        /// <summary>"Origin: (x, y, z), Dir: (x, y, z)", one decimal each.</summary>
        public override string ToString()
        {
            return String.Format(CultureInfo.InvariantCulture, "Origin: {0}, Dir: {1}", m_Origin, m_Direction);
        }
    }
}
