using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// Immediate-mode drawing and the device's matrices: vertices between <see cref="Begin"/> and
    /// <see cref="End"/> feed the pass <see cref="Material.SetPass"/> set up last.
    /// </summary>
    public static class GL
    {
        /// <summary><see cref="Begin"/>: every two vertices a line.</summary>
        public const int LINES = 1;
        /// <summary><see cref="Begin"/>: every three vertices a triangle.</summary>
        public const int TRIANGLES = 4;
        /// <summary><see cref="Begin"/>: a strip of triangles, each new vertex adding one.</summary>
        public const int TRIANGLE_STRIP = 5;
        /// <summary><see cref="Begin"/>: every four vertices a quad.</summary>
        public const int QUADS = 7;

        /// <summary>Adds a vertex with the current colour and texture coordinates.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Vertex3(float x, float y, float z);

        /// <summary>Adds a vertex with the current colour and texture coordinates.</summary>
        public static void Vertex(Vector3 v)
        {
            INTERNAL_CALL_Vertex(ref v);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Vertex(ref Vector3 v);

        /// <summary>The colour of the following vertices.</summary>
        public static void Color(Color c)
        {
            INTERNAL_CALL_Color(ref c);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Color(ref Color c);

        /// <summary>The texture coordinate of the following vertices on every texture unit.</summary>
        public static void TexCoord(Vector3 v)
        {
            INTERNAL_CALL_TexCoord(ref v);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_TexCoord(ref Vector3 v);

        /// <summary>The texture coordinate (x, y, 0) on every texture unit.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void TexCoord2(float x, float y);

        /// <summary>The texture coordinate (x, y, z) on every texture unit.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void TexCoord3(float x, float y, float z);

        /// <summary>The texture coordinate (x, y, 0) on one texture unit.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void MultiTexCoord2(int unit, float x, float y);

        /// <summary>The texture coordinate (x, y, z) on one texture unit.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void MultiTexCoord3(int unit, float x, float y, float z);

        /// <summary>The texture coordinate on one texture unit.</summary>
        public static void MultiTexCoord(int unit, Vector3 v)
        {
            INTERNAL_CALL_MultiTexCoord(unit, ref v);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_MultiTexCoord(int unit, ref Vector3 v);

        /// <summary>
        /// Starts a list of <see cref="LINES"/>, <see cref="TRIANGLES"/>, <see cref="TRIANGLE_STRIP"/>
        /// or <see cref="QUADS"/>; any other mode raises a <see cref="KavriException"/>.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Begin(int mode);

        /// <summary>Draws what was given since <see cref="Begin"/>.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void End();

        /// <summary>A projection of the unit square (0 to 1 on both axes) and an identity view.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void LoadOrtho();

        /// <summary>
        /// A projection in the pixels of the camera rendering
        /// now (nothing outside a camera's render).
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void LoadPixelMatrix();

        /// <summary>A projection of the rectangle from left to right and bottom to top, in pixels.</summary>
        public static void LoadPixelMatrix(float left, float right, float bottom, float top)
        {
            LoadPixelMatrixArgs(left, right, bottom, top);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void LoadPixelMatrixArgs(float left, float right, float bottom, float top);

        /// <summary>The viewport, in pixels from the bottom-left corner.</summary>
        public static void Viewport(Rect pixelRect)
        {
            INTERNAL_CALL_Viewport(ref pixelRect);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Viewport(ref Rect pixelRect);

        /// <summary>Sets the projection matrix.</summary>
        public static void LoadProjectionMatrix(Matrix4x4 mat)
        {
            INTERNAL_CALL_LoadProjectionMatrix(ref mat);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_LoadProjectionMatrix(ref Matrix4x4 mat);

        /// <summary>Identity view and world matrices.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void LoadIdentity();

        /// <summary>The model-view matrix (setting it sets the view and resets the world matrix).</summary>
        public static Matrix4x4 modelview
        {
            get
            {
                Matrix4x4 value;
                INTERNAL_get_modelview(out value);
                return value;
            }
            set { INTERNAL_set_modelview(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_get_modelview(out Matrix4x4 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_set_modelview(ref Matrix4x4 value);

        /// <summary>Sets the world matrix.</summary>
        public static void MultMatrix(Matrix4x4 mat)
        {
            INTERNAL_CALL_MultMatrix(ref mat);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_MultMatrix(ref Matrix4x4 mat);

        /// <summary>Saves the world, view and projection matrices (15 nested saves fit).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void PushMatrix();

        /// <summary>Restores the matrices of the matching <see cref="PushMatrix"/>.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void PopMatrix();

        /// <summary>The projection matrix as the graphics device takes it.</summary>
        public static Matrix4x4 GetGPUProjectionMatrix(Matrix4x4 proj, bool renderIntoTexture)
        {
            return INTERNAL_CALL_GetGPUProjectionMatrix(ref proj, renderIntoTexture);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Matrix4x4 INTERNAL_CALL_GetGPUProjectionMatrix(ref Matrix4x4 proj, bool renderIntoTexture);

        /// <summary>Whether the device draws wireframes.</summary>
        public static extern bool wireframe
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the device converts to sRGB when it writes.</summary>
        public static extern bool sRGBWrite
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether front and back faces are swapped for culling.</summary>
        public static extern bool invertCulling
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The older name of <see cref="invertCulling"/>.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetRevertBackfacing(bool revertBackFaces);

        /// <summary>Clears the current target's viewport: depth and stencil, colour, or both.</summary>
        public static void Clear(bool clearDepth, bool clearColor, Color backgroundColor, float depth = 1.0f)
        {
            INTERNAL_CALL_Internal_Clear(clearDepth, clearColor, ref backgroundColor, depth);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_Clear(bool clearDepth, bool clearColor, ref Color backgroundColor,
                                                        float depth);

        /// <summary>Draws the camera's sky over the target, after clearing depth when asked.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ClearWithSkybox(bool clearDepth, Camera camera);

        /// <summary>Makes the device forget the state it cached (the matrices stay).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void InvalidateState();

        /// <summary>Runs the native plug-ins' render-event callbacks with the event.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void IssuePluginEvent(int eventID);
    }
}
