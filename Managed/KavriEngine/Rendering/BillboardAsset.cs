using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// A camera-facing card that stands in for an object such as a tree: the card's outline, its
    /// size, its views in a texture atlas and the material that draws it.
    /// </summary>
    public sealed class BillboardAsset : Object
    {
        BillboardAsset()
        {
        }

        /// <summary>The card's width.</summary>
        public extern float width
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The card's height.</summary>
        public extern float height
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The height of the card's lower edge above the object's origin.</summary>
        public extern float bottom
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The number of views in the atlas.</summary>
        public extern int imageCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>The number of vertices of the card's outline.</summary>
        public extern int vertexCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>The number of indices of the outline's triangles.</summary>
        public extern int indexCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>The material that draws the card.</summary>
        public extern Material material
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>
        /// Fills the mesh for the billboard shader: every vertex at the origin and transparent, the
        /// outline in texture channel 0, the outline's triangles.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void MakeRenderMesh(Mesh mesh);

        /// <summary>
        /// Fills the block with the values the billboard shader needs to draw this asset for the
        /// camera, with (x, y, z) as the instance's values.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void MakeMaterialProperties(MaterialPropertyBlock properties, Camera camera, float x, float y,
                                                  float z);

        /// <summary>Fills the mesh with the card's outline in its plane, seen from both sides.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void MakePreviewMesh(Mesh mesh);
    }
}
