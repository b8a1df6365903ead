using System;
using System.Runtime.CompilerServices;
using System.Runtime.Serialization;
using KavriEngine;
using KavriEngine.Rendering;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    // Trail renderers, light probe assets and billboards from scripts.
    public static class RenderingAssetTests
    {
        // A probe asset of `count` probes at (i, 2i, 0), probe i's first coefficient i + 1, no cells.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern LightProbes MakeLightProbes(int count);

        // Probes at (1, 0, 0), (0, 1, 0), (0, 0, 1) and the origin in one cell; only the first has
        // light (red constant 1).
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern LightProbes MakeCellLightProbes();

        // A billboard 2 wide, 3 high, 1 above the ground: a square outline of 4 vertices and two
        // triangles (0 1 2, 0 2 3), two views.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern BillboardAsset MakeBillboard();

        static string F(float value)
        {
            return Math.Round(value, 3).ToString(System.Globalization.CultureInfo.InvariantCulture);
        }

        static string Join<T>(T[] values, Func<T, string> text)
        {
            string joined = "";
            for (int i = 0; i < values.Length; ++i)
                joined += (i == 0 ? "" : " ") + text(values[i]);
            return joined;
        }

        public static string TrailValues()
        {
            TrailRenderer trail = Scene.CreateGameObject("Trail").AddComponent<TrailRenderer>();
            trail.time = 2.5f;
            trail.startWidth = 0.75f;
            trail.endWidth = -1;
            trail.autodestruct = true;
            string seen =
                F(trail.time) + " " + F(trail.startWidth) + " " + F(trail.endWidth) + " " + trail.autodestruct;
            trail.startWidth = 4;
            seen += " " + F(trail.startWidth) + " " + F(trail.endWidth);
            Object.DestroyImmediate(trail.gameObject);
            return seen;
        }

        // Stored as given: a negative near plane too.
        public static string ProjectorValues()
        {
            Projector projector = Scene.CreateGameObject("Projector").AddComponent<Projector>();
            Material material = new Material("Shader \"Test/ProjectorCookie\" { SubShader { Pass { } } }");
            projector.nearClipPlane = -1;
            projector.farClipPlane = 40;
            projector.fieldOfView = 30;
            projector.aspectRatio = 2;
            projector.orthographic = true;
            projector.orthographicSize = 5;
            projector.ignoreLayers = 1 << 4;
            projector.material = material;
            string seen = F(projector.nearClipPlane) + " " + F(projector.farClipPlane) + " " +
                          F(projector.fieldOfView) + " " + F(projector.aspectRatio) + " " + projector.orthographic +
                          " " + F(projector.orthographicSize) + " " + projector.ignoreLayers + " " +
                          (projector.material == material);
            projector.material = null;
            seen += " " + (projector.material == null);
            Object.DestroyImmediate(projector.gameObject);
            Object.DestroyImmediate(material);
            return seen;
        }

        public static string ProbeValues()
        {
            LightProbes probes = MakeLightProbes(3);
            string seen = probes.count + " " + probes.cellCount + " " +
                          Join(probes.positions, p => F(p.x) + "," + F(p.y)) + " " +
                          Join(probes.bakedProbes, p => F(p.shr0));
            SphericalHarmonicsL2[] replaced = new SphericalHarmonicsL2[3];
            replaced[2].shr1 = 9;
            probes.bakedProbes = replaced;
            seen += " " + F(probes.bakedProbes[2].shr1);
            try
            {
                probes.bakedProbes = new SphericalHarmonicsL2[2];
                seen += " no exception";
            }
            catch (ArgumentException e)
            {
                seen += "|" + e.Message;
            }
            Object.DestroyImmediate(probes);
            return seen;
        }

        // A scene without probes: the given probe comes back as it was.
        public static string InterpolatedProbeWithoutSceneProbes()
        {
            SphericalHarmonicsL2 probe;
            LightProbes.GetInterpolatedProbe(Vector3.zero, null, out probe);
            return F(probe.shr0);
        }

        // The scene's probes: none at a probe without light, some inside the cell, the most at the
        // lit probe; the renderer's last cell is only a start.
        public static string InterpolatedSceneProbe()
        {
            Scene.UseLightmapSettings(true);
            LightProbes probes = MakeCellLightProbes();
            LightmapSettings.lightProbes = probes;
            SphericalHarmonicsL2 atDark, inside, atLit;
            LightProbes.GetInterpolatedProbe(new Vector3(0, 1, 0), null, out atDark);
            LightProbes.GetInterpolatedProbe(new Vector3(0.25f, 0.25f, 0.25f), null, out inside);
            Renderer renderer = Scene.CreateGameObject("Probed").AddComponent<MeshRenderer>();
            LightProbes.GetInterpolatedProbe(new Vector3(1, 0, 0), renderer, out atLit);
            string seen = (LightmapSettings.lightProbes == probes) + " " + F(atDark.shr0) + " " + (inside.shr0 > 0) +
                          " " + (atLit.shr0 > inside.shr0);
            LightmapSettings.lightProbes = null;
            seen += " " + (LightmapSettings.lightProbes == null);
            Object.DestroyImmediate(renderer.gameObject);
            Object.DestroyImmediate(probes);
            Scene.UseLightmapSettings(false);
            return seen;
        }

        // The lightmaps come back as given; a null entry is refused and changes nothing; the mode
        // takes 0 to 2 only; the legacy mode stays Single; Reset brings the mode back.
        public static string LightmapSettingsValues()
        {
            Scene.UseLightmapSettings(true);
            Texture2D near = new Texture2D(2, 2), far = new Texture2D(2, 2);
            LightmapData first = new LightmapData();
            first.lightmap = near;
            first.indirectLightmap = far;
            LightmapData second = new LightmapData();
            second.lightmap = far;
            LightmapSettings.lightmaps = new LightmapData[] { first, second };
            LightmapData[] back = LightmapSettings.lightmaps;
            string seen = back.Length + " " + (back[0].lightmap == near) + " " + (back[0].indirectLightmap == far) +
                          " " + (back[1].lightmap == far) + " " + (back[1].indirectLightmap == null);
            try
            {
                LightmapSettings.lightmaps = new LightmapData[] { first, null };
                seen += " no exception";
            }
            catch (NullReferenceException e)
            {
                seen += "|" + e.Message + "|" + LightmapSettings.lightmaps.Length;
            }
            LightmapSettings.lightmapsMode = LightmapsMode.SeparateDirectional;
            seen += " " + LightmapSettings.lightmapsMode;
            foreach (int mode in new int[] { 3, -1 })
            {
                try
                {
                    LightmapSettings.lightmapsMode = (LightmapsMode)mode;
                    seen += " no exception";
                }
                catch (ArgumentException e)
                {
                    seen += "|" + e.Message;
                }
            }
            LightmapSettings.lightmapsModeLegacy = LightmapsModeLegacy.Dual;
            seen += " " + LightmapSettings.lightmapsModeLegacy;
            LightmapSettings.lightmaps = null;
            seen += " " + LightmapSettings.lightmaps.Length;
            LightmapSettings.Reset();
            seen += " " + LightmapSettings.lightmapsMode;
            Object.DestroyImmediate(near);
            Object.DestroyImmediate(far);
            Scene.UseLightmapSettings(false);
            try
            {
                seen += " " + LightmapSettings.lightmapsMode;
            }
            catch (NullReferenceException)
            {
                seen += "|no scene";
            }
            return seen;
        }

        public static string DestroyedProbes()
        {
            LightProbes probes = MakeLightProbes(1);
            Object.DestroyImmediate(probes);
            return probes.count.ToString();
        }

        // Sizes stored as given (NaN too), counts, the material (a destroyed one clears it).
        public static string BillboardValues()
        {
            BillboardAsset billboard = MakeBillboard();
            Material material = new Material("Shader \"Test/BillboardCard\" { SubShader { Pass { } } }");
            string seen = F(billboard.width) + " " + F(billboard.height) + " " + F(billboard.bottom) + " " +
                          billboard.imageCount + " " + billboard.vertexCount + " " + billboard.indexCount;
            billboard.width = float.NaN;
            billboard.bottom = -2;
            billboard.material = material;
            seen +=
                " " + float.IsNaN(billboard.width) + " " + F(billboard.bottom) + " " + (billboard.material == material);
            Object.DestroyImmediate(material);
            billboard.material = material;
            seen += " " + (billboard.material == null);
            Object.DestroyImmediate(billboard);
            return seen;
        }

        // The render mesh: every vertex at the origin, transparent, the outline in uv; the preview:
        // both faces, the back one reversed onto the second copy of the vertices.
        public static string BillboardMeshes()
        {
            BillboardAsset billboard = MakeBillboard();
            Mesh render = new Mesh();
            billboard.MakeRenderMesh(render);
            string seen = render.vertexCount + " " + Join(render.vertices, v => F(v.magnitude)) + " " +
                          Join(render.colors32, c => c.a.ToString()) + " " +
                          Join(render.uv, v => F(v.x) + "," + F(v.y)) + " " + Join(render.triangles, i => i.ToString());
            Mesh preview = new Mesh();
            billboard.MakePreviewMesh(preview);
            seen += "|" + preview.vertexCount + " " + Join(preview.vertices, v => F(v.x) + "," + F(v.y)) + " " +
                    Join(preview.normals, n => F(n.z)) + " " + Join(preview.triangles, i => i.ToString());
            try
            {
                billboard.MakePreviewMesh(null);
                seen += " no exception";
            }
            catch (NullReferenceException)
            {
                seen += "|null mesh refused";
            }
            Object.DestroyImmediate(render);
            Object.DestroyImmediate(preview);
            Object.DestroyImmediate(billboard);
            return seen;
        }

        // The camera is checked before the block, the block before anything is written.
        public static string BillboardMaterialProperties()
        {
            BillboardAsset billboard = MakeBillboard();
            Camera camera = Scene.CreateGameObject("BillboardCamera").AddComponent<Camera>();
            MaterialPropertyBlock block = new MaterialPropertyBlock();
            billboard.MakeMaterialProperties(block, camera, 1, 2, 3);
            Vector4 instance = block.GetVector(Shader.PropertyToID("_InstanceData"));
            string seen = F(instance.x) + "," + F(instance.y) + "," + F(instance.z) + "," + F(instance.w);
            seen += "|" + Raised(() => billboard.MakeMaterialProperties(null, null, 0, 0, 0));
            MaterialPropertyBlock unmade =
                (MaterialPropertyBlock)FormatterServices.GetUninitializedObject(typeof(MaterialPropertyBlock));
            seen += "|" + Raised(() => billboard.MakeMaterialProperties(unmade, camera, 0, 0, 0));
            Object.DestroyImmediate(camera.gameObject);
            Object.DestroyImmediate(billboard);
            return seen;
        }

        static string Raised(Action action)
        {
            try
            {
                action();
                return "no exception";
            }
            catch (Exception e)
            {
                return e.GetType().Name + ": " + e.Message;
            }
        }

        // Two renderers of a two-part mesh at x = 11 and 12 under a root at x = 10, and one without
        // a renderer: one combined mesh in the root's space, a part per sub-mesh, no longer
        // readable (its vertices then live on the device alone); the renderers draw their parts of
        // it relative to the root.
        public static string StaticBatches()
        {
            Mesh mesh = new Mesh();
            mesh.vertices = new Vector3[] { new Vector3(0, 0, 0), new Vector3(1, 0, 0), new Vector3(0, 1, 0) };
            mesh.subMeshCount = 2;
            mesh.SetTriangles(new int[] { 0, 1, 2 }, 0);
            mesh.SetTriangles(new int[] { 0, 2, 1 }, 1);
            Material material = new Material("Shader \"Test/StaticBatchParts\" { SubShader { Pass { } } }");
            GameObject root = Scene.CreateGameObject("Root");
            root.transform.position = new Vector3(10, 0, 0);
            GameObject[] parts = new GameObject[3];
            for (int i = 0; i < parts.Length; ++i)
            {
                parts[i] = Scene.CreateGameObject("Part" + i);
                parts[i].transform.position = new Vector3(11 + i, 0, 0);
                parts[i].AddComponent<MeshFilter>().sharedMesh = mesh;
                if (i < 2)
                    parts[i].AddComponent<MeshRenderer>().sharedMaterials = new Material[] { material, material };
            }
            StaticBatchingUtility.Combine(parts, root);
            Mesh combined = parts[0].GetComponent<MeshFilter>().sharedMesh;
            MeshRenderer second = parts[1].GetComponent<MeshRenderer>();
            string seen = (parts[1].GetComponent<MeshFilter>().sharedMesh == combined) + " " +
                          (parts[2].GetComponent<MeshFilter>().sharedMesh == mesh) + " " + combined.subMeshCount + " " +
                          combined.isReadable + " " + F(combined.bounds.center.x) + " " + F(combined.bounds.extents.x) +
                          " " + second.isPartOfStaticBatch + " " + (second.staticBatchRootTransform == root.transform);
            foreach (GameObject part in parts)
                Object.DestroyImmediate(part);
            Object.DestroyImmediate(root);
            Object.DestroyImmediate(combined);
            Object.DestroyImmediate(material);
            Object.DestroyImmediate(mesh);
            return seen;
        }

        // The renderer's asset: set, the same again, and null.
        public static string BillboardRendererAsset()
        {
            BillboardAsset billboard = MakeBillboard();
            BillboardRenderer renderer = Scene.CreateGameObject("Card").AddComponent<BillboardRenderer>();
            string seen = (renderer.billboard == null).ToString();
            renderer.billboard = billboard;
            renderer.billboard = billboard;
            seen += " " + (renderer.billboard == billboard);
            renderer.billboard = null;
            seen += " " + (renderer.billboard == null);
            Object.DestroyImmediate(renderer.gameObject);
            Object.DestroyImmediate(billboard);
            return seen;
        }
    }
}
