using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>The base of the 2D joints: ties the Rigidbody2D of its game object to a connected body, or to the
    /// world.</summary>
    public class Joint2D : Behaviour
    {
        /// <summary>The body the joint ties to; null ties it to the world.</summary>
        public extern Rigidbody2D connectedBody
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the two bodies' colliders may touch each other.</summary>
        public extern bool collideConnected
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
