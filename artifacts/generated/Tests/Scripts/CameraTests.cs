using System;
using KavriEngine;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    // Cameras as scripts set them up and ask them about points, rays and the other cameras.
    public static class CameraTests
    {
        static Camera NewCamera(string name)
        {
            GameObject gameObject = Scene.CreateGameObject(name);
            return gameObject.AddComponent<Camera>();
        }

        static void Dispose(Camera camera)
        {
            Object.DestroyImmediate(camera.gameObject);
        }

        static string Text(Rect r)
        {
            return "(" + Scene.Text(r.x) + " " + Scene.Text(r.y) + " " + Scene.Text(r.width) + " " +
                   Scene.Text(r.height) + ")";
        }

        // Settings read back as set; a fixed aspect follows the screen again after a reset.
        public static string Settings()
        {
            Camera camera = NewCamera("Settings");
            camera.fieldOfView = 40;
            camera.nearClipPlane = 0.5f;
            camera.farClipPlane = 500;
            camera.orthographic = true;
            camera.orthographicSize = 3;
            camera.depth = 2;
            camera.cullingMask = 5;
            camera.eventMask = 6;
            camera.backgroundColor = new Color(0.25f, 0.5f, 0.75f, 1);
            camera.rect = new Rect(0.5f, 0, 0.5f, 1);
            camera.clearFlags = CameraClearFlags.Depth;
            camera.transparencySortMode = TransparencySortMode.Orthographic;
            camera.hdr = true;
            camera.stereoSeparation = 0.1f;
            camera.stereoConvergence = 5;
            camera.targetDisplay = 1;
            camera.useOcclusionCulling = false;
            camera.layerCullSpherical = true;
            camera.depthTextureMode = DepthTextureMode.Depth;
            camera.clearStencilAfterLightingPass = true;
            string seen = camera.fieldOfView + " " + camera.nearClipPlane + " " + camera.farClipPlane + " " +
                          camera.orthographic + " " + camera.orthographicSize + " " + camera.depth + " " +
                          camera.cullingMask + " " + camera.eventMask + " " + camera.backgroundColor.b + " " +
                          Text(camera.rect) + " " + camera.clearFlags + " " + camera.transparencySortMode + " " +
                          camera.hdr + " " + camera.stereoSeparation + " " + camera.stereoConvergence + " " +
                          camera.targetDisplay + " " + camera.useOcclusionCulling + " " + camera.layerCullSpherical +
                          " " + camera.depthTextureMode + " " + camera.clearStencilAfterLightingPass;
            camera.renderingPath = RenderingPath.UsePlayerSettings;
            seen += "|" + camera.renderingPath + " " + camera.actualRenderingPath;
            camera.renderingPath = RenderingPath.VertexLit;
            seen += " " + camera.actualRenderingPath;
            float automatic = camera.aspect;
            camera.aspect = 2;
            seen += "|" + camera.aspect;
            camera.ResetAspect();
            seen += " " + (camera.aspect == automatic);
            Dispose(camera);
            return seen;
        }

        // A camera at the origin looking along +z: the viewport centre at depth 10 is (0, 0, 10)
        // and back; its ray points along +z. Matrices set by scripts stay until reset.
        public static string PointsRaysAndMatrices()
        {
            Camera camera = NewCamera("Points");
            string seen =
                Scene.Text(camera.ViewportToWorldPoint(new Vector3(0.5f, 0.5f, 10))) + " " +
                Scene.Text(camera.WorldToViewportPoint(new Vector3(0, 0, 10))) + " " +
                Scene.Text(camera.ViewportPointToRay(new Vector3(0.5f, 0.5f, 99)).direction) + " " +
                Scene.Text(camera.ScreenToViewportPoint(camera.ViewportToScreenPoint(new Vector3(0.25f, 0.75f, 3)))) +
                " " + Scene.Text(camera.ScreenToWorldPoint(camera.WorldToScreenPoint(new Vector3(1, 2, 10)))) + " " +
                Scene.Text(camera.ScreenPointToRay(camera.WorldToScreenPoint(new Vector3(0, 0, 5))).direction);
            seen += "|" + Scene.Text(camera.cameraToWorldMatrix.MultiplyPoint(new Vector3(0, 0, -1))) + " " +
                    Scene.Text(camera.worldToCameraMatrix.MultiplyPoint(new Vector3(0, 0, 1)));
            Matrix4x4 fixedView = Matrix4x4.TRS(new Vector3(1, 0, 0), Quaternion.identity, Vector3.one);
            camera.worldToCameraMatrix = fixedView;
            Matrix4x4 fixedProjection = Matrix4x4.Ortho(-1, 1, -1, 1, 0.1f, 10);
            camera.projectionMatrix = fixedProjection;
            camera.fieldOfView = 20;
            seen +=
                "|" + (camera.worldToCameraMatrix == fixedView) + " " + (camera.projectionMatrix == fixedProjection);
            camera.ResetWorldToCameraMatrix();
            camera.ResetProjectionMatrix();
            seen += " " + (camera.worldToCameraMatrix == fixedView) + " " +
                    (camera.projectionMatrix == fixedProjection) + " " +
                    (camera.projectionMatrix ==
                     Matrix4x4.Perspective(20, camera.aspect, camera.nearClipPlane, camera.farClipPlane));
            Dispose(camera);
            return seen;
        }

        // Moving the near plane onto itself leaves the projection as it was.
        public static string ObliqueProjection()
        {
            Camera camera = NewCamera("Oblique");
            Matrix4x4 projection = camera.projectionMatrix;
            Matrix4x4 oblique = camera.CalculateObliqueMatrix(new Vector4(0, 0, -1, -camera.nearClipPlane));
            string seen = "";
            for (int i = 0; i < 16; ++i)
                if (Math.Abs(oblique[i] - projection[i]) > 0.001f)
                    seen += i + ":" + oblique[i] + "/" + projection[i] + " ";
            Dispose(camera);
            return seen.Length == 0 ? "same" : seen;
        }

        // The main camera is the enabled camera of an object tagged MainCamera; the lists count
        // enabled cameras.
        public static string Lists()
        {
            int before = Camera.allCamerasCount;
            Camera main = NewCamera("Main");
            Camera other = NewCamera("Other");
            string seen = (Camera.main == null) + " ";
            Scene.SetTagNumber(main.gameObject, 5);
            seen += (Camera.main == main) + " ";
            main.enabled = false;
            seen += (Camera.main == null) + " " + (Camera.allCamerasCount - before);
            main.enabled = true;
            Camera[] all = Camera.allCameras;
            Camera[] filled = new Camera[all.Length + 2];
            filled[all.Length] = main;
            int count = Camera.GetAllCameras(filled);
            seen += "|" + (Camera.allCamerasCount - before) + " " + (all.Length == count) + " " +
                    (Array.IndexOf(all, main) >= 0) + " " + (Array.IndexOf(all, other) >= 0) + " " +
                    (filled[count] == null) + " " + (Camera.current == null);
            Dispose(main);
            Dispose(other);
            return seen;
        }

        public static string GetAllCamerasIntoTooSmallAnArray()
        {
            Camera camera = NewCamera("One");
            try
            {
                return Camera.GetAllCameras(new Camera[0]).ToString();
            }
            finally
            {
                Dispose(camera);
            }
        }

        public static string GetAllCamerasIntoNull() { return Camera.GetAllCameras(null).ToString(); }

        // 32 distances, one per layer.
        public static string LayerCullDistances()
        {
            Camera camera = NewCamera("Layers");
            float[] distances = camera.layerCullDistances;
            string seen = distances.Length + " " + distances[5];
            distances[5] = 50;
            camera.layerCullDistances = distances;
            seen += " " + camera.layerCullDistances[5];
            Dispose(camera);
            return seen;
        }

        public static string ThirtyOneDistancesOnADestroyedCamera()
        {
            Camera camera = NewCamera("Gone");
            Dispose(camera);
            camera.layerCullDistances = new float[31];
            return "set";
        }

        public static string ThirtyThreeDistances()
        {
            Camera camera = NewCamera("Layers");
            try
            {
                camera.layerCullDistances = new float[33];
                return "set";
            }
            finally
            {
                Dispose(camera);
            }
        }

        public static string NullDistances()
        {
            Camera camera = NewCamera("Layers");
            try
            {
                camera.layerCullDistances = null;
                return "set";
            }
            finally
            {
                Dispose(camera);
            }
        }

        // Copies take every setting; a missing source is logged.
        public static string Copies()
        {
            Camera source = NewCamera("Source");
            Camera copy = NewCamera("Copy");
            source.fieldOfView = 33;
            source.backgroundColor = Color.red;
            copy.CopyFrom(source);
            copy.CopyFrom(null);
            string seen = copy.fieldOfView + " " + copy.backgroundColor.r;
            Shader shader = new Material("Shader \"Test/CameraReplacement\" { SubShader { Pass { } } }").shader;
            copy.SetReplacementShader(shader, "RenderType");
            copy.ResetReplacementShader();
            RenderTexture target = new RenderTexture(16, 16, 0, RenderTextureFormat.ARGB32);
            copy.targetTexture = target;
            // Colour buffer counts outside 1 to 8 are logged and change nothing.
            copy.SetTargetBuffers(new RenderBuffer[0], new RenderBuffer());
            copy.SetTargetBuffers(new RenderBuffer[9], new RenderBuffer());
            seen += " " + (copy.targetTexture == target);
            copy.targetTexture = null;
            seen += " " + (copy.targetTexture == null);
            Dispose(source);
            Dispose(copy);
            Object.DestroyImmediate(target);
            return seen;
        }

        public static string FieldOfViewOfDestroyed()
        {
            Camera camera = NewCamera("Gone");
            Dispose(camera);
            return camera.fieldOfView.ToString();
        }

        // --- Rendering on demand ---

        // Renders into the current device (three renders, then two cube faces); no current camera
        // afterwards with SetupCurrent(null).
        public static string RenderOnDemand()
        {
            Camera camera = NewCamera("OnDemand");
            camera.clearFlags = CameraClearFlags.SolidColor;
            camera.Render();
            camera.RenderDontRestore();
            camera.RenderWithShader(null, "RenderType");
            Camera.SetupCurrent(camera);
            string seen = (Camera.current == camera) + " ";
            Camera.SetupCurrent(null);
            seen += (Camera.current == null) + " " + camera.RenderToCubemap((Cubemap)null) + " " +
                    camera.RenderToCubemap((RenderTexture)null, 1);
            // Two faces of a cube render texture.
            RenderTexture cube = new RenderTexture(16, 16, 24);
            cube.isCubemap = true;
            seen += " " + camera.RenderToCubemap(cube, 3);
            Object.DestroyImmediate(cube);
            Dispose(camera);
            return seen;
        }

        static string s_CallbackLog;

        // The managed camera callbacks around a render and around a replacement-shader render
        // (culled, but not announced as a render of the camera's own scene).
        public static string CallbacksAroundARender()
        {
            Camera camera = NewCamera("Called");
            camera.clearFlags = CameraClearFlags.SolidColor;
            s_CallbackLog = "";
            Camera.onPreCull = c => s_CallbackLog += "cull " + (c == camera) + " ";
            Camera.onPreRender = c => s_CallbackLog += "pre " + (c == camera) + " ";
            Camera.onPostRender = c => s_CallbackLog += "post " + (c == camera) + " ";
            camera.Render();
            s_CallbackLog += "| ";
            Material replacement = new Material("Shader \"Test/Replacement\" { SubShader { Pass { } } }");
            camera.RenderWithShader(replacement.shader, "RenderType");
            Object.DestroyImmediate(replacement);
            Camera.onPreCull = null;
            Camera.onPreRender = null;
            Camera.onPostRender = null;
            camera.Render();
            Dispose(camera);
            return s_CallbackLog.Trim();
        }

        public static string RenderDestroyed()
        {
            Camera camera = NewCamera("Gone");
            Dispose(camera);
            camera.Render();
            return "rendered";
        }
    }
}
