using System;
using KavriEngine;
using KavriEngine.Rendering;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    // Drawing from scripts (the frame's queue and immediate draws) and the scene's render settings.
    public static class GraphicsTests
    {
        const string kTwoPassShader = "Shader \"Test/GraphicsTwoPass\" { SubShader { Pass { } Pass { } } }";

        static Mesh Triangle()
        {
            Mesh mesh = new Mesh();
            mesh.vertices = new Vector3[] { new Vector3(0, 0, 0), new Vector3(1, 0, 0), new Vector3(0, 1, 0) };
            mesh.triangles = new int[] { 0, 1, 2 };
            return mesh;
        }

        // Queued for every camera or for one; a probe anchor makes the nearest probe light it.
        public static string QueuedMeshes()
        {
            Mesh mesh = Triangle();
            Material material = new Material(kTwoPassShader);
            Camera camera = Scene.CreateGameObject("Camera").AddComponent<Camera>();
            Transform anchor = Scene.CreateGameObject("Anchor").transform;
            MaterialPropertyBlock block = new MaterialPropertyBlock();
            block.SetFloat(Shader.PropertyToID("_Level"), 2);
            Graphics.DrawMesh(mesh, Vector3.zero, Quaternion.identity, material, 3);
            Graphics.DrawMesh(mesh, Vector3.one, Quaternion.identity, material, 4, null, 0, block,
                              ShadowCastingMode.Off, true, anchor);
            string seen = Scene.TakeFrameRenderers(null) + "|" + Scene.TakeFrameRenderers(camera);
            Graphics.DrawMesh(mesh, Matrix4x4.identity, material, 5, camera);
            Graphics.DrawMesh(null, Matrix4x4.identity, null, 6, camera);
            seen += "|" + Scene.TakeFrameRenderers(null) + "|" + Scene.TakeFrameRenderers(camera);
            Object.DestroyImmediate(camera.gameObject);
            Object.DestroyImmediate(anchor.gameObject);
            Object.DestroyImmediate(material);
            Object.DestroyImmediate(mesh);
            return seen;
        }

        // No pass set up: logged before the mesh is looked at. A pass out of range is logged and refused.
        public static string ImmediateDraws()
        {
            Scene.ForgetCurrentPass();
            Graphics.DrawMeshNow(null, Matrix4x4.identity, 0);
            Material material = new Material(kTwoPassShader);
            material.name = "TwoPass";
            Mesh mesh = Triangle();
            string seen = material.SetPass(2) + " " + material.SetPass(-1) + " " + material.SetPass(1);
            Graphics.DrawMeshNow(mesh, Vector3.zero, Quaternion.identity);
            Graphics.DrawMeshNow(mesh, Matrix4x4.identity, 0);
            Object.DestroyImmediate(material);
            Object.DestroyImmediate(mesh);
            return seen;
        }

        public static string DrawNullMeshAfterSetPass()
        {
            Material material = new Material(kTwoPassShader);
            try
            {
                material.SetPass(0);
                Graphics.DrawMeshNow(null, Vector3.zero, Quaternion.identity);
                return "no exception";
            }
            finally
            {
                Object.DestroyImmediate(material);
            }
        }

        public static string RandomWriteBufferWithoutNativeSide()
        {
            ComputeBuffer buffer = new ComputeBuffer(4, 4);
            buffer.Release();
            Graphics.SetRandomWriteTarget(1, buffer);
            return "no exception";
        }

        // The back buffer is target 0 (instance ID 0) with the device's surface; the vertex
        // lights skip null entries.
        public static string TargetsAndLights()
        {
            Graphics.SetRenderTarget(null);
            RenderBuffer colour = Graphics.activeColorBuffer;
            Light light = Scene.CreateGameObject("Light").AddComponent<Light>();
            Graphics.SetupVertexLights(new Light[] { light, null });
            Graphics.SetRandomWriteTarget(0, (RenderTexture)null);
            Graphics.ClearRandomWriteTargets();
            Object.DestroyImmediate(light.gameObject);
            const System.Reflection.BindingFlags field =
                System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance;
            object textureID = typeof(RenderBuffer).GetField("m_RenderTextureInstanceID", field).GetValue(colour);
            return textureID + " " + (colour.GetNativeRenderBufferPtr() != System.IntPtr.Zero);
        }

        static string Text(Color c)
        {
            return "(" + Scene.Text(c.r) + " " + Scene.Text(c.g) + " " + Scene.Text(c.b) + " " + Scene.Text(c.a) + ")";
        }

        public static string RenderSettingsValues()
        {
            Scene.UseRenderSettings(true);
            Material sky = new Material(kTwoPassShader);
            RenderSettings.fog = true;
            RenderSettings.fogMode = FogMode.Linear;
            RenderSettings.fogColor = new Color(0.5f, 0.25f, 0, 1);
            RenderSettings.fogDensity = 0.5f;
            RenderSettings.fogStartDistance = 2;
            RenderSettings.fogEndDistance = 50;
            RenderSettings.ambientMode = AmbientMode.Flat;
            RenderSettings.ambientLight = new Color(0.25f, 0.5f, 0.75f, 1);
            RenderSettings.ambientEquatorColor = new Color(0, 1, 0, 1);
            RenderSettings.ambientGroundColor = new Color(0, 0, 1, 1);
            RenderSettings.ambientSkyboxAmount = 0.75f;
            RenderSettings.reflectionIntensity = 0.5f;
            RenderSettings.reflectionBounces = 2;
            RenderSettings.haloStrength = 0.25f;
            RenderSettings.flareStrength = 0.75f;
            RenderSettings.flareFadeSpeed = 4;
            RenderSettings.skybox = sky;
            RenderSettings.defaultReflectionMode = DefaultReflectionMode.Custom;
            RenderSettings.defaultReflectionResolution = 256;
            string seen = RenderSettings.fog + " " + RenderSettings.fogMode + " " + Text(RenderSettings.fogColor) +
                          " " + RenderSettings.fogDensity + " " + RenderSettings.fogStartDistance + " " +
                          RenderSettings.fogEndDistance + " " + RenderSettings.ambientMode + " " +
                          Text(RenderSettings.ambientSkyColor) + " " + Text(RenderSettings.ambientEquatorColor) + " " +
                          Text(RenderSettings.ambientGroundColor) + " " + RenderSettings.ambientIntensity + " " +
                          RenderSettings.reflectionIntensity + " " + RenderSettings.reflectionBounces + " " +
                          RenderSettings.haloStrength + " " + RenderSettings.flareStrength + " " +
                          RenderSettings.flareFadeSpeed + " " + (RenderSettings.skybox == sky) + " " +
                          RenderSettings.defaultReflectionMode + " " + RenderSettings.defaultReflectionResolution;
            // The probe read is the one ambient light comes from: the flat colour's, then the custom
            // probe's, each at the ambient intensity (the skybox amount above).
            seen += "|" + Scene.Text(RenderSettings.ambientProbe.shg0);
            SphericalHarmonicsL2 probe = new SphericalHarmonicsL2();
            probe.shr0 = 0.5f;
            RenderSettings.ambientMode = AmbientMode.Custom;
            RenderSettings.ambientProbe = probe;
            seen += " " + Scene.Text(RenderSettings.ambientProbe.shr0);
            RenderSettings.Reset();
            seen +=
                "|" + RenderSettings.fog + " " + (RenderSettings.skybox == sky) + " " + RenderSettings.ambientIntensity;
            Scene.UseRenderSettings(false);
            Object.DestroyImmediate(sky);
            return seen;
        }

        // The custom reflection is the cubemap set, then none.
        public static string CustomReflection()
        {
            Scene.UseRenderSettings(true);
            Cubemap cube = new Cubemap(16, TextureFormat.RGBA32, false);
            string seen = (RenderSettings.customReflection == null) + " ";
            RenderSettings.customReflection = cube;
            seen += (RenderSettings.customReflection == cube) + " ";
            RenderSettings.customReflection = null;
            seen += (RenderSettings.customReflection == null);
            Scene.UseRenderSettings(false);
            Object.DestroyImmediate(cube);
            return seen;
        }

        public static string RenderSettingsWithoutAScene()
        {
            Scene.UseRenderSettings(false);
            return RenderSettings.fog.ToString();
        }

        // --- Blits, render-target set-ups and render buffers ---

        // Without a material nothing is drawn: each call logs.
        public static string BlitsWithoutMaterialOrOffsets()
        {
            Graphics.Blit(null, null, (Material)null);
            Graphics.BlitMultiTap(null, null, null, new Vector2(1, 0));
            Material material = new Material(kTwoPassShader);
            Graphics.BlitMultiTap(null, null, material, (Vector2[])null);
            Object.DestroyImmediate(material);
            return "logged";
        }

        // Every pass (-1), one pass, then a pass the material does not have.
        public static string BlitsThroughMaterialPasses()
        {
            Material material = new Material(kTwoPassShader);
            material.name = "Blur";
            Graphics.Blit(null, null, material);
            Graphics.Blit(null, material, 1);
            Graphics.Blit(null, null, material, 5);
            Graphics.BlitMultiTap(null, null, material, new Vector2(1, 0), new Vector2(-1, 0));
            Object.DestroyImmediate(material);
            return "drawn";
        }

        static bool SameBuffer(RenderBuffer a, RenderBuffer b)
        {
            return a.GetNativeRenderBufferPtr() == b.GetNativeRenderBufferPtr();
        }

        // Colour and depth of a render texture go together; mixed with the screen's, each order is
        // refused and the target stays.
        public static string RenderTargetMixing()
        {
            RenderTexture texture = new RenderTexture(16, 16, 24);
            texture.Create();
            RenderTexture.active = texture;
            RenderBuffer color = Graphics.activeColorBuffer;
            RenderBuffer depth = Graphics.activeDepthBuffer;
            Graphics.SetRenderTarget((RenderTexture)null);
            RenderBuffer screenColor = Graphics.activeColorBuffer;
            RenderBuffer screenDepth = Graphics.activeDepthBuffer;
            Graphics.SetRenderTarget(color, screenDepth);
            string seen = (RenderTexture.active == null) + " ";
            Graphics.SetRenderTarget(screenColor, depth);
            seen += (RenderTexture.active == null) + " ";
            Graphics.SetRenderTarget(color, depth);
            seen += (RenderTexture.active == texture) + " " + SameBuffer(Graphics.activeColorBuffer, color) + " ";
            Graphics.SetRenderTarget(new RenderBuffer[] { screenColor }, screenDepth);
            seen += (RenderTexture.active == null) + " ";
            Graphics.SetRenderTarget(new RenderBuffer[] { color }, depth, 0, -1,
                                     new RenderBufferLoadAction[] { RenderBufferLoadAction.DontCare },
                                     new RenderBufferStoreAction[] { RenderBufferStoreAction.Store },
                                     RenderBufferLoadAction.DontCare, RenderBufferStoreAction.DontCare);
            seen += (RenderTexture.active == texture);
            // An empty array has no first buffer: nothing changes.
            Graphics.SetRenderTarget(new RenderBuffer[0], screenDepth);
            seen += " " + (RenderTexture.active == texture);
            Graphics.SetRenderTarget((RenderTexture)null);
            Object.DestroyImmediate(texture);
            return seen;
        }

        // A pending action is read and written on the surface; the simple set-up uses it and resets it.
        public static string PendingActions()
        {
            RenderBuffer none = new RenderBuffer();
            none.loadAction = RenderBufferLoadAction.DontCare;
            string seen = none.loadAction + " " + none.storeAction + "|";
            RenderTexture texture = new RenderTexture(16, 16, 24);
            texture.Create();
            RenderTexture.active = texture;
            RenderBuffer color = Graphics.activeColorBuffer;
            RenderBuffer depth = Graphics.activeDepthBuffer;
            color.loadAction = RenderBufferLoadAction.DontCare;
            depth.storeAction = RenderBufferStoreAction.DontCare;
            seen += color.loadAction + " " + depth.storeAction + " ";
            Graphics.SetRenderTarget(color, depth);
            seen += color.loadAction + " " + depth.storeAction;
            Graphics.SetRenderTarget((RenderTexture)null);
            Object.DestroyImmediate(texture);
            return seen;
        }
    }
}
