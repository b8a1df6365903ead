using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>Projects its material onto every renderer inside its frustum.</summary>
    public sealed class Projector : Behaviour
    {
        /// <summary>The near plane's distance.</summary>
        public extern float nearClipPlane
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The far plane's distance.</summary>
        public extern float farClipPlane
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The vertical field of view in degrees (perspective projection).</summary>
        public extern float fieldOfView
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Width divided by height.</summary>
        public extern float aspectRatio
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the projection is orthographic.</summary>
        public extern bool orthographic
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Half the height of the orthographic projection.</summary>
        public extern float orthographicSize
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The layers (a bit mask) the projector leaves alone.</summary>
        public extern int ignoreLayers
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The material projected.</summary>
        public extern Material material
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
