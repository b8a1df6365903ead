using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// One mesh (or one of its sub-meshes) with its transform,
    /// for <see cref="Mesh.CombineMeshes(CombineInstance[])"/>.
    /// </summary>
    public struct CombineInstance
    {
        // The engine reads arrays of this record as it is laid out here.
        int m_MeshInstanceID;
        int m_SubMeshIndex;
        Matrix4x4 m_Transform;

        /// <summary>The mesh to combine.</summary>
        public Mesh mesh
        {
            get { return InternalGetMesh(m_MeshInstanceID); }
            set { m_MeshInstanceID = value != null ? value.GetInstanceID() : 0; }
        }

        /// <summary>The sub-mesh to combine.</summary>
        public int subMeshIndex
        {
            get { return m_SubMeshIndex; }
            set { m_SubMeshIndex = value; }
        }

        /// <summary>Where the mesh's vertices go (applied when the transforms are used).</summary>
        public Matrix4x4 transform
        {
            get { return m_Transform; }
            set { m_Transform = value; }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern Mesh InternalGetMesh(int instanceID);
    }
}
