using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>A camera's own skybox, in place of the scene's.</summary>
    public sealed class Skybox : Behaviour
    {
        /// <summary>The skybox material, or null.</summary>
        public extern Material material
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
