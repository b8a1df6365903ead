using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>A collider made from a mesh: its triangles, or their convex hull.</summary>
    public sealed class MeshCollider : Collider
    {
        /// <summary>The mesh the collider is made from.</summary>
        public extern Mesh sharedMesh
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Use the mesh's convex hull instead of its triangles.</summary>
        public extern bool convex
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
