using System.Runtime.InteropServices;

namespace KavriEngine
{
    /// <summary>The answer of a navigation mesh query (<see cref="NavMesh"/>).</summary>
    [StructLayout(LayoutKind.Sequential)]
    public struct NavMeshHit
    {
        Vector3 m_Position;
        Vector3 m_Normal;
        float m_Distance;
        int m_Mask;
        int m_Hit;

        /// <summary>Where the query ended; infinite when it failed.</summary>
        public Vector3 position { get { return m_Position; } set { m_Position = value; } }
        /// <summary>The wall's normal in the horizontal plane, or zero.</summary>
        public Vector3 normal { get { return m_Normal; } set { m_Normal = value; } }
        /// <summary>The distance from the query's source; infinite when it failed.</summary>
        public float distance { get { return m_Distance; } set { m_Distance = value; } }
        /// <summary>The area flags of the polygon the answer refers to.</summary>
        public int mask { get { return m_Mask; } set { m_Mask = value; } }
        /// <summary>Whether the query hit something.</summary>
        public bool hit { get { return m_Hit != 0; } set { m_Hit = value ? 1 : 0; } }
    }
}
