using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>Ages, moves, colours and grows the particles of the legacy emitter on its game object.</summary>
    public sealed class ParticleAnimator : Component
    {
        /// <summary>Whether the particles' colours run through the colour keys.</summary>
        public extern bool doesAnimateColor
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The world axis about which particle velocities turn.</summary>
        public Vector3 worldRotationAxis
        {
            get { Vector3 value; INTERNAL_get_worldRotationAxis(out value); return value; }
            set { INTERNAL_set_worldRotationAxis(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_worldRotationAxis(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_worldRotationAxis(ref Vector3 value);

        /// <summary>The local axis about which particle velocities turn.</summary>
        public Vector3 localRotationAxis
        {
            get { Vector3 value; INTERNAL_get_localRotationAxis(out value); return value; }
            set { INTERNAL_set_localRotationAxis(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_localRotationAxis(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_localRotationAxis(ref Vector3 value);

        /// <summary>The relative growth of the particles' size per second.</summary>
        public extern float sizeGrow
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The bound of a random acceleration along each axis.</summary>
        public Vector3 rndForce
        {
            get { Vector3 value; INTERNAL_get_rndForce(out value); return value; }
            set { INTERNAL_set_rndForce(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_rndForce(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_rndForce(ref Vector3 value);

        /// <summary>A constant acceleration.</summary>
        public Vector3 force
        {
            get { Vector3 value; INTERNAL_get_force(out value); return value; }
            set { INTERNAL_set_force(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_force(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_force(ref Vector3 value);

        /// <summary>The share of the velocity kept per second.</summary>
        public extern float damping
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the game object is destroyed once its particles are gone.</summary>
        public extern bool autodestruct
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The five colour keys from birth to death; assigning takes exactly five.</summary>
        public extern Color[] colorAnimation
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
