using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>Draws a <see cref="BillboardAsset"/> at the game object, facing the camera.</summary>
    public sealed class BillboardRenderer : Renderer
    {
        /// <summary>The billboard drawn.</summary>
        public extern BillboardAsset billboard
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
