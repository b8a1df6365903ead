namespace KavriEngine
{
    /// <summary>The loaded mesh as triangles (<see cref="NavMesh.CalculateTriangulation"/>).</summary>
    public struct NavMeshTriangulation
    {
        /// <summary>The triangles' corners.</summary>
        public Vector3[] vertices;
        /// <summary>Three corner indices per triangle.</summary>
        public int[] indices;
        /// <summary>The area of each triangle.</summary>
        public int[] areas;
    }
}
