using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>The base of image assets the graphics device draws with.</summary>
    public class Texture : Object
    {
        /// <summary>
        /// How many of the top mip levels every texture
        /// leaves out (0: full size, 1: half size, ...).
        /// </summary>
        public static extern int masterTextureLimit
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether anisotropic filtering is off, per texture or forced on.</summary>
        public static extern AnisotropicFiltering anisotropicFiltering
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The level forced anisotropic filtering uses at least, and the level no texture exceeds.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetGlobalAnisotropicFilteringLimits(int forcedMin, int globalMax);

        /// <summary>The width of the texture's pixels (only render textures can be given another width).</summary>
        public virtual int width
        {
            get { return Internal_GetWidth(this); }
            set { throw new System.NotSupportedException("This texture's width cannot be set"); }
        }

        /// <summary>The height of the texture's pixels (only render textures can be given another height).</summary>
        public virtual int height
        {
            get { return Internal_GetHeight(this); }
            set { throw new System.NotSupportedException("This texture's height cannot be set"); }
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

        /// <summary>The size of one texel in texture coordinates (1 / width, 1 / height).</summary>
        public extern Vector2 texelSize { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The graphics device's own handle of the texture (zero on the null device).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern System.IntPtr GetNativeTexturePtr();

        /// <summary>The graphics API's texture name (OpenGL), or 0.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int GetNativeTextureID();

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int Internal_GetWidth(Texture texture);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int Internal_GetHeight(Texture texture);
    }
}
