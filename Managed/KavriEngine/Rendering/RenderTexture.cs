using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// A texture that is drawn into. Its settings can change only while it is not created; it is
    /// created on the device by <see cref="Create"/> or when it is first made active.
    /// </summary>
    public class RenderTexture : Texture
    {
        /// <summary>
        /// A render texture of that size, depth buffer bits
        /// (0, 16 or 24), format and colour conversion.
        /// </summary>
        public RenderTexture(int width, int height, int depth, RenderTextureFormat format,
                             RenderTextureReadWrite readWrite)
        {
            Internal_CreateRenderTexture(this);
            this.width = width;
            this.height = height;
            this.depth = depth;
            this.format = format;
            // Default converts like sRGB: the conversion only takes effect when rendering in linear space.
            Internal_SetSRGBReadWrite(this, readWrite != RenderTextureReadWrite.Linear);
        }

        /// <summary>The same with the default colour conversion.</summary>
        public RenderTexture(int width, int height, int depth, RenderTextureFormat format)
            : this(width, height, depth, format, RenderTextureReadWrite.Default)
        {
        }

        /// <summary>The same in the default format.</summary>
        public RenderTexture(int width, int height, int depth)
            : this(width, height, depth, RenderTextureFormat.Default, RenderTextureReadWrite.Default)
        {
        }

        /// <summary>
        /// A render texture from the pool of temporary ones (made when none of the request is free);
        /// null when the request cannot be met (anti-aliasing other than 1, 2, 4 or 8).
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern RenderTexture GetTemporary(int width, int height, int depthBuffer,
                                                        RenderTextureFormat format, RenderTextureReadWrite readWrite,
                                                        int antiAliasing);

        /// <summary>The same without anti-aliasing.</summary>
        public static RenderTexture GetTemporary(int width, int height, int depthBuffer, RenderTextureFormat format,
                                                 RenderTextureReadWrite readWrite)
        {
            return GetTemporary(width, height, depthBuffer, format, readWrite, 1);
        }

        /// <summary>The same in the default format with default colour conversion.</summary>
        public static RenderTexture GetTemporary(int width, int height, int depthBuffer)
        {
            return GetTemporary(width, height, depthBuffer, RenderTextureFormat.Default,
                                RenderTextureReadWrite.Default, 1);
        }

        /// <summary>The same without a depth buffer.</summary>
        public static RenderTexture GetTemporary(int width, int height)
        {
            return GetTemporary(width, height, 0);
        }

        /// <summary>Gives a temporary render texture back to the pool (others are logged and kept).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ReleaseTemporary(RenderTexture temp);

        /// <summary>The width in pixels.</summary>
        public override int width
        {
            get { return Internal_GetWidth(this); }
            set { Internal_SetWidth(this, value); }
        }

        /// <summary>The height in pixels.</summary>
        public override int height
        {
            get { return Internal_GetHeight(this); }
            set { Internal_SetHeight(this, value); }
        }

        /// <summary>Whether colour values are converted to and from sRGB.</summary>
        public extern bool sRGB { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The depth buffer's bits: 0, 16 or 24 (set 17 or more for 24 with stencil).</summary>
        public extern int depth
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether width and height are both powers of two (setting it changes nothing).</summary>
        public extern bool isPowerOfTwo
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The colour format.</summary>
        public extern RenderTextureFormat format
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the texture has mip levels.</summary>
        public extern bool useMipMap
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the mip levels are rebuilt after drawing.</summary>
        public extern bool generateMips
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the texture is a cube map (setting false makes it a plain 2D texture).</summary>
        public extern bool isCubemap
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the texture is a volume (setting false makes it a plain 2D texture).</summary>
        public extern bool isVolume
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The number of slices of a volume texture.</summary>
        public extern int volumeDepth
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The anti-aliasing samples per pixel (1, 2, 4 or 8).</summary>
        public extern int antiAliasing
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether compute shaders may write into the texture.</summary>
        public extern bool enableRandomWrite
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Creates the texture on the device; false when the device refuses it (logged).</summary>
        public bool Create()
        {
            return INTERNAL_CALL_Create(this);
        }

        /// <summary>Frees the texture's device surfaces (its settings stay).</summary>
        public void Release()
        {
            INTERNAL_CALL_Release(this);
        }

        /// <summary>Whether the texture has device surfaces.</summary>
        public bool IsCreated()
        {
            return INTERNAL_CALL_IsCreated(this);
        }

        /// <summary>Tells the device the contents need not be kept.</summary>
        public void DiscardContents()
        {
            INTERNAL_CALL_DiscardContents(this);
        }

        /// <summary>Tells the device the colour and/or depth contents need not be kept.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void DiscardContents(bool discardColor, bool discardDepth);

        /// <summary>Tells the device that drawing will continue on what the texture holds.</summary>
        public void MarkRestoreExpected()
        {
            INTERNAL_CALL_MarkRestoreExpected(this);
        }

        /// <summary>The colour buffer (the texture is created first).</summary>
        public RenderBuffer colorBuffer
        {
            get
            {
                RenderBuffer buffer;
                GetColorBuffer(out buffer);
                return buffer;
            }
        }

        /// <summary>The depth buffer (the texture is created first).</summary>
        public RenderBuffer depthBuffer
        {
            get
            {
                RenderBuffer buffer;
                GetDepthBuffer(out buffer);
                return buffer;
            }
        }

        /// <summary>Makes the texture the value of a global shader texture property.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetGlobalShaderProperty(string propertyName);

        /// <summary>The render texture drawn into; null for the screen.</summary>
        public static extern RenderTexture active
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether drawing into render textures is possible at all.</summary>
        public static extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The offset of texel centres on devices that place them at half texels; zero otherwise.</summary>
        public Vector2 GetTexelOffset()
        {
            Vector2 offset;
            Internal_GetTexelOffset(this, out offset);
            return offset;
        }

        /// <summary>Whether the texture's depth buffer (the screen's for null) has a stencil buffer.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool SupportsStencil(RenderTexture rt);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_CreateRenderTexture(RenderTexture rt);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int Internal_GetWidth(RenderTexture mono);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_SetWidth(RenderTexture mono, int width);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int Internal_GetHeight(RenderTexture mono);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_SetHeight(RenderTexture mono, int width);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_SetSRGBReadWrite(RenderTexture mono, bool sRGB);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_Create(RenderTexture self);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Release(RenderTexture self);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_IsCreated(RenderTexture self);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_DiscardContents(RenderTexture self);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_MarkRestoreExpected(RenderTexture self);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void GetColorBuffer(out RenderBuffer res);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void GetDepthBuffer(out RenderBuffer res);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_GetTexelOffset(RenderTexture tex, out Vector2 output);
    }
}
