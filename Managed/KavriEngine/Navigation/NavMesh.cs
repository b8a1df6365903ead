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

        /// <summary>The project's cost of crossing an area (its old name).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetLayerCost(int layer, float cost);
        /// <summary>The project's cost of crossing an area (its old name).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float GetLayerCost(int layer);
        /// <summary>The area of a name (its old name); -1 for an unknown name.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetNavMeshLayerFromName(string layerName);
        /// <summary>Sets the project's cost of crossing an area.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetAreaCost(int areaIndex, float cost);
        /// <summary>The project's cost of crossing an area.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float GetAreaCost(int areaIndex);
        /// <summary>The area of a name; -1 for an unknown name.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetAreaFromName(string areaName);

        /// <summary>The whole loaded mesh as triangles, one area each.</summary>
        public static NavMeshTriangulation CalculateTriangulation()
        {
            NavMeshTriangulation triangulation = new NavMeshTriangulation();
            TriangulateInternal(out triangulation.vertices, out triangulation.indices, out triangulation.areas);
            return triangulation;
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void TriangulateInternal(out Vector3[] vertices, out int[] indices, out int[] areas);
        /// <summary>The whole loaded mesh as triangles.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Triangulate(out Vector3[] vertices, out int[] indices);
        /// <summary>Kept for old scripts; does nothing.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void AddOffMeshLinks();
        /// <summary>Kept for old scripts; does nothing.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void RestoreNavMesh();

        /// <summary>How far ahead agents look when they avoid each other, in seconds (at least 0).</summary>
        public static float avoidancePredictionTime
        {
            get { return GetAvoidancePredictionTime(); }
            set { SetAvoidancePredictionTime(value); }
        }
        /// <summary>How many search steps agents' path planning takes a frame (at least 0).</summary>
        public static int pathfindingIterationsPerFrame
        {
            get { return GetPathfindingIterationsPerFrame(); }
            set { SetPathfindingIterationsPerFrame(value); }
        }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetAvoidancePredictionTime(float t);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float GetAvoidancePredictionTime();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetPathfindingIterationsPerFrame(int iter);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetPathfindingIterationsPerFrame();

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
