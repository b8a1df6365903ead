using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>Draws the mesh of the game object's <see cref="MeshFilter"/>.</summary>
    public sealed class MeshRenderer : Renderer
    {
        /// <summary>A mesh whose vertex streams are drawn beside the filter's mesh, or null.</summary>
        public extern Mesh additionalVertexStreams
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
