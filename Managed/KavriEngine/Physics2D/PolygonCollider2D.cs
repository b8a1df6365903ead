using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>A collider of closed paths in the 2D physics world: concave outlines, holes (a path inside another)
    /// and overlaps (an area covered twice is empty).</summary>
    public sealed class PolygonCollider2D : Collider2D
    {
        /// <summary>The first path's points; setting them makes the polygon that one path.</summary>
        public extern Vector2[] points
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The number of paths; new paths are empty, and a count below 0 or above 100000 is refused with a
        /// message.</summary>
        public extern int pathCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>A copy of path <paramref name="index"/>; an index outside the paths raises an ArgumentException.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Vector2[] GetPath(int index);

        /// <summary>Replaces path <paramref name="index"/> (index 0 of a polygon without paths creates it); a negative
        /// index raises an ArgumentException, one beyond the paths is logged and changes nothing.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetPath(int index, Vector2[] points);

        /// <summary>The number of points of all paths together.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int GetTotalPointCount();

        /// <summary>Makes the polygon one regular path of <paramref name="sides"/> corners, the first straight above
        /// the centre, running clockwise; fewer than three sides, more than 1000, or a scale not above zero is
        /// refused with a message.</summary>
        public void CreatePrimitive(int sides, Vector2 scale, Vector2 offset)
        {
            INTERNAL_CALL_CreatePrimitive(this, sides, ref scale, ref offset);
        }

        /// <summary>A regular polygon of radius 1 around the collider's origin.</summary>
        public void CreatePrimitive(int sides)
        {
            CreatePrimitive(sides, Vector2.one, Vector2.zero);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_CreatePrimitive(PolygonCollider2D self, int sides, ref Vector2 scale,
                                                         ref Vector2 offset);
    }
}
