using System.Runtime.InteropServices;

namespace KavriEngine
{
    /// <summary>A particle of the legacy particle emitters.</summary>
    [StructLayout(LayoutKind.Sequential)]
    public struct Particle
    {
        // The engine reads and writes arrays of this record as it is laid out here: 15 floats.
        Vector3 m_Position;
        Vector3 m_Velocity;
        float m_Size;
        float m_Rotation;
        float m_AngularVelocity;
        float m_Energy;
        float m_StartEnergy;
        Color m_Color;

        /// <summary>The position, in world space or the emitter's space.</summary>
        public Vector3 position { get { return m_Position; } set { m_Position = value; } }

        /// <summary>The velocity in units per second.</summary>
        public Vector3 velocity { get { return m_Velocity; } set { m_Velocity = value; } }

        /// <summary>The remaining life in seconds.</summary>
        public float energy { get { return m_Energy; } set { m_Energy = value; } }

        /// <summary>The whole life in seconds.</summary>
        public float startEnergy { get { return m_StartEnergy; } set { m_StartEnergy = value; } }

        /// <summary>The size in world units.</summary>
        public float size { get { return m_Size; } set { m_Size = value; } }

        /// <summary>The rotation in degrees.</summary>
        public float rotation { get { return m_Rotation; } set { m_Rotation = value; } }

        /// <summary>The rotation speed in degrees per second.</summary>
        public float angularVelocity { get { return m_AngularVelocity; } set { m_AngularVelocity = value; } }

        /// <summary>The colour.</summary>
        public Color color { get { return m_Color; } set { m_Color = value; } }
    }
}
