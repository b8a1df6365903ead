using System;
using System.Runtime.CompilerServices;

namespace KavriEngine.Rendering
{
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
        public extern void DrawRenderer(Renderer renderer, Material material, int submeshIndex = 0,
                                        int shaderPass = -1);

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
        static extern void INTERNAL_CALL_DrawMesh(CommandBuffer self, Mesh mesh, ref Matrix4x4 matrix,
                                                  Material material, int submeshIndex, int shaderPass,
                                                  MaterialPropertyBlock properties);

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
