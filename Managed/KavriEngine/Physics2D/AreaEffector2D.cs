using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>Pushes the bodies in its area in one direction, with drag.</summary>
    public sealed class AreaEffector2D : Effector2D
    {
        /// <summary>The force's direction in degrees.</summary>
        public extern float forceDirection
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The force's size.</summary>
        public extern float forceMagnitude
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The most random variation added to the force's size.</summary>
        public extern float forceVariation
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The linear drag on bodies inside.</summary>
        public extern float drag
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The angular drag on bodies inside.</summary>
        public extern float angularDrag
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Where the force acts on a body.</summary>
        public extern EffectorSelection2D forceTarget
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
