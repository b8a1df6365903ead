using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// Chooses which renderers of a game object's hierarchy
    /// draw by how large the group appears on screen.
    /// </summary>
    public sealed class LODGroup : Component
    {
        /// <summary>The group's centre in its own space.</summary>
        public Vector3 localReferencePoint
        {
            get
            {
                Vector3 value;
                INTERNAL_get_localReferencePoint(out value);
                return value;
            }
            set { INTERNAL_set_localReferencePoint(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_localReferencePoint(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_localReferencePoint(ref Vector3 value);

        /// <summary>The group's size in its own space.</summary>
        public extern float size
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The number of levels.</summary>
        public extern int lodCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Whether the group chooses levels (else every level draws).</summary>
        public extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>
        /// Fits <see cref="localReferencePoint"/> and <see cref="size"/> to the bounds of every
        /// level's renderers (zero and 1 when none has bounds).
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RecalculateBounds();

        /// <summary>Draws only the given level (-1: choose by size again).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void ForceLOD(int index);

        /// <summary>
        /// Replaces the levels (at most 8; each level's height below the one before, heights
        /// clamped to 0 to 1). A list that breaks the order is logged and changes nothing.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetLODS(LOD[] lods);
    }
}
