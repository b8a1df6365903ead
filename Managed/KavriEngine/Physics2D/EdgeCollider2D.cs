using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>An open path of line segments in the 2D physics world, solid from both sides.</summary>
    public sealed class EdgeCollider2D : Collider2D
    {
        /// <summary>Puts the collider back to its defaults: a flat edge.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Reset();

        /// <summary>The number of segments (one fewer than the points).</summary>
        public extern int edgeCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>The number of points of the path.</summary>
        public extern int pointCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>The path's points in the game object's space; fewer than two, or points that are not finite, are
        /// refused with a message.</summary>
        public extern Vector2[] points
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
