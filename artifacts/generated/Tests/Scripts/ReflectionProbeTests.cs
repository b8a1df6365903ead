using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using KavriEngine;
using KavriEngine.Rendering;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    // Reflection probes as scripts set them up, render them and ask which of them light a renderer.
    public static class ReflectionProbeTests
    {
        // The probe's requests in the probe manager's queue as "immediate time-sliced"; they are
        // then dropped and the probe's render counts as done (the probe stays registered).
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string TakeRequests(ReflectionProbe probe);

        // The weight the last cube blend drew with; -1 before the first.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern float CubeBlendValue();

        static ReflectionProbe NewProbe(string name, Vector3 position, Vector3 size)
        {
            GameObject gameObject = Scene.CreateGameObject(name);
            gameObject.transform.position = position;
            ReflectionProbe probe = gameObject.AddComponent<ReflectionProbe>();
            probe.size = size;
            return probe;
        }

        static ReflectionProbe NewProbe()
        {
            return NewProbe("Probe", Vector3.zero, new Vector3(10, 10, 10));
        }

        static string Text(Color c)
        {
            return "(" + Scene.Text(c.r) + " " + Scene.Text(c.g) + " " + Scene.Text(c.b) + " " + Scene.Text(c.a) + ")";
        }

        static string Settings(ReflectionProbe p)
        {
            return p.type + " " + p.mode + " " + p.refreshMode + " " + p.timeSlicingMode + " " + p.resolution + " " +
                   p.importance + " " + Scene.Text(p.size) + " " + Scene.Text(p.center) + " " +
                   Scene.Text(p.nearClipPlane) + " " + Scene.Text(p.farClipPlane) + " " + Scene.Text(p.shadowDistance) +
                   " " + p.cullingMask + " " + p.clearFlags + " " + Text(p.backgroundColor) + " " +
                   Scene.Text(p.intensity) + " " + p.hdr + " " + p.boxProjection;
        }

        // A new probe's settings, then every plain setting changed: stored as given (no clamps),
        // and nothing asked of the probe manager.
        public static string PlainSettings()
        {
            ReflectionProbe probe = NewProbe();
            string seen = Settings(probe) + "|";
            probe.type = ReflectionProbeType.Card;
            probe.hdr = false;
            probe.size = new Vector3(1, 2, 3);
            probe.center = new Vector3(4, 5, 6);
            probe.nearClipPlane = 0.001f;
            probe.farClipPlane = 0;
            probe.shadowDistance = -2;
            probe.cullingMask = 6;
            probe.clearFlags = ReflectionProbeClearFlags.SolidColor;
            probe.backgroundColor = new Color(0.25f, 0.5f, 0.75f, 1);
            probe.intensity = -1;
            probe.boxProjection = true;
            probe.importance = -3;
            probe.resolution = 3;
            probe.timeSlicingMode = ReflectionProbeTimeSlicingMode.IndividualFaces;
            seen += Settings(probe) + "|" + TakeRequests(probe);
            Object.DestroyImmediate(probe.gameObject);
            return seen;
        }

        // The mode, the refresh mode and the textures go through the probe's setters: a change of a
        // realtime probe asks for a full render, setting the current value asks for nothing.
        public static string ChangesReachTheProbeManager()
        {
            ReflectionProbe probe = NewProbe();
            Texture2D a = new Texture2D(2, 2), b = new Texture2D(2, 2);
            string seen = TakeRequests(probe);
            probe.mode = ReflectionProbeMode.Baked;
            seen += "|" + TakeRequests(probe);
            probe.mode = ReflectionProbeMode.Realtime;
            seen += "|" + TakeRequests(probe);
            probe.mode = ReflectionProbeMode.Realtime;
            seen += "|" + TakeRequests(probe);
            probe.refreshMode = ReflectionProbeRefreshMode.OnAwake;
            seen += "|" + TakeRequests(probe);
            probe.refreshMode = ReflectionProbeRefreshMode.EveryFrame;
            seen += "|" + TakeRequests(probe) + " " + probe.refreshMode;
            probe.bakedTexture = a;
            seen += "|" + TakeRequests(probe);
            probe.bakedTexture = a;
            seen += "|" + TakeRequests(probe);
            probe.customBakedTexture = b;
            seen += "|" + TakeRequests(probe) + " " + (probe.bakedTexture == a) + " " + (probe.customBakedTexture == b);
            probe.mode = ReflectionProbeMode.Baked;
            seen += "|" + TakeRequests(probe) + " " + (probe.texture == a);
            probe.mode = ReflectionProbeMode.Custom;
            seen += " " + (probe.texture == b);
            probe.bakedTexture = null;
            Object.DestroyImmediate(b);
            seen += " " + (probe.bakedTexture == null) + " " + (probe.customBakedTexture == null);
            Object.DestroyImmediate(probe.gameObject);
            Object.DestroyImmediate(a);
            return seen;
        }

        public static string TextureOfAnUnknownMode()
        {
            ReflectionProbe probe = NewProbe();
            probe.mode = (ReflectionProbeMode)5;
            string seen = probe.mode + " " + (probe.texture == null);
            Object.DestroyImmediate(probe.gameObject);
            return seen;
        }

        // Half the absolute box size around the object's position moved by the centre.
        public static string Bounds()
        {
            ReflectionProbe probe = NewProbe("Box", new Vector3(1, 2, 3), new Vector3(-4, 2, 6));
            probe.center = new Vector3(0.5f, 0, 0);
            Bounds bounds = probe.bounds;
            Object.DestroyImmediate(probe.gameObject);
            return Scene.Text(bounds.center) + " " + Scene.Text(bounds.extents);
        }

        static ReflectionProbe s_Rendering;
        static int s_RenderId;

        // A render is asked for in one frame and its steps stay queued.
        public static string RenderProbeQueuesItsSteps()
        {
            s_Rendering = NewProbe();
            s_Rendering.timeSlicingMode = ReflectionProbeTimeSlicingMode.IndividualFaces;
            s_RenderId = s_Rendering.RenderProbe();
            int again = s_Rendering.RenderProbe(null);
            return (s_RenderId == Time.frameCount) + " " + (again == s_RenderId) + " " +
                   s_Rendering.IsFinishedRendering(s_RenderId) + " " + s_Rendering.IsFinishedRendering(-10000);
        }

        // A frame later the render is still under way: the call answers its identifier and queues
        // nothing more. Once it is done a new render gets the new frame's identifier (all faces in
        // one step); without time slicing a realtime probe's render is one full render.
        public static string RenderProbeInALaterFrame()
        {
            ReflectionProbe probe = s_Rendering;
            s_Rendering = null;
            probe.timeSlicingMode = ReflectionProbeTimeSlicingMode.AllFacesAtOnce;
            string seen =
                (probe.RenderProbe() == s_RenderId) + " " + (s_RenderId != Time.frameCount) + " " + TakeRequests(probe);
            seen += "|" + (probe.RenderProbe() == Time.frameCount) + " " + TakeRequests(probe);
            probe.mode = ReflectionProbeMode.Realtime;
            probe.timeSlicingMode = ReflectionProbeTimeSlicingMode.NoTimeSlicing;
            seen +=
                "|" + TakeRequests(probe) + " " + (probe.RenderProbe() == Time.frameCount) + " " + TakeRequests(probe);
            Object.DestroyImmediate(probe.gameObject);
            return seen;
        }

        public static string RenderProbeOfADestroyedProbe()
        {
            ReflectionProbe probe = NewProbe();
            Object.DestroyImmediate(probe.gameObject);
            return probe.RenderProbe().ToString();
        }

        // Static: nulls raise nothing; with nothing to draw into nothing is drawn.
        public static string BlendWithoutATarget()
        {
            Texture2D texture = new Texture2D(2, 2);
            string seen = ReflectionProbe.BlendCubemap(null, null, 0.5f, null) + " " +
                          ReflectionProbe.BlendCubemap(texture, texture, 1.7f, null);
            Object.DestroyImmediate(texture);
            return seen;
        }

        // With a device: nothing without the blend shader; once it exists the blend is drawn with
        // its weight clamped to 0 to 1.
        public static string BlendIntoATarget()
        {
            Texture2D texture = new Texture2D(2, 2);
            RenderTexture target = new RenderTexture(4, 4, 0);
            target.isCubemap = true;
            string seen = ReflectionProbe.BlendCubemap(texture, texture, 0.5f, target).ToString();
            Material holder = new Material("Shader \"Hidden/CubeBlend\" { SubShader { Pass { } } }");
            foreach (float blend in new float[] { 1.7f, -3, 0.25f })
                seen += " " + ReflectionProbe.BlendCubemap(texture, null, blend, target) + " " +
                        Scene.Text(CubeBlendValue());
            Object.DestroyImmediate(holder);
            Object.DestroyImmediate(target);
            Object.DestroyImmediate(texture);
            return seen;
        }

        // --- Renderer.GetClosestReflectionProbes ---

        static MeshRenderer NewUnitRenderer()
        {
            GameObject gameObject = Scene.CreateGameObject("Shiny");
            Mesh mesh = new Mesh();
            mesh.vertices = new Vector3[] { new Vector3(-1, -1, -1), new Vector3(1, 1, 1), new Vector3(1, -1, 1) };
            mesh.triangles = new int[] { 0, 1, 2 };
            gameObject.AddComponent<MeshFilter>().sharedMesh = mesh;
            return gameObject.AddComponent<MeshRenderer>();
        }

        static void DestroyUnitRenderer(MeshRenderer renderer)
        {
            Mesh mesh = renderer.GetComponent<MeshFilter>().sharedMesh;
            Object.DestroyImmediate(renderer.gameObject);
            Object.DestroyImmediate(mesh);
        }

        static string Text(List<ReflectionProbeBlendInfo> list)
        {
            string text = list.Count.ToString();
            foreach (ReflectionProbeBlendInfo info in list)
                text += " " + (info.probe == null ? "null" : info.probe.name) + ":" + Scene.Text(info.weight);
            return text;
        }

        // Around a renderer of box (-1, -1, -1) to (1, 1, 1): A contains it, B and C overlap it less
        // (B inside A), D is far away. Every overlapping probe is listed, most overlap first; the
        // first two share the blend.
        public static string ClosestProbes()
        {
            ReflectionProbe a = NewProbe("A", Vector3.zero, new Vector3(4, 4, 4));
            ReflectionProbe b = NewProbe("B", new Vector3(1, 0, 0), new Vector3(2, 2, 2));
            ReflectionProbe c = NewProbe("C", new Vector3(-1.5f, 0, 0), new Vector3(2, 2, 2));
            ReflectionProbe d = NewProbe("D", new Vector3(50, 0, 0), new Vector3(2, 2, 2));
            MeshRenderer renderer = NewUnitRenderer();
            Transform anchor = Scene.Create("Anchor");
            anchor.position = new Vector3(-1.5f, 0, 0);

            // A list whose array holds one: replaced by an array of the result's length; the
            // list's version moves, so an enumerator taken before fails.
            List<ReflectionProbeBlendInfo> list = new List<ReflectionProbeBlendInfo>(1);
            List<ReflectionProbeBlendInfo>.Enumerator before = list.GetEnumerator();
            renderer.GetClosestReflectionProbes(list);
            string seen = Text(list) + " capacity " + list.Capacity;
            try
            {
                before.MoveNext();
                seen += " unchanged";
            }
            catch (InvalidOperationException)
            {
                seen += " changed";
            }

            // A larger array is kept, and the entries past the count are cleared.
            List<ReflectionProbeBlendInfo> roomy = new List<ReflectionProbeBlendInfo>(8);
            for (int i = 0; i < 5; ++i)
                roomy.Add(new ReflectionProbeBlendInfo { probe = d, weight = 9 });
            renderer.reflectionProbeUsage = ReflectionProbeUsage.Simple;
            renderer.GetClosestReflectionProbes(roomy);
            seen += "|" + Text(roomy) + " capacity " + roomy.Capacity;

            // The anchor moves the renderer's box onto C: C and A blend by their overlaps.
            renderer.reflectionProbeUsage = ReflectionProbeUsage.BlendProbes;
            renderer.probeAnchor = anchor;
            renderer.GetClosestReflectionProbes(list);
            seen += "|" + Text(list);

            // Without probes in use the list is emptied.
            renderer.reflectionProbeUsage = ReflectionProbeUsage.Off;
            renderer.GetClosestReflectionProbes(list);
            seen += "|" + Text(list);

            DestroyUnitRenderer(renderer);
            Object.DestroyImmediate(anchor.gameObject);
            foreach (ReflectionProbe probe in new ReflectionProbe[] { a, b, c, d })
                Object.DestroyImmediate(probe.gameObject);
            return seen;
        }

        // A probe away from the renderer is not in the list; one around it takes it all, until it
        // is destroyed.
        public static string ProbesComeAndGo()
        {
            MeshRenderer renderer = NewUnitRenderer();
            ReflectionProbe far = NewProbe("Far", new Vector3(50, 0, 0), new Vector3(10, 10, 10));
            List<ReflectionProbeBlendInfo> list = new List<ReflectionProbeBlendInfo>();
            renderer.GetClosestReflectionProbes(list);
            string seen = Text(list);
            ReflectionProbe near = NewProbe("Near", Vector3.zero, new Vector3(10, 10, 10));
            renderer.GetClosestReflectionProbes(list);
            seen += "|" + Text(list);
            Object.DestroyImmediate(near.gameObject);
            renderer.GetClosestReflectionProbes(list);
            seen += "|" + Text(list);
            Object.DestroyImmediate(far.gameObject);
            DestroyUnitRenderer(renderer);
            return seen;
        }

        public static string ClosestProbesIntoNull()
        {
            MeshRenderer renderer = NewUnitRenderer();
            try
            {
                renderer.GetClosestReflectionProbes(null);
                return "no exception";
            }
            finally
            {
                DestroyUnitRenderer(renderer);
            }
        }

        public static string ClosestProbesOfADestroyedRenderer()
        {
            MeshRenderer renderer = NewUnitRenderer();
            DestroyUnitRenderer(renderer);
            renderer.GetClosestReflectionProbes(new List<ReflectionProbeBlendInfo>());
            return "returned";
        }
    }
}
