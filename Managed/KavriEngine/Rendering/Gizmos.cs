using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// Visual aids that scripts draw in the authoring tool's scene view. The player draws no
    /// gizmos: every drawing call does nothing, <see cref="color"/> reads white and
    /// <see cref="matrix"/> the identity whatever was set.
    /// </summary>
    public static class Gizmos
    {
        /// <summary>The colour of the next gizmos (white in the player).</summary>
        public static Color color
        {
            get
            {
                Color value;
                INTERNAL_get_color(out value);
                return value;
            }
            set { INTERNAL_set_color(ref value); }
        }

        /// <summary>The matrix the next gizmos are placed by (the identity in the player).</summary>
        public static Matrix4x4 matrix
        {
            get
            {
                Matrix4x4 value;
                INTERNAL_get_matrix(out value);
                return value;
            }
            set { INTERNAL_set_matrix(ref value); }
        }

        /// <summary>A line from <paramref name="from"/> to <paramref name="to"/>.</summary>
        public static void DrawLine(Vector3 from, Vector3 to) { INTERNAL_CALL_DrawLine(ref from, ref to); }

        /// <summary>A wire sphere.</summary>
        public static void DrawWireSphere(Vector3 center, float radius)
        {
            INTERNAL_CALL_DrawWireSphere(ref center, radius);
        }

        /// <summary>A solid sphere.</summary>
        public static void DrawSphere(Vector3 center, float radius) { INTERNAL_CALL_DrawSphere(ref center, radius); }

        /// <summary>A wire box.</summary>
        public static void DrawWireCube(Vector3 center, Vector3 size)
        {
            INTERNAL_CALL_DrawWireCube(ref center, ref size);
        }

        /// <summary>A solid box.</summary>
        public static void DrawCube(Vector3 center, Vector3 size) { INTERNAL_CALL_DrawCube(ref center, ref size); }

        /// <summary>A mesh placed by the position, rotation and scale.</summary>
        public static void DrawMesh(Mesh mesh, Vector3 position, Quaternion rotation, Vector3 scale)
        {
            INTERNAL_CALL_DrawMesh(mesh, ref position, ref rotation, ref scale, -1);
        }

        /// <summary>A mesh at the position, unrotated and unscaled.</summary>
        public static void DrawMesh(Mesh mesh, Vector3 position)
        {
            DrawMesh(mesh, position, Quaternion.identity, Vector3.one);
        }

        /// <summary>A mesh's wire frame placed by the position, rotation and scale.</summary>
        public static void DrawWireMesh(Mesh mesh, Vector3 position, Quaternion rotation, Vector3 scale)
        {
            INTERNAL_CALL_DrawWireMesh(mesh, ref position, ref rotation, ref scale, -1);
        }

        /// <summary>The icon image named <paramref name="name"/> at the position.</summary>
        public static void DrawIcon(Vector3 center, string name, bool allowScaling)
        {
            INTERNAL_CALL_DrawIcon(ref center, name, allowScaling);
        }

        /// <summary>As the three-argument form, scaled with the view.</summary>
        public static void DrawIcon(Vector3 center, string name) { DrawIcon(center, name, true); }

        /// <summary>A texture in screen space with borders that do not stretch.</summary>
        public static void DrawGUITexture(Rect screenRect, Texture texture, int leftBorder, int rightBorder,
                                          int topBorder, int bottomBorder, Material mat)
        {
            INTERNAL_CALL_DrawGUITexture(ref screenRect, texture, leftBorder, rightBorder, topBorder, bottomBorder,
                                         mat);
        }

        /// <summary>A texture in screen space.</summary>
        public static void DrawGUITexture(Rect screenRect, Texture texture)
        {
            DrawGUITexture(screenRect, texture, 0, 0, 0, 0, null);
        }

        /// <summary>A camera frustum from <paramref name="center"/> along the matrix's forward axis.</summary>
        public static void DrawFrustum(Vector3 center, float fov, float maxRange, float minRange, float aspect)
        {
            INTERNAL_CALL_DrawFrustum(ref center, fov, maxRange, minRange, aspect);
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_get_color(out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_set_color(ref Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_get_matrix(out Matrix4x4 value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_set_matrix(ref Matrix4x4 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_DrawLine(ref Vector3 from, ref Vector3 to);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_DrawWireSphere(ref Vector3 center, float radius);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_DrawSphere(ref Vector3 center, float radius);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_DrawWireCube(ref Vector3 center, ref Vector3 size);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_DrawCube(ref Vector3 center, ref Vector3 size);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_DrawMesh(Mesh mesh, ref Vector3 position, ref Quaternion rotation,
                                                  ref Vector3 scale, int submeshIndex);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_DrawWireMesh(Mesh mesh, ref Vector3 position, ref Quaternion rotation,
                                                      ref Vector3 scale, int submeshIndex);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_DrawIcon(ref Vector3 center, string name, bool allowScaling);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_DrawGUITexture(ref Rect screenRect, Texture texture, int leftBorder,
                                                        int rightBorder, int topBorder, int bottomBorder,
                                                        Material mat);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_DrawFrustum(ref Vector3 center, float fov, float maxRange, float minRange,
                                                     float aspect);
    }
}
