using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>Frustum planes and the test of a box against planes.</summary>
    public static class GeometryUtility
    {
        /// <summary>
        /// The six planes of the camera's view volume (left,
        /// right, bottom, top, near, far), facing inward.
        /// </summary>
        public static Plane[] CalculateFrustumPlanes(Camera camera)
        {
            return CalculateFrustumPlanes(camera.projectionMatrix * camera.worldToCameraMatrix);
        }

        /// <summary>The six planes of a projection (or view-projection) matrix, facing inward.</summary>
        public static Plane[] CalculateFrustumPlanes(Matrix4x4 worldToProjectionMatrix)
        {
            Plane[] planes = new Plane[6];
            INTERNAL_CALL_Internal_ExtractPlanes(planes, ref worldToProjectionMatrix);
            return planes;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_ExtractPlanes(Plane[] planes, ref Matrix4x4 worldToProjectionMatrix);

        /// <summary>
        /// False when the box lies wholly on the negative side of one of the planes; true otherwise
        /// (and for no planes).
        /// </summary>
        public static bool TestPlanesAABB(Plane[] planes, Bounds bounds)
        {
            return INTERNAL_CALL_TestPlanesAABB(planes, ref bounds);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_TestPlanesAABB(Plane[] planes, ref Bounds bounds);
    }
}
