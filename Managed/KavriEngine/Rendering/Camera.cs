using System.Runtime.CompilerServices;
using KavriEngine.Rendering;

namespace KavriEngine
{
    /// <summary>
    /// A camera component, through which the world is seen: projection, viewport, clearing, its
    /// matrices and the conversions between world, screen and viewport points. Cameras draw
    /// nothing in this player yet.
    /// </summary>
    public sealed class Camera : Behaviour
    {
        /// <summary>The vertical field of view in degrees.</summary>
        public extern float fieldOfView
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The near clipping plane's distance.</summary>
        public extern float nearClipPlane
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The far clipping plane's distance.</summary>
        public extern float farClipPlane
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The rendering path asked for.</summary>
        public extern RenderingPath renderingPath
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The rendering path used (the player settings' when asked).</summary>
        public extern RenderingPath actualRenderingPath { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Whether the camera renders in high dynamic range.</summary>
        public extern bool hdr
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Half the view's height in world units when orthographic.</summary>
        public extern float orthographicSize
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

        /// <summary>How transparent objects are ordered.</summary>
        public extern TransparencySortMode transparencySortMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The camera's place in the drawing order (lower first).</summary>
        public extern float depth
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Width divided by height; setting it fixes it until <see cref="ResetAspect"/>.</summary>
        public extern float aspect
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The layers the camera sees, a bit per layer.</summary>
        public extern int cullingMask
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        internal static extern int PreviewCullingLayer { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The layers whose objects get mouse events through this camera.</summary>
        public extern int eventMask
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The colour the camera clears to.</summary>
        public Color backgroundColor
        {
            get
            {
                Color value;
                INTERNAL_get_backgroundColor(out value);
                return value;
            }
            set { INTERNAL_set_backgroundColor(ref value); }
        }

        /// <summary>Where on the screen the camera draws, from (0, 0) to (1, 1).</summary>
        public Rect rect
        {
            get
            {
                Rect value;
                INTERNAL_get_rect(out value);
                return value;
            }
            set { INTERNAL_set_rect(ref value); }
        }

        /// <summary>Where on the screen the camera draws, in pixels.</summary>
        public Rect pixelRect
        {
            get
            {
                Rect value;
                INTERNAL_get_pixelRect(out value);
                return value;
            }
            set { INTERNAL_set_pixelRect(ref value); }
        }

        /// <summary>The render texture the camera draws into; null for the screen.</summary>
        public extern RenderTexture targetTexture
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Renders into a colour buffer and a depth buffer (both of render textures or both of the
        /// screen, of one size) instead of the target texture.</summary>
        public void SetTargetBuffers(RenderBuffer colorBuffer, RenderBuffer depthBuffer)
        {
            INTERNAL_CALL_SetTargetBuffersImpl(this, ref colorBuffer, ref depthBuffer);
        }

        /// <summary>Renders into 1 to 8 colour buffers and a depth buffer (all of render textures or all of the
        /// screen, of one size) instead of the target texture.</summary>
        public void SetTargetBuffers(RenderBuffer[] colorBuffers, RenderBuffer depthBuffer)
        {
            INTERNAL_CALL_SetTargetBuffersMRTImpl(this, colorBuffers, ref depthBuffer);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetTargetBuffersImpl(Camera self, ref RenderBuffer color,
            ref RenderBuffer depth);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetTargetBuffersMRTImpl(Camera self, RenderBuffer[] colors,
            ref RenderBuffer depth);

        /// <summary>The width of the camera's viewport in pixels.</summary>
        public extern int pixelWidth { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The height of the camera's viewport in pixels.</summary>
        public extern int pixelHeight { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>From camera space (looking down -z) to world space.</summary>
        public Matrix4x4 cameraToWorldMatrix
        {
            get
            {
                Matrix4x4 value;
                INTERNAL_get_cameraToWorldMatrix(out value);
                return value;
            }
        }

        /// <summary>
        /// From world space to camera space; setting it fixes
        /// it until <see cref="ResetWorldToCameraMatrix"/>.
        /// </summary>
        public Matrix4x4 worldToCameraMatrix
        {
            get
            {
                Matrix4x4 value;
                INTERNAL_get_worldToCameraMatrix(out value);
                return value;
            }
            set { INTERNAL_set_worldToCameraMatrix(ref value); }
        }

        /// <summary>Makes the world-to-camera matrix follow the transform again.</summary>
        public void ResetWorldToCameraMatrix()
        {
            INTERNAL_CALL_ResetWorldToCameraMatrix(this);
        }

        /// <summary>The projection; setting it fixes it until <see cref="ResetProjectionMatrix"/>.</summary>
        public Matrix4x4 projectionMatrix
        {
            get
            {
                Matrix4x4 value;
                INTERNAL_get_projectionMatrix(out value);
                return value;
            }
            set { INTERNAL_set_projectionMatrix(ref value); }
        }

        /// <summary>Makes the projection follow the field of view, clip planes and aspect again.</summary>
        public void ResetProjectionMatrix()
        {
            INTERNAL_CALL_ResetProjectionMatrix(this);
        }

        /// <summary>Makes the aspect follow the target's size again.</summary>
        public void ResetAspect()
        {
            INTERNAL_CALL_ResetAspect(this);
        }

        /// <summary>The camera's velocity in world units per second.</summary>
        public Vector3 velocity
        {
            get
            {
                Vector3 value;
                INTERNAL_get_velocity(out value);
                return value;
            }
        }

        /// <summary>What the camera clears before drawing.</summary>
        public extern CameraClearFlags clearFlags
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>
        /// Whether the camera renders two eyes: the screen shows stereo images and the camera has
        /// no target texture.
        /// </summary>
        public extern bool stereoEnabled { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The distance between the eyes of a stereo camera.</summary>
        public extern float stereoSeparation
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The distance at which the stereo eyes converge.</summary>
        public extern float stereoConvergence
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The display the camera draws to (0 is the first).</summary>
        public extern int targetDisplay
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>A world point in screen pixels (z: distance in front of the camera).</summary>
        public Vector3 WorldToScreenPoint(Vector3 position)
        {
            return INTERNAL_CALL_WorldToScreenPoint(this, ref position);
        }

        /// <summary>A world point in viewport coordinates (0 to 1; z: distance in front of the camera).</summary>
        public Vector3 WorldToViewportPoint(Vector3 position)
        {
            return INTERNAL_CALL_WorldToViewportPoint(this, ref position);
        }

        /// <summary>A viewport point (z: distance in front of the camera) in world space.</summary>
        public Vector3 ViewportToWorldPoint(Vector3 position)
        {
            return INTERNAL_CALL_ViewportToWorldPoint(this, ref position);
        }

        /// <summary>A screen point (z: distance in front of the camera) in world space.</summary>
        public Vector3 ScreenToWorldPoint(Vector3 position)
        {
            return INTERNAL_CALL_ScreenToWorldPoint(this, ref position);
        }

        /// <summary>A screen point in viewport coordinates.</summary>
        public Vector3 ScreenToViewportPoint(Vector3 position)
        {
            return INTERNAL_CALL_ScreenToViewportPoint(this, ref position);
        }

        /// <summary>A viewport point in screen pixels.</summary>
        public Vector3 ViewportToScreenPoint(Vector3 position)
        {
            return INTERNAL_CALL_ViewportToScreenPoint(this, ref position);
        }

        /// <summary>The ray from the camera through a viewport point (z is not used).</summary>
        public Ray ViewportPointToRay(Vector3 position)
        {
            return INTERNAL_CALL_ViewportPointToRay(this, ref position);
        }

        /// <summary>The ray from the camera through a screen point (z is not used).</summary>
        public Ray ScreenPointToRay(Vector3 position)
        {
            return INTERNAL_CALL_ScreenPointToRay(this, ref position);
        }

        /// <summary>The first enabled camera of an object tagged "MainCamera", or null.</summary>
        public static extern Camera main { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The camera drawing now, or null.</summary>
        public static extern Camera current { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Every enabled camera, on-screen ones first.</summary>
        public static extern Camera[] allCameras { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The number of enabled cameras.</summary>
        public static extern int allCamerasCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Fills the array with the enabled cameras (the rest with null) and returns their number.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetAllCameras(Camera[] cameras);

        /// <summary>
        /// Draws objects with the replacement shader's
        /// sub-shaders that match their tag (empty: all).
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetReplacementShader(Shader shader, string replacementTag);

        /// <summary>Draws objects with their own shaders again.</summary>
        public void ResetReplacementShader()
        {
            INTERNAL_CALL_ResetReplacementShader(this);
        }

        /// <summary>Whether occlusion culling is on.</summary>
        public extern bool useOcclusionCulling
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>
        /// The distance beyond which each layer's objects
        /// are culled (32 values; 0 follows the far plane).
        /// </summary>
        public extern float[] layerCullDistances
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the layer distances are measured as spheres around the camera.</summary>
        public extern bool layerCullSpherical
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Takes every setting of the other camera (null is logged).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void CopyFrom(Camera other);

        /// <summary>The depth textures the camera makes.</summary>
        public extern DepthTextureMode depthTextureMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether deferred lighting clears the stencil after lighting.</summary>
        public extern bool clearStencilAfterLightingPass
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>A projection whose near plane is the clip plane (given in camera space).</summary>
        public Matrix4x4 CalculateObliqueMatrix(Vector4 clipPlane)
        {
            return INTERNAL_CALL_CalculateObliqueMatrix(this, ref clipPlane);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern bool IsFiltered(GameObject go);

        /// <summary>A function called with a camera at one of its render's moments.</summary>
        public delegate void CameraCallback(Camera cam);

        /// <summary>Called with every camera before it culls the scene.</summary>
        public static CameraCallback onPreCull;

        /// <summary>Called with every camera before it renders its culled scene.</summary>
        public static CameraCallback onPreRender;

        /// <summary>Called with every camera after it has rendered its scene.</summary>
        public static CameraCallback onPostRender;

        // The camera callbacks the render loop raises.
        internal static void FireOnPreCull(Camera camera)
        {
            if (onPreCull != null)
                onPreCull(camera);
        }

        internal static void FireOnPreRender(Camera camera)
        {
            if (onPreRender != null)
                onPreRender(camera);
        }

        internal static void FireOnPostRender(Camera camera)
        {
            if (onPostRender != null)
                onPostRender(camera);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_backgroundColor(out Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_backgroundColor(ref Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_rect(out Rect value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_rect(ref Rect value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_pixelRect(out Rect value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_pixelRect(ref Rect value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_cameraToWorldMatrix(out Matrix4x4 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_worldToCameraMatrix(out Matrix4x4 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_worldToCameraMatrix(ref Matrix4x4 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_ResetWorldToCameraMatrix(Camera self);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_projectionMatrix(out Matrix4x4 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_projectionMatrix(ref Matrix4x4 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_ResetProjectionMatrix(Camera self);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_ResetAspect(Camera self);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_velocity(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Vector3 INTERNAL_CALL_WorldToScreenPoint(Camera self, ref Vector3 position);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Vector3 INTERNAL_CALL_WorldToViewportPoint(Camera self, ref Vector3 position);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Vector3 INTERNAL_CALL_ViewportToWorldPoint(Camera self, ref Vector3 position);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Vector3 INTERNAL_CALL_ScreenToWorldPoint(Camera self, ref Vector3 position);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Vector3 INTERNAL_CALL_ScreenToViewportPoint(Camera self, ref Vector3 position);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Vector3 INTERNAL_CALL_ViewportToScreenPoint(Camera self, ref Vector3 position);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Ray INTERNAL_CALL_ViewportPointToRay(Camera self, ref Vector3 position);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Ray INTERNAL_CALL_ScreenPointToRay(Camera self, ref Vector3 position);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_ResetReplacementShader(Camera self);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Matrix4x4 INTERNAL_CALL_CalculateObliqueMatrix(Camera self, ref Vector4 clipPlane);

        // --- Rendering on demand and command buffers ---

        /// <summary>Renders the camera now, outside the frame's camera pass, and restores the render state.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Render();

        /// <summary>
        /// Renders the camera now with the replacement
        /// shader (see <see cref="SetReplacementShader"/>).
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RenderWithShader(Shader shader, string replacementTag);

        /// <summary>Renders the camera now and keeps the render state it leaves.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RenderDontRestore();

        /// <summary>
        /// Makes the camera current and sets its target,
        /// viewport and matrices up (null: none current).
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetupCurrent(Camera cur);

        /// <summary>
        /// Renders the faces of the mask (bit i: face i)
        /// into the cubemap from the camera's position.
        /// </summary>
        public bool RenderToCubemap(Cubemap cubemap, int faceMask = 63)
        {
            return Internal_RenderToCubemapTexture(cubemap, faceMask);
        }

        /// <summary>Renders the faces of the mask into the cube render texture from the camera's position.</summary>
        public bool RenderToCubemap(RenderTexture cubemap, int faceMask = 63)
        {
            return Internal_RenderToCubemapRT(cubemap, faceMask);
        }

        /// <summary>Runs the buffer at the event of every render of this camera, after those added before.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void AddCommandBuffer(CameraEvent evt, CommandBuffer buffer);

        /// <summary>Stops running the buffer at the event.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RemoveCommandBuffer(CameraEvent evt, CommandBuffer buffer);

        /// <summary>Stops running every buffer of the event.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RemoveCommandBuffers(CameraEvent evt);

        /// <summary>Stops running every buffer of every event.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RemoveAllCommandBuffers();

        /// <summary>The buffers of the event, in running order.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern CommandBuffer[] GetCommandBuffers(CameraEvent evt);

        /// <summary>The number of buffers over every event.</summary>
        public extern int commandBufferCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern bool Internal_RenderToCubemapRT(RenderTexture cubemap, int faceMask);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern bool Internal_RenderToCubemapTexture(Cubemap cubemap, int faceMask);
        // The game object under the ray within the distance, in the layers the camera draws and
        // sends mouse events to (never "Ignore Raycast"); null without 3D physics.
        internal GameObject RaycastTry(Ray ray, float distance)
        {
            return INTERNAL_CALL_RaycastTry(this, ref ray, distance);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern GameObject INTERNAL_CALL_RaycastTry(Camera self, ref Ray ray, float distance);

        // The same among the 2D colliders; null without 2D physics.
        internal GameObject RaycastTry2D(Ray ray, float distance)
        {
            return INTERNAL_CALL_RaycastTry2D(this, ref ray, distance);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern GameObject INTERNAL_CALL_RaycastTry2D(Camera self, ref Ray ray, float distance);
    }
}
