using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>A conveyor surface carrying bodies along it.</summary>
    public sealed class SurfaceEffector2D : Effector2D
    {
        /// <summary>The speed along the surface.</summary>
        public extern float speed
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The most random variation added to the speed.</summary>
        public extern float speedVariation
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
