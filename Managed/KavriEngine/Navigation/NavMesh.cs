using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// Questions about the loaded navigation mesh: raycasts along its surface, the nearest wall,
    /// the nearest point and paths between two points. Every query takes an area mask: bit n lets
    /// it cross areas numbered n (<see cref="AllAreas"/> lets it cross all). Without a loaded
    /// navigation mesh every query answers false.
    /// </summary>
    public static class NavMesh
    {
        /// <summary>The area mask of every area.</summary>
        public const int AllAreas = -1;

        /// <summary>
        /// Walks the surface from the point of the mesh nearest to <paramref name="sourcePosition"/>
        /// towards <paramref name="targetPosition"/>: true when something stopped it first, with
        /// <paramref name="hit"/> at the stop (or at the target when nothing did).
        /// </summary>
        public static bool Raycast(Vector3 sourcePosition, Vector3 targetPosition, out NavMeshHit hit, int areaMask)
        {
            return INTERNAL_CALL_Raycast(ref sourcePosition, ref targetPosition, out hit, areaMask);
        }

        /// <summary>The wall nearest to <paramref name="sourcePosition"/>; false when none was found.</summary>
        public static bool FindClosestEdge(Vector3 sourcePosition, out NavMeshHit hit, int areaMask)
        {
            return INTERNAL_CALL_FindClosestEdge(ref sourcePosition, out hit, areaMask);
        }

        /// <summary>
        /// The point of the mesh nearest to <paramref name="sourcePosition"/>; false when none lies
        /// within <paramref name="maxDistance"/>.
        /// </summary>
        public static bool SamplePosition(Vector3 sourcePosition, out NavMeshHit hit, float maxDistance, int areaMask)
        {
            return INTERNAL_CALL_SamplePosition(ref sourcePosition, out hit, maxDistance, areaMask);
        }

        /// <summary>
        /// Calculates the path between two points into <paramref name="path"/>: true when a path
        /// (complete or partial, see <see cref="NavMeshPath.status"/>) was found.
        /// </summary>
        public static bool CalculatePath(Vector3 sourcePosition, Vector3 targetPosition, int areaMask,
                                         NavMeshPath path)
        {
            path.ClearCorners();
            return INTERNAL_CALL_CalculatePathInternal(ref sourcePosition, ref targetPosition, areaMask, path) > 0;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_Raycast(ref Vector3 sourcePosition, ref Vector3 targetPosition,
                                                 out NavMeshHit hit, int areaMask);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_FindClosestEdge(ref Vector3 sourcePosition, out NavMeshHit hit, int areaMask);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_SamplePosition(ref Vector3 sourcePosition, out NavMeshHit hit,
                                                        float maxDistance, int areaMask);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int INTERNAL_CALL_CalculatePathInternal(ref Vector3 sourcePosition, ref Vector3 targetPosition,
                                                              int areaMask, NavMeshPath path);
    }
}
