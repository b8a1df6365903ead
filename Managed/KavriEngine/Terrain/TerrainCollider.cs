using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>A terrain asset's heightmap made solid for physics.</summary>
    public sealed class TerrainCollider : Collider
    {
        /// <summary>The asset whose heights the collider follows.</summary>
        public extern TerrainData terrainData
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
