using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>Pulls bodies towards a point, or pushes them away.</summary>
    public sealed class PointEffector2D : Effector2D
    {
        /// <summary>The force's size; negative pulls.</summary>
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

        /// <summary>The scale of the distance the force falls off with.</summary>
        public extern float distanceScale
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

        /// <summary>Where the force comes from.</summary>
        public extern EffectorSelection2D forceSource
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

        /// <summary>How the force falls off with distance.</summary>
        public extern EffectorForceMode2D forceMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
