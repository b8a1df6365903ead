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

        /// <summary>Draws the mesh in this frame with the transform matrix (see the position and rotation form).</summary>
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
        static extern void Internal_DrawMeshTR(ref Internal_DrawMeshTRArguments arguments, MaterialPropertyBlock properties,
                                               Material material, Mesh mesh, Camera camera);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_DrawMeshMatrix(ref Internal_DrawMeshMatrixArguments arguments,
                                                   MaterialPropertyBlock properties, Material material, Mesh mesh,
                                                   Camera camera);

        /// <summary>Draws every sub-mesh of the mesh now, with the pass <see cref="Material.SetPass"/> set up.</summary>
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
        static extern void INTERNAL_CALL_Internal_DrawMeshNow1(Mesh mesh, ref Vector3 position, ref Quaternion rotation);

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
    }
}
