using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>Hands a mesh to the <see cref="MeshRenderer"/> of its game object.</summary>
    public sealed class MeshFilter : Component
    {
        /// <summary>
        /// The filter's own copy of its mesh (made on first
        /// use); setting it gives the filter that mesh.
        /// </summary>
        public extern Mesh mesh
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The mesh as shared with other filters, or null.</summary>
        public extern Mesh sharedMesh
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
