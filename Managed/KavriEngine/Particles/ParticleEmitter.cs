using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>The legacy particle emitter: owns its game object's legacy particles and emits them.</summary>
    public class ParticleEmitter : Component
    {
        /// <summary>Whether particles are emitted automatically.</summary>
        public extern bool emit
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The smallest size of a new particle; negative values are stored as 0.</summary>
        public extern float minSize
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The largest size of a new particle; negative values are stored as 0.</summary>
        public extern float maxSize
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The shortest life of a new particle in seconds; negative values are stored as 0.</summary>
        public extern float minEnergy
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The longest life of a new particle in seconds; negative values are stored as 0.</summary>
        public extern float maxEnergy
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The lowest number of particles a second; negative values are stored as 0.</summary>
        public extern float minEmission
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The highest number of particles a second; negative values are stored as 0.</summary>
        public extern float maxEmission
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The share of the emitter's own motion new particles take.</summary>
        public extern float emitterVelocityScale
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The start velocity in world axes.</summary>
        public Vector3 worldVelocity
        {
            get { Vector3 value; INTERNAL_get_worldVelocity(out value); return value; }
            set { INTERNAL_set_worldVelocity(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_worldVelocity(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_worldVelocity(ref Vector3 value);

        /// <summary>The start velocity in the emitter's axes.</summary>
        public Vector3 localVelocity
        {
            get { Vector3 value; INTERNAL_get_localVelocity(out value); return value; }
            set { INTERNAL_set_localVelocity(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_localVelocity(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_localVelocity(ref Vector3 value);

        /// <summary>The random start velocity along each axis.</summary>
        public Vector3 rndVelocity
        {
            get { Vector3 value; INTERNAL_get_rndVelocity(out value); return value; }
            set { INTERNAL_set_rndVelocity(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_rndVelocity(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_rndVelocity(ref Vector3 value);

        /// <summary>Whether particles move in world space rather than with the emitter.</summary>
        public extern bool useWorldSpace
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether new particles start at a random rotation.</summary>
        public extern bool rndRotation
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The start rotation speed in degrees per second.</summary>
        public extern float angularVelocity
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The random part of the start rotation speed; negative values are stored as 0.</summary>
        public extern float rndAngularVelocity
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>A copy of the living particles; assigning keeps the ones with energy.</summary>
        public extern Particle[] particles
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The number of living particles.</summary>
        public extern int particleCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Removes every particle.</summary>
        public void ClearParticles() { INTERNAL_CALL_ClearParticles(this); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_ClearParticles(ParticleEmitter self);

        /// <summary>Emits the number of particles the emission rate gives for one second.</summary>
        public void Emit() { Emit2((int)Random.Range(minEmission, maxEmission)); }

        /// <summary>Emits count particles.</summary>
        public void Emit(int count) { Emit2(count); }

        /// <summary>Emits one particle with the values given.</summary>
        public void Emit(Vector3 pos, Vector3 velocity, float size, float energy, Color color)
        {
            InternalEmitParticleArguments args = new InternalEmitParticleArguments();
            args.pos = pos;
            args.velocity = velocity;
            args.size = size;
            args.energy = energy;
            args.color = color;
            Emit3(ref args);
        }

        /// <summary>Emits one particle with the values given, turned and spinning.</summary>
        public void Emit(Vector3 pos, Vector3 velocity, float size, float energy, Color color, float rotation,
                         float angularVelocity)
        {
            InternalEmitParticleArguments args = new InternalEmitParticleArguments();
            args.pos = pos;
            args.velocity = velocity;
            args.size = size;
            args.energy = energy;
            args.color = color;
            args.rotation = rotation;
            args.angularVelocity = angularVelocity;
            Emit3(ref args);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Emit2(int count);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Emit3(ref InternalEmitParticleArguments args);

        /// <summary>Advances the emitter, its animator, collider and renderer by deltaTime seconds.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Simulate(float deltaTime);

        /// <summary>Whether the emitter updates at all.</summary>
        public extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // The record of one explicitly emitted particle: 14 floats.
        struct InternalEmitParticleArguments
        {
            public Vector3 pos;
            public Vector3 velocity;
            public float size;
            public float energy;
            public Color color;
            public float rotation;
            public float angularVelocity;
        }
    }
}
