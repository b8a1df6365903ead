using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;
using KavriEngine.Rendering;

namespace KavriEngine
{
    /// <summary>
    /// Drawing from scripts: meshes queued for the cameras of the frame, meshes drawn at once with
    /// the pass a material set up (<see cref="Material.SetPass"/>), the back buffer as render
    /// target, random-write targets and vertex lights.
    /// </summary>
    public static class Graphics
    {
        [StructLayout(LayoutKind.Sequential)]
        struct Internal_DrawMeshTRArguments
        {
            public int layer;
            public int submeshIndex;
            public Quaternion rotation;
            public Vector3 position;
            public int castShadows;
            public int receiveShadows;
            public int reflectionProbeAnchorInstanceID;
        }

        [StructLayout(LayoutKind.Sequential)]
        struct Internal_DrawTextureArguments
        {
            public Rect screenRect;
            public Rect sourceRect;
            public int leftBorder;
            public int rightBorder;
            public int topBorder;
            public int bottomBorder;
            public Color32 color;
        }

        /// <summary>Draws the texture over a rectangle in the current matrices (pixels after
        /// GL.LoadPixelMatrix), with the GUI texture material when no material is given.</summary>
        public static void DrawTexture(Rect screenRect, Texture texture, Material mat = null)
        {
            DrawTexture(screenRect, texture, 0, 0, 0, 0, mat);
        }

        /// <summary>Draws the texture with borders (in pixels) that keep their size while the middle
        /// stretches.</summary>
        public static void DrawTexture(Rect screenRect, Texture texture, int leftBorder, int rightBorder,
            int topBorder, int bottomBorder, Material mat = null)
        {
            DrawTexture(screenRect, texture, new Rect(0, 0, 1, 1), leftBorder, rightBorder, topBorder, bottomBorder,
                mat);
        }

        /// <summary>Draws part of the texture (the source rectangle in texture coordinates) with
        /// borders.</summary>
        public static void DrawTexture(Rect screenRect, Texture texture, Rect sourceRect, int leftBorder,
            int rightBorder, int topBorder, int bottomBorder, Material mat = null)
        {
            DrawTexture(screenRect, texture, sourceRect, leftBorder, rightBorder, topBorder, bottomBorder,
                new Color(0.5f, 0.5f, 0.5f, 0.5f), mat);
        }

        /// <summary>Draws part of the texture with borders, tinted by the colour (mid grey, 0.5, shows
        /// the texture as it is).</summary>
        public static void DrawTexture(Rect screenRect, Texture texture, Rect sourceRect, int leftBorder,
            int rightBorder, int topBorder, int bottomBorder, Color color, Material mat = null)
        {
            Internal_DrawTextureArguments arguments = new Internal_DrawTextureArguments();
            arguments.screenRect = screenRect;
            arguments.sourceRect = sourceRect;
            arguments.leftBorder = leftBorder;
            arguments.rightBorder = rightBorder;
            arguments.topBorder = topBorder;
            arguments.bottomBorder = bottomBorder;
            arguments.color =
                new Color32(ColorByte(color.r), ColorByte(color.g), ColorByte(color.b), ColorByte(color.a));
            DrawTexture(ref arguments, texture, mat);
        }

        // 0 to 1 onto 0 to 255, rounded; values outside are clamped.
        static byte ColorByte(float value)
        {
            return (byte)(System.Math.Max(0.0f, System.Math.Min(1.0f, value)) * 255.0f + 0.5f);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void DrawTexture(ref Internal_DrawTextureArguments arguments, Texture texture, Material mat);

        [StructLayout(LayoutKind.Sequential)]
        struct Internal_DrawMeshMatrixArguments
        {
            public int layer;
            public int submeshIndex;
            public Matrix4x4 matrix;
            public int castShadows;
            public int receiveShadows;
        }

        /// <summary>
        /// Draws the mesh in this frame, at the position and rotation, with the material: every
        /// camera draws it, or only <paramref name="camera"/> when it is given.
        /// </summary>
        public static void DrawMesh(Mesh mesh, Vector3 position, Quaternion rotation, Material material, int layer,
                                    Camera camera = null, int submeshIndex = 0, MaterialPropertyBlock properties = null,
                                    ShadowCastingMode castShadows = ShadowCastingMode.On, bool receiveShadows = true,
                                    Transform probeAnchor = null)
        {
            Internal_DrawMeshTRArguments arguments = new Internal_DrawMeshTRArguments();
            arguments.layer = layer;
            arguments.submeshIndex = submeshIndex;
            arguments.rotation = rotation;
            arguments.position = position;
            arguments.castShadows = (int)castShadows;
            arguments.receiveShadows = receiveShadows ? 1 : 0;
            arguments.reflectionProbeAnchorInstanceID = probeAnchor != null ? probeAnchor.GetInstanceID() : 0;
            Internal_DrawMeshTR(ref arguments, properties, material, mesh, camera);
        }

        /// <summary>
        /// Draws the mesh in this frame with the transform
        /// matrix (see the position and rotation form).
        /// </summary>
        public static void DrawMesh(Mesh mesh, Matrix4x4 matrix, Material material, int layer, Camera camera = null,
                                    int submeshIndex = 0, MaterialPropertyBlock properties = null,
                                    ShadowCastingMode castShadows = ShadowCastingMode.On, bool receiveShadows = true)
        {
            Internal_DrawMeshMatrixArguments arguments = new Internal_DrawMeshMatrixArguments();
            arguments.layer = layer;
            arguments.submeshIndex = submeshIndex;
            arguments.matrix = matrix;
            arguments.castShadows = (int)castShadows;
            arguments.receiveShadows = receiveShadows ? 1 : 0;
            Internal_DrawMeshMatrix(ref arguments, properties, material, mesh, camera);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_DrawMeshTR(ref Internal_DrawMeshTRArguments arguments,
                                               MaterialPropertyBlock properties, Material material, Mesh mesh,
                                               Camera camera);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_DrawMeshMatrix(ref Internal_DrawMeshMatrixArguments arguments,
                                                   MaterialPropertyBlock properties, Material material, Mesh mesh,
                                                   Camera camera);

        /// <summary>
        /// Draws every sub-mesh of the mesh now, with the
        /// pass <see cref="Material.SetPass"/> set up.
        /// </summary>
        public static void DrawMeshNow(Mesh mesh, Vector3 position, Quaternion rotation)
        {
            INTERNAL_CALL_Internal_DrawMeshNow1(mesh, ref position, ref rotation);
        }

        /// <summary>Draws a sub-mesh (-1: every one) now with the transform matrix and the pass set up.</summary>
        public static void DrawMeshNow(Mesh mesh, Matrix4x4 matrix, int materialIndex = -1)
        {
            INTERNAL_CALL_Internal_DrawMeshNow2(mesh, ref matrix, materialIndex);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_DrawMeshNow1(Mesh mesh, ref Vector3 position,
                                                               ref Quaternion rotation);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_DrawMeshNow2(Mesh mesh, ref Matrix4x4 matrix, int materialIndex);

        /// <summary>
        /// Draws <paramref name="vertexCount"/> vertices (of every instance) without vertex buffers,
        /// with the pass <see cref="Material.SetPass"/> set up; the program makes the vertices.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DrawProcedural(MeshTopology topology, int vertexCount, int instanceCount = 1);

        /// <summary>
        /// Draws without vertex buffers, with the vertex and instance counts read from the buffer at
        /// the byte offset.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DrawProceduralIndirect(MeshTopology topology, ComputeBuffer bufferWithArgs,
                                                         int argsOffset = 0);

        /// <summary>Makes the back buffer the render target.</summary>
        public static void SetRenderTarget(RenderTexture rt)
        {
            if (rt == null)
                Internal_SetNullRT();
            else
                RenderTexture.active = rt;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_SetNullRT();

        /// <summary>The colour buffer drawn into now.</summary>
        public static RenderBuffer activeColorBuffer
        {
            get
            {
                RenderBuffer value;
                GetActiveColorBuffer(out value);
                return value;
            }
        }

        /// <summary>The depth buffer drawn into now.</summary>
        public static RenderBuffer activeDepthBuffer
        {
            get
            {
                RenderBuffer value;
                GetActiveDepthBuffer(out value);
                return value;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void GetActiveColorBuffer(out RenderBuffer value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void GetActiveDepthBuffer(out RenderBuffer value);

        /// <summary>Removes every random-write target.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ClearRandomWriteTargets();

        /// <summary>Makes the render texture random-write target <paramref name="index"/>.</summary>
        public static void SetRandomWriteTarget(int index, RenderTexture uav)
        {
            Internal_SetRandomWriteTargetRT(index, uav);
        }

        /// <summary>Makes the compute buffer random-write target <paramref name="index"/>.</summary>
        public static void SetRandomWriteTarget(int index, ComputeBuffer uav)
        {
            Internal_SetRandomWriteTargetBuffer(index, uav);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_SetRandomWriteTargetRT(int index, RenderTexture uav);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_SetRandomWriteTargetBuffer(int index, ComputeBuffer uav);

        /// <summary>Sets the ambient light and one fixed-function light per light of the list.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetupVertexLights(Light[] lights);

        // --- Image filters, blits, render-target set-ups and command buffers ---

        /// <summary>Runs the command buffer now, then gives back the temporary textures it took.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ExecuteCommandBuffer(CommandBuffer buffer);

        /// <summary>
        /// Copies the source texture into the destination (null: the back buffer); with a null source,
        /// the current camera's part of the current target is copied into the destination.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Blit(Texture source, RenderTexture dest);

        /// <summary>Draws the source into the destination with a pass of the material (-1: every pass).</summary>
        public static void Blit(Texture source, RenderTexture dest, Material mat, int pass = -1)
        {
            Internal_BlitMaterial(source, dest, mat, pass, true);
        }

        /// <summary>Draws the source with a pass of the material into the current target.</summary>
        public static void Blit(Texture source, Material mat, int pass = -1)
        {
            Internal_BlitMaterial(source, null, mat, pass, false);
        }

        /// <summary>Draws the source into the destination with one texture coordinate per offset (in texels).</summary>
        public static void BlitMultiTap(Texture source, RenderTexture dest, Material mat, params Vector2[] offsets)
        {
            Internal_BlitMultiTap(source, dest, mat, offsets);
        }

        /// <summary>
        /// Makes a colour and a depth buffer current (both
        /// of render textures, or both of the screen).
        /// </summary>
        public static void SetRenderTarget(RenderBuffer colorBuffer, RenderBuffer depthBuffer)
        {
            Internal_SetRTSimple(ref colorBuffer, ref depthBuffer, 0, -1);
        }

        /// <summary>The same at a mip level and cube face (-1: none).</summary>
        public static void SetRenderTarget(RenderBuffer colorBuffer, RenderBuffer depthBuffer, int mipLevel,
                                           int face = -1)
        {
            Internal_SetRTSimple(ref colorBuffer, ref depthBuffer, mipLevel, face);
        }

        /// <summary>The same with explicit load and store actions.</summary>
        public static void SetRenderTarget(RenderBuffer colorBuffer, RenderBuffer depthBuffer, int mipLevel, int face,
                                           RenderBufferLoadAction colorLoad, RenderBufferStoreAction colorStore,
                                           RenderBufferLoadAction depthLoad, RenderBufferStoreAction depthStore)
        {
            Internal_SetRTFullSetup(ref colorBuffer, ref depthBuffer, mipLevel, face, (int)colorLoad, (int)colorStore,
                                    (int)depthLoad, (int)depthStore);
        }

        /// <summary>Makes up to 8 colour buffers and a depth buffer current.</summary>
        public static void SetRenderTarget(RenderBuffer[] colorBuffers, RenderBuffer depthBuffer)
        {
            Internal_SetMRTSimple(colorBuffers, ref depthBuffer, 0, -1);
        }

        /// <summary>The same at a mip level and cube face, with explicit load and store actions.</summary>
        public static void SetRenderTarget(RenderBuffer[] colorBuffers, RenderBuffer depthBuffer, int mipLevel,
                                           int face, RenderBufferLoadAction[] colorLoads,
                                           RenderBufferStoreAction[] colorStores, RenderBufferLoadAction depthLoad,
                                           RenderBufferStoreAction depthStore)
        {
            Internal_SetMRTFullSetup(colorBuffers, ref depthBuffer, mipLevel, face, colorLoads, colorStores,
                                     (int)depthLoad, (int)depthStore);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_BlitMaterial(Texture source, RenderTexture dest, Material mat, int pass,
                                                 bool setRT);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_BlitMultiTap(Texture source, RenderTexture dest, Material mat, Vector2[] offsets);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_SetRTSimple(ref RenderBuffer color, ref RenderBuffer depth, int mip, int face);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_SetRTFullSetup(ref RenderBuffer color, ref RenderBuffer depth, int mip, int face,
                                                   int colorLoad, int colorStore, int depthLoad, int depthStore);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_SetMRTSimple(RenderBuffer[] colors, ref RenderBuffer depth, int mip, int face);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_SetMRTFullSetup(RenderBuffer[] colors, ref RenderBuffer depth, int mip, int face,
                                                    RenderBufferLoadAction[] colorLoads,
                                                    RenderBufferStoreAction[] colorStores, int depthLoad,
                                                    int depthStore);
    }
}
