namespace KavriEngine
{
    /// <summary>A particle of the legacy particle emitters.</summary>
    public struct Particle
    {
        // The engine fills managed arrays of this record as it is laid out here.

        /// <summary>The particle's position in world space.</summary>
        public Vector3 position;

        /// <summary>The particle's velocity in world space, in units per second.</summary>
        public Vector3 velocity;

        /// <summary>The particle's remaining life in seconds.</summary>
        public float energy;

        /// <summary>The particle's whole life in seconds.</summary>
        public float startEnergy;

        /// <summary>The particle's size in world units.</summary>
        public float size;

        /// <summary>The particle's rotation in degrees.</summary>
        public float rotation;

        /// <summary>The particle's rotation speed in degrees per second.</summary>
        public float angularVelocity;

        /// <summary>The particle's colour.</summary>
        public Color32 color;
    }
}
