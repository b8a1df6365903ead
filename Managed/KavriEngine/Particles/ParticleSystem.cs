using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KavriEngine
{
    /// <summary>A particle system: its start values, playback and particles.</summary>
    public sealed class ParticleSystem : Component
    {
        /// <summary>One particle as scripts read and write it (the engine's own 84-byte record).</summary>
        [StructLayout(LayoutKind.Sequential)]
        public struct Particle
        {
            Vector3 m_Position;
            Vector3 m_Velocity;
            Vector3 m_AnimatedVelocity;
            Vector3 m_AxisOfRotation;
            float m_Rotation;
            float m_AngularVelocity;
            float m_Size;
            Color32 m_Color;
            uint m_RandomSeed;
            float m_Lifetime;
            float m_StartLifetime;
            float m_EmitAccumulator0;
            float m_EmitAccumulator1;

            /// <summary>The position, in the system's simulation space.</summary>
            public Vector3 position { get { return m_Position; } set { m_Position = value; } }
            /// <summary>The velocity, in the system's simulation space.</summary>
            public Vector3 velocity { get { return m_Velocity; } set { m_Velocity = value; } }
            /// <summary>The seconds the particle has left.</summary>
            public float lifetime { get { return m_Lifetime; } set { m_Lifetime = value; } }
            /// <summary>The seconds the particle lived when it was new.</summary>
            public float startLifetime { get { return m_StartLifetime; } set { m_StartLifetime = value; } }
            /// <summary>The size.</summary>
            public float size { get { return m_Size; } set { m_Size = value; } }
            /// <summary>The axis it turns about (mesh particles).</summary>
            public Vector3 axisOfRotation { get { return m_AxisOfRotation; } set { m_AxisOfRotation = value; } }
            /// <summary>The rotation in radians.</summary>
            public float rotation { get { return m_Rotation; } set { m_Rotation = value; } }
            /// <summary>The angular velocity in radians per second.</summary>
            public float angularVelocity { get { return m_AngularVelocity; } set { m_AngularVelocity = value; } }
            /// <summary>The colour.</summary>
            public Color32 color { get { return m_Color; } set { m_Color = value; } }
            /// <summary>The seed of the particle's own random values.</summary>
            public uint randomSeed { get { return m_RandomSeed; } set { m_RandomSeed = value; } }
        }

        /// <summary>Seconds from play to the first emission.</summary>
        public extern float startDelay
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The system is playing.</summary>
        public extern bool isPlaying { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The system is stopped.</summary>
        public extern bool isStopped { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The system is paused.</summary>
        public extern bool isPaused { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The cycle repeats.</summary>
        public extern bool loop
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Plays when the scene starts.</summary>
        public extern bool playOnAwake
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The time within the cycle, in seconds.</summary>
        public extern float time
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The length of one cycle, in seconds.</summary>
        public extern float duration { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The factor on every delta time.</summary>
        public extern float playbackSpeed
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The number of live particles.</summary>
        public extern int particleCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The number of collision events of the last update.</summary>
        public extern int safeCollisionEventSize { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The system emits by itself.</summary>
        public extern bool enableEmission
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Particles per second (the rate's constant value).</summary>
        public extern float emissionRate
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The start speed of new particles.</summary>
        public extern float startSpeed
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The start size of new particles.</summary>
        public extern float startSize
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The start colour of new particles.</summary>
        public Color startColor
        {
            get
            {
                Color value;
                INTERNAL_get_startColor(out value);
                return value;
            }
            set { INTERNAL_set_startColor(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_startColor(out Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_startColor(ref Color value);

        /// <summary>The start rotation of new particles, in radians.</summary>
        public extern float startRotation
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The lifetime of new particles, in seconds.</summary>
        public extern float startLifetime
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The share of the physics gravity the particles fall with.</summary>
        public extern float gravityModifier
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The most particles alive at once.</summary>
        public extern int maxParticles
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Where the particles live.</summary>
        public extern ParticleSystemSimulationSpace simulationSpace
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The seed of the random start values and shapes.</summary>
        public extern uint randomSeed
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The live particles become the first size particles of the array (all of it for a
        /// size outside it).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetParticles(Particle[] particles, int size);

        /// <summary>Copies the live particles into the array, as many as fit; returns how many.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int GetParticles(Particle[] particles);

        /// <summary>Advances the system by t seconds at once and leaves it paused.</summary>
        public void Simulate(float t) { Internal_Simulate(t, true); }

        /// <summary>Advances the system by t seconds at once (from the start when restart is set) and
        /// leaves it paused.</summary>
        public void Simulate(float t, bool restart) { Internal_Simulate(t, restart); }

        /// <summary>Starts or continues the system.</summary>
        public void Play() { Internal_Play(); }

        /// <summary>Stops the emission; the particles live on.</summary>
        public void Stop() { Internal_Stop(); }

        /// <summary>Holds the system as it is.</summary>
        public void Pause() { Internal_Pause(); }

        /// <summary>Removes every particle.</summary>
        public void Clear() { Internal_Clear(); }

        /// <summary>The system still plays or has particles.</summary>
        public bool IsAlive() { return Internal_IsAlive(); }

        /// <summary>Emits count particles as the system's modules make them.</summary>
        public void Emit(int count) { INTERNAL_CALL_Emit(this, count); }

        /// <summary>Emits one particle as given.</summary>
        public void Emit(Particle particle) { Internal_Emit(ref particle); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Internal_Simulate(float t, bool restart);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Internal_Play();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Internal_Stop();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Internal_Pause();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Internal_Clear();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern bool Internal_IsAlive();

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Emit(ParticleSystem self, int count);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Internal_Emit(ref Particle particle);
    }
}
