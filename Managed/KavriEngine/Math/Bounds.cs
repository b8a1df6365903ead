using System;
using System.Globalization;
using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>An axis-aligned box: its centre and its extents (half its size on each axis).</summary>
    [Serializable]
    public struct Bounds
    {
        // The engine's own layout (centre, then extents), so that serialized script fields are
        // read and written in place as the engine's value.
        private Vector3 m_Center;
        private Vector3 m_Extents;

        /// <summary>
        /// The box around <paramref name="center"/> with the full <paramref name="size"/> on each
        /// axis.
        /// </summary>
        public Bounds(Vector3 center, Vector3 size)
        {
            m_Center = center;
            m_Extents = new Vector3(size.x * 0.5f, size.y * 0.5f, size.z * 0.5f);
        }

        /// <summary>The centre of the box.</summary>
        public Vector3 center { get { return m_Center; } set { m_Center = value; } }

        /// <summary>Half the size of the box on each axis.</summary>
        public Vector3 extents { get { return m_Extents; } set { m_Extents = value; } }

        /// <summary>Whether the point lies in the box; points on a face count as inside.</summary>
        public bool Contains(Vector3 point)
        {
            return INTERNAL_CALL_Internal_Contains(ref this, ref point);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool INTERNAL_CALL_Internal_Contains(ref Bounds bounds, ref Vector3 point);

        /// <summary>The squared distance from the point to the box; 0 inside it or on it.</summary>
        public float SqrDistance(Vector3 point)
        {
            return INTERNAL_CALL_Internal_SqrDistance(ref this, ref point);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern float INTERNAL_CALL_Internal_SqrDistance(ref Bounds bounds, ref Vector3 point);

        /// <summary>Whether the ray meets the box (a ray starting inside it does).</summary>
        public bool IntersectRay(Ray ray)
        {
            float distance;
            return INTERNAL_CALL_Internal_IntersectRay(ref ray, ref this, out distance);
        }

        /// <summary>
        /// Whether the ray meets the box, with <paramref name="distance"/> how far along the ray it
        /// enters it (negative when the ray starts inside).
        /// </summary>
        public bool IntersectRay(Ray ray, out float distance)
        {
            return INTERNAL_CALL_Internal_IntersectRay(ref ray, ref this, out distance);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool INTERNAL_CALL_Internal_IntersectRay(ref Ray ray, ref Bounds bounds,
                                                                       out float distance);

        /// <summary>
        /// The point of the box nearest to <paramref name="point"/>; the point itself when it is
        /// inside.
        /// </summary>
        public Vector3 ClosestPoint(Vector3 point)
        {
            return INTERNAL_CALL_Internal_GetClosestPoint(ref this, ref point);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Vector3 INTERNAL_CALL_Internal_GetClosestPoint(ref Bounds bounds, ref Vector3 point);

        /// <summary>"Center: (x, y, z), Extents: (x, y, z)", one decimal each.</summary>
        public override string ToString()
        {
            return String.Format(CultureInfo.InvariantCulture, "Center: {0}, Extents: {1}", m_Center, m_Extents);
        }
    }
}
