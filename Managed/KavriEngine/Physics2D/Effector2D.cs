using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>The base of the 2D effectors, which act on the bodies touching their game object's colliders.</summary>
    public class Effector2D : Behaviour
    {
        /// <summary>The layers whose colliders the effector touches.</summary>
        public extern int colliderMask
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the effector needs a collider used by it.</summary>
        public extern bool requiresCollider
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>Whether the effector is meant for trigger colliders.</summary>
        public extern bool designedForTrigger
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>Whether the effector is meant for solid colliders.</summary>
        public extern bool designedForNonTrigger
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }
    }
}
