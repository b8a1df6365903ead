using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>How a texture is filtered when it is sampled.</summary>
    public enum FilterMode
    {
        /// <summary>The nearest texel.</summary>
        Point = 0,
        /// <summary>A blend of the four nearest texels.</summary>
        Bilinear = 1,
        /// <summary>Bilinear, blended between mip levels too.</summary>
        Trilinear = 2
    }

    /// <summary>What texture coordinates outside 0 to 1 sample.</summary>
    public enum TextureWrapMode
    {
        /// <summary>The texture tiles.</summary>
        Repeat = 0,
        /// <summary>The edge texels stretch outwards.</summary>
        Clamp = 1
    }

    /// <summary>The base of image assets the graphics device draws with.</summary>
    public class Texture : Object
    {
        /// <summary>The width of the texture's pixels.</summary>
        public virtual int width
        {
            get { return Internal_GetWidth(this); }
        }

        /// <summary>The height of the texture's pixels.</summary>
        public virtual int height
        {
            get { return Internal_GetHeight(this); }
        }

        /// <summary>How the texture is filtered.</summary>
        public extern FilterMode filterMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The anisotropic filtering level (0 or 1: off).</summary>
        public extern int anisoLevel
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>How coordinates outside 0 to 1 are treated.</summary>
        public extern TextureWrapMode wrapMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The bias added to the mip level chosen when sampling.</summary>
        public extern float mipMapBias
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int Internal_GetWidth(Texture texture);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int Internal_GetHeight(Texture texture);
    }
}
