using System;
using System.Runtime.CompilerServices;

namespace KavriEngine.Rendering
{
    /// <summary>The points of a camera's render where its command buffers run.</summary>
    public enum CameraEvent
    {
        /// <summary>Before the depth texture is rendered.</summary>
        BeforeDepthTexture = 0,
        /// <summary>After the depth texture is rendered.</summary>
        AfterDepthTexture = 1,
        /// <summary>Before the depth-and-normals texture is rendered.</summary>
        BeforeDepthNormalsTexture = 2,
        /// <summary>After the depth-and-normals texture is rendered.</summary>
        AfterDepthNormalsTexture = 3,
        /// <summary>Before the deferred path fills its G-buffer.</summary>
        BeforeGBuffer = 4,
        /// <summary>After the deferred path fills its G-buffer.</summary>
        AfterGBuffer = 5,
        /// <summary>Before the deferred lights are drawn.</summary>
        BeforeLighting = 6,
        /// <summary>After the deferred lights are drawn.</summary>
        AfterLighting = 7,
        /// <summary>Before the deferred final pass.</summary>
        BeforeFinalPass = 8,
        /// <summary>After the deferred final pass.</summary>
        AfterFinalPass = 9,
        /// <summary>Before the opaque objects are drawn.</summary>
        BeforeForwardOpaque = 10,
        /// <summary>After the opaque objects are drawn.</summary>
        AfterForwardOpaque = 11,
        /// <summary>Before the image filters that run after opaque objects.</summary>
        BeforeImageEffectsOpaque = 12,
        /// <summary>After the image filters that run after opaque objects.</summary>
        AfterImageEffectsOpaque = 13,
        /// <summary>Before the sky is drawn.</summary>
        BeforeSkybox = 14,
        /// <summary>After the sky is drawn.</summary>
        AfterSkybox = 15,
        /// <summary>Before the transparent objects are drawn.</summary>
        BeforeForwardAlpha = 16,
        /// <summary>After the transparent objects are drawn.</summary>
        AfterForwardAlpha = 17,
        /// <summary>Before the image filters.</summary>
        BeforeImageEffects = 18,
        /// <summary>After the image filters.</summary>
        AfterImageEffects = 19,
        /// <summary>After everything the camera draws.</summary>
        AfterEverything = 20
    }

    /// <summary>Textures of the camera being rendered that a command buffer can name.</summary>
    public enum BuiltinRenderTextureType
    {
        /// <summary>Whatever is the render target when the command runs.</summary>
        CurrentActive = 1,
        /// <summary>The camera's own target (its target texture, or the back buffer).</summary>
        CameraTarget = 2,
        /// <summary>The camera's depth texture.</summary>
        Depth = 3,
        /// <summary>The camera's depth normals texture.</summary>
        DepthNormals = 4,
        /// <summary>The light pre-pass texture of normals and specular power.</summary>
        PrepassNormalsSpec = 5,
        /// <summary>The light pre-pass light texture.</summary>
        PrepassLight = 6,
        /// <summary>The light pre-pass texture of the lights' specular part.</summary>
        PrepassLightSpec = 7,
        /// <summary>G-buffer texture 0 of the deferred path.</summary>
        GBuffer0 = 8,
        /// <summary>G-buffer texture 1 of the deferred path.</summary>
        GBuffer1 = 9,
        /// <summary>G-buffer texture 2 of the deferred path.</summary>
        GBuffer2 = 10,
        /// <summary>G-buffer texture 3 of the deferred path.</summary>
        GBuffer3 = 11,
        /// <summary>The camera's reflections texture.</summary>
        Reflections = 12,
        /// <summary>The camera's motion texture.</summary>
        Motion = 13
    }

    /// <summary>
    /// Names a render target in a command buffer: a built-in texture of the camera, a temporary
    /// texture by its property name (<see cref="CommandBuffer.GetTemporaryRT"/>) or a texture.
    /// </summary>
    public struct RenderTargetIdentifier
    {
        // Read by the engine as three 32-bit values, in this order.
        internal int m_Type;
        internal int m_NameID;
        internal int m_InstanceID;

        /// <summary>A built-in texture of the camera.</summary>
        public RenderTargetIdentifier(BuiltinRenderTextureType type)
        {
            m_Type = (int)type;
            m_NameID = -1;
            m_InstanceID = 0;
        }

        /// <summary>A temporary texture by its property name.</summary>
        public RenderTargetIdentifier(string name)
        {
            m_Type = 0;
            m_NameID = Shader.PropertyToID(name);
            m_InstanceID = 0;
        }

        /// <summary>A temporary texture by its property name ID.</summary>
        public RenderTargetIdentifier(int nameID)
        {
            m_Type = 0;
            m_NameID = nameID;
            m_InstanceID = 0;
        }

        /// <summary>A texture (none for null).</summary>
        public RenderTargetIdentifier(Texture texture)
        {
            m_Type = 14;
            m_NameID = -1;
            m_InstanceID = texture != null ? texture.GetInstanceID() : 0;
        }

        /// <summary>The identifier of the built-in texture.</summary>
        public static implicit operator RenderTargetIdentifier(BuiltinRenderTextureType type)
        {
            return new RenderTargetIdentifier(type);
        }

        /// <summary>The identifier of the temporary texture of that property name.</summary>
        public static implicit operator RenderTargetIdentifier(string name)
        {
            return new RenderTargetIdentifier(name);
        }

        /// <summary>The identifier of the temporary texture of that property name ID.</summary>
        public static implicit operator RenderTargetIdentifier(int nameID)
        {
            return new RenderTargetIdentifier(nameID);
        }

        /// <summary>The identifier of the texture.</summary>
        public static implicit operator RenderTargetIdentifier(Texture texture)
        {
            return new RenderTargetIdentifier(texture);
        }
    }

    /// <summary>
    /// A list of rendering commands recorded now and run later: at a camera event
    /// (<see cref="Camera.AddCommandBuffer"/>) or at once (<see cref="Graphics.ExecuteCommandBuffer"/>).
    /// Recording draws nothing.
    /// </summary>
    public sealed class CommandBuffer : IDisposable
    {
        // The native buffer; the engine reads it as the first field.
        internal IntPtr m_Ptr;

        /// <summary>An empty buffer named "Unnamed command buffer".</summary>
        public CommandBuffer()
        {
            m_Ptr = IntPtr.Zero;
            InitBuffer(this);
        }

        /// <summary>Gives the script's hold on the native buffer back (cameras keep theirs).</summary>
        public void Dispose()
        {
            ReleaseBuffer();
        }

        /// <summary>The same as Dispose.</summary>
        public void Release()
        {
            ReleaseBuffer();
        }

        /// <summary>The name shown in logs.</summary>
        public extern string name
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The bytes the recorded commands take.</summary>
        public extern int sizeInBytes { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Forgets every recorded command.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Clear();

        /// <summary>Draws a sub-mesh with a pass of the material (-1: every pass) at the matrix.</summary>
        public void DrawMesh(Mesh mesh, Matrix4x4 matrix, Material material, int submeshIndex = 0, int shaderPass = -1,
                             MaterialPropertyBlock properties = null)
        {
            INTERNAL_CALL_DrawMesh(this, mesh, ref matrix, material, submeshIndex, shaderPass, properties);
        }

        /// <summary>Draws the renderer with the material instead of its own.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void DrawRenderer(Renderer renderer, Material material, int submeshIndex = 0, int shaderPass = -1);

        /// <summary>Makes the target current.</summary>
        public void SetRenderTarget(RenderTargetIdentifier rt)
        {
            SetRenderTarget_Single(ref rt);
        }

        /// <summary>Makes the colour and depth targets current.</summary>
        public void SetRenderTarget(RenderTargetIdentifier color, RenderTargetIdentifier depth)
        {
            SetRenderTarget_ColDepth(ref color, ref depth);
        }

        /// <summary>Makes 1 to 8 colour targets and the depth target current.</summary>
        public void SetRenderTarget(RenderTargetIdentifier[] colors, RenderTargetIdentifier depth)
        {
            SetRenderTarget_Multiple(colors, ref depth);
        }

        /// <summary>Copies the texture into the destination (with a pass of a material when given).</summary>
        public void Blit(Texture source, RenderTargetIdentifier dest, Material mat = null, int pass = -1)
        {
            Blit_Texture(source, ref dest, mat, pass);
        }

        /// <summary>Copies one target into another (with a pass of a material when given).</summary>
        public void Blit(RenderTargetIdentifier source, RenderTargetIdentifier dest, Material mat = null, int pass = -1)
        {
            Blit_Identifier(ref source, ref dest, mat, pass);
        }

        /// <summary>A temporary texture for the rest of the buffer's run, named by the property.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void GetTemporaryRT(int nameID, int width, int height, int depthBuffer = 0,
                                          FilterMode filter = FilterMode.Point,
                                          RenderTextureFormat format = RenderTextureFormat.Default,
                                          RenderTextureReadWrite readWrite = RenderTextureReadWrite.Default,
                                          int antiAliasing = 1);

        /// <summary>Gives the temporary texture back.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void ReleaseTemporaryRT(int nameID);

        /// <summary>Clears the current target's colour and/or depth (with stencil).</summary>
        public void ClearRenderTarget(bool clearDepth, bool clearColor, Color backgroundColor, float depth = 1.0f)
        {
            INTERNAL_CALL_ClearRenderTarget(this, clearDepth, clearColor, ref backgroundColor, depth);
        }

        /// <summary>Sets a global shader float when the buffer runs.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetGlobalFloat(int nameID, float value);

        /// <summary>Sets a global shader vector when the buffer runs.</summary>
        public void SetGlobalVector(int nameID, Vector4 value)
        {
            INTERNAL_CALL_SetGlobalVector(this, nameID, ref value);
        }

        /// <summary>Sets a global shader colour when the buffer runs.</summary>
        public void SetGlobalColor(int nameID, Color value)
        {
            INTERNAL_CALL_SetGlobalColor(this, nameID, ref value);
        }

        /// <summary>Sets a global shader matrix when the buffer runs.</summary>
        public void SetGlobalMatrix(int nameID, Matrix4x4 value)
        {
            INTERNAL_CALL_SetGlobalMatrix(this, nameID, ref value);
        }

        /// <summary>Makes the target a global shader texture when the buffer runs.</summary>
        public void SetGlobalTexture(int nameID, RenderTargetIdentifier value)
        {
            SetGlobalTexture_Impl(nameID, ref value);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void InitBuffer(CommandBuffer buffer);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void ReleaseBuffer();

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_DrawMesh(CommandBuffer self, Mesh mesh, ref Matrix4x4 matrix, Material material,
                                                  int submeshIndex, int shaderPass, MaterialPropertyBlock properties);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void SetRenderTarget_Single(ref RenderTargetIdentifier rt);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void SetRenderTarget_ColDepth(ref RenderTargetIdentifier color, ref RenderTargetIdentifier depth);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void SetRenderTarget_Multiple(RenderTargetIdentifier[] colors, ref RenderTargetIdentifier depth);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Blit_Texture(Texture source, ref RenderTargetIdentifier dest, Material mat, int pass);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Blit_Identifier(ref RenderTargetIdentifier source, ref RenderTargetIdentifier dest, Material mat,
                                    int pass);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_ClearRenderTarget(CommandBuffer self, bool clearDepth, bool clearColor,
                                                           ref Color backgroundColor, float depth);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetGlobalVector(CommandBuffer self, int nameID, ref Vector4 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetGlobalColor(CommandBuffer self, int nameID, ref Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetGlobalMatrix(CommandBuffer self, int nameID, ref Matrix4x4 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void SetGlobalTexture_Impl(int nameID, ref RenderTargetIdentifier value);
    }
}
