using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>A circle in the 2D physics world.</summary>
    public sealed class CircleCollider2D : Collider2D
    {
        /// <summary>The circle's radius in the game object's space.</summary>
        public extern float radius
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
