using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// Vertices, their attributes and the index lists of sub-meshes. The vertex and index data of
    /// a mesh that is not readable cannot be read or written from scripts (the calls log an error
    /// and give empty arrays). Per-vertex arrays must have one element per vertex (an empty array
    /// removes the attribute).
    /// </summary>
    public sealed class Mesh : Object
    {
        /// <summary>A new, empty, readable mesh.</summary>
        public Mesh()
        {
            Internal_Create(this);
        }

        /// <summary>Removes every vertex and index; with keepVertexLayout the attributes stay declared.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Clear(bool keepVertexLayout);

        /// <summary>The same as Clear(true).</summary>
        public void Clear()
        {
            Clear(true);
        }

        /// <summary>Whether scripts may read and write the vertex and index data.</summary>
        public extern bool isReadable { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        internal extern bool canAccess { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The vertex positions (at most 65535).</summary>
        public extern Vector3[] vertices
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The vertex normals.</summary>
        public extern Vector3[] normals
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The vertex tangents (w: the bitangent's sign).</summary>
        public extern Vector4[] tangents
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The first texture coordinates.</summary>
        public extern Vector2[] uv
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The second texture coordinates.</summary>
        public extern Vector2[] uv2
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The third texture coordinates.</summary>
        public extern Vector2[] uv3
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The fourth texture coordinates.</summary>
        public extern Vector2[] uv4
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The bounding box of the vertices, in the mesh's space.</summary>
        public Bounds bounds
        {
            get
            {
                Bounds value;
                INTERNAL_get_bounds(out value);
                return value;
            }
            set { INTERNAL_set_bounds(ref value); }
        }

        /// <summary>The vertex colours.</summary>
        public extern Color[] colors
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The vertex colours as bytes.</summary>
        public extern Color32[] colors32
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Fits the bounds to the vertices.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RecalculateBounds();

        /// <summary>Computes the normals from the triangles.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RecalculateNormals();

        /// <summary>Kept for older scripts: does nothing.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Optimize();

        /// <summary>The triangles of every sub-mesh in order; setting them leaves one sub-mesh.</summary>
        public extern int[] triangles
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The triangles of one sub-mesh.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int[] GetTriangles(int submesh);

        /// <summary>Sets the triangles of one sub-mesh.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetTriangles(int[] triangles, int submesh);

        /// <summary>The indices of one sub-mesh.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int[] GetIndices(int submesh);

        /// <summary>Sets the indices of one sub-mesh and how they make primitives.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetIndices(int[] indices, MeshTopology topology, int submesh);

        /// <summary>How a sub-mesh's indices make primitives (a bad index is logged and gives Triangles).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern MeshTopology GetTopology(int submesh);

        /// <summary>The number of vertices.</summary>
        public extern int vertexCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The number of sub-meshes (new ones start empty; a negative count is logged).</summary>
        public extern int subMeshCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>
        /// Combines the meshes into this one: sub-meshes merged into one
        /// when mergeSubMeshes, transforms applied when useMatrices.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void CombineMeshes(CombineInstance[] combine, bool mergeSubMeshes, bool useMatrices);

        /// <summary>The same, applying the transforms.</summary>
        public void CombineMeshes(CombineInstance[] combine, bool mergeSubMeshes)
        {
            CombineMeshes(combine, mergeSubMeshes, true);
        }

        /// <summary>The same, merging the sub-meshes and applying the transforms.</summary>
        public void CombineMeshes(CombineInstance[] combine)
        {
            CombineMeshes(combine, true, true);
        }

        /// <summary>The bone weights of every vertex (readable or not).</summary>
        public extern BoneWeight[] boneWeights
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The bind poses of the bones.</summary>
        public extern Matrix4x4[] bindposes
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Hints that the mesh changes often.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void MarkDynamic();

        /// <summary>Sends the mesh to the device now; with markNoLongerReadable its memory copy goes.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void UploadMeshData(bool markNoLongerReadable);

        /// <summary>The number of blend shapes.</summary>
        public extern int blendShapeCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>A blend shape's name (a bad index raises ArgumentException).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern string GetBlendShapeName(int index);

        /// <summary>The index of the blend shape of that name, or -1.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int GetBlendShapeIndex(string blendShapeName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_Create(Mesh mono);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_bounds(out Bounds value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_bounds(ref Bounds value);
    }
}
