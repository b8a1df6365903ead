using System;
using KavriEngine;
using KavriEngine.Rendering;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    // Renderers, mesh filters, skinned renderers and line renderers as scripts set them up.
    public static class RendererTests
    {
        const string kShader = "Shader \"Test/RendererBindings\" { SubShader { Pass { } } }";

        static MeshRenderer NewMeshRenderer()
        {
            return Scene.CreateGameObject("Drawn").AddComponent<MeshRenderer>();
        }

        static Material NewMaterial(string name)
        {
            Material material = new Material(kShader);
            material.name = name;
            return material;
        }

        static string Names(Material[] materials)
        {
            string text = materials.Length + ":";
            foreach (Material material in materials)
                text += " " + (material == null ? "null" : material.name);
            return text;
        }

        // A new renderer has one empty slot; set_material replaces only the first of three; a sub-set slot
        // beyond what a mesh can hold is refused.
        public static string MaterialSlots()
        {
            MeshRenderer renderer = NewMeshRenderer();
            Material a = NewMaterial("A"), b = NewMaterial("B"), c = NewMaterial("C");
            string seen = (renderer.sharedMaterial == null) + " " + Names(renderer.sharedMaterials);
            renderer.sharedMaterial = a;
            seen += "|" + Names(renderer.sharedMaterials);
            renderer.sharedMaterials = new Material[] { a, b, c };
            renderer.material = c;
            seen += "|" + Names(renderer.sharedMaterials);
            renderer.sharedMaterials = new Material[] { b, null };
            seen += "|" + Names(renderer.sharedMaterials) + " " + renderer.sharedMaterial.name;
            renderer.SetSubsetIndex(5, 2);
            seen += "|" + renderer.sharedMaterials.Length;
            foreach (int slot in new int[] { 1000000000, int.MaxValue })
            {
                try
                {
                    renderer.SetSubsetIndex(slot, 0);
                }
                catch (ArgumentException)
                {
                    seen += "|refused";
                }
            }
            seen += " " + renderer.sharedMaterials.Length;
            Object.DestroyImmediate(renderer.gameObject);
            Object.DestroyImmediate(a);
            Object.DestroyImmediate(b);
            Object.DestroyImmediate(c);
            return seen;
        }

        // The renderer's own copies: made once per slot and put in the slot; the shared material stays as it was.
        public static string OwnMaterialCopies()
        {
            MeshRenderer renderer = NewMeshRenderer();
            Material shared = NewMaterial("Shared");
            renderer.sharedMaterials = new Material[] { shared, shared };
            Material own = renderer.material;
            string seen = own.name + " " + (own != shared) + " " + (renderer.material == own) + " " +
                          (renderer.sharedMaterial == own) + " " + Names(renderer.materials) + " " + shared.name;
            Object.DestroyImmediate(renderer.gameObject);
            Object.DestroyImmediate(shared);
            return seen;
        }

        public static string NullMaterialArray()
        {
            MeshRenderer renderer = NewMeshRenderer();
            try
            {
                renderer.materials = null;
                return "no exception";
            }
            finally
            {
                Object.DestroyImmediate(renderer.gameObject);
            }
        }

        public static string Settings()
        {
            MeshRenderer renderer = NewMeshRenderer();
            Transform anchor = Scene.CreateGameObject("Anchor").transform;
            string seen = renderer.enabled + " " + renderer.shadowCastingMode + " " + renderer.castShadows + " " +
                          renderer.receiveShadows + " " + renderer.lightmapIndex + " " +
                          renderer.realtimeLightmapIndex + " " + renderer.useLightProbes + " " +
                          renderer.reflectionProbeUsage + " " + renderer.isVisible + " " +
                          renderer.isPartOfStaticBatch + " " + renderer.staticBatchIndex;
            renderer.enabled = false;
            renderer.shadowCastingMode = (ShadowCastingMode)(256 + 3);
            seen += "|" + renderer.enabled + " " + renderer.shadowCastingMode + " " + renderer.castShadows;
            renderer.castShadows = false;
            renderer.receiveShadows = false;
            renderer.lightmapIndex = 7;
            renderer.lightmapScaleOffset = new Vector4(2, 3, 0.5f, 0.25f);
            renderer.realtimeLightmapScaleOffset = new Vector4(4, 4, 1, 1);
            renderer.useLightProbes = true;
            renderer.probeAnchor = anchor;
            renderer.staticBatchRootTransform = anchor;
            renderer.reflectionProbeUsage = ReflectionProbeUsage.Simple;
            seen += "|" + renderer.shadowCastingMode + " " + renderer.receiveShadows + " " + renderer.lightmapIndex +
                    " " + renderer.lightmapScaleOffset.x + " " + renderer.lightmapScaleOffset.w + " " +
                    renderer.realtimeLightmapScaleOffset.x + " " + renderer.useLightProbes + " " +
                    (renderer.probeAnchor == anchor) + " " + (renderer.staticBatchRootTransform == anchor) + " " +
                    renderer.reflectionProbeUsage;
            renderer.lightmapIndex = -1;
            renderer.probeAnchor = null;
            seen += "|" + renderer.lightmapIndex + " " + (renderer.probeAnchor == null);
            foreach (int order in new int[] { 70000, -5, 40000 })
            {
                renderer.sortingOrder = order;
                seen += " " + renderer.sortingOrder;
            }
            Object.DestroyImmediate(renderer.gameObject);
            Object.DestroyImmediate(anchor.gameObject);
            return seen;
        }

        // A renderer placed at the transform; a renderer without a mesh has no extents: zero bounds.
        public static string MatricesAndBounds()
        {
            MeshRenderer renderer = NewMeshRenderer();
            renderer.transform.position = new Vector3(1, 2, 3);
            Bounds bounds = renderer.bounds;
            string seen = Scene.Text(renderer.localToWorldMatrix.MultiplyPoint(Vector3.zero)) + " " +
                          Scene.Text(renderer.worldToLocalMatrix.MultiplyPoint(Vector3.zero)) + " " +
                          Scene.Text(bounds.center) + " " + Scene.Text(bounds.extents);
            Object.DestroyImmediate(renderer.gameObject);
            return seen;
        }

        // The renderer's own values: set, read back into another block, removed by null.
        public static string PropertyBlocks()
        {
            MeshRenderer renderer = NewMeshRenderer();
            int level = Shader.PropertyToID("_Level");
            MaterialPropertyBlock block = new MaterialPropertyBlock();
            block.SetFloat(level, 4);
            renderer.SetPropertyBlock(block);
            block.SetFloat(level, 9);
            MaterialPropertyBlock read = new MaterialPropertyBlock();
            renderer.GetPropertyBlock(read);
            string seen = read.GetFloat(level) + " " + block.GetFloat(level);
            renderer.SetPropertyBlock(null);
            renderer.GetPropertyBlock(read);
            seen += " " + read.GetFloat(level);
            Object.DestroyImmediate(renderer.gameObject);
            return seen;
        }

        // The destination is tested first, even on a destroyed renderer.
        public static string NullDestinationBlockOnADestroyedRenderer()
        {
            MeshRenderer renderer = NewMeshRenderer();
            Object.DestroyImmediate(renderer.gameObject);
            renderer.GetPropertyBlock(null);
            return "no exception";
        }

        public static string SortingOfADestroyedRenderer()
        {
            MeshRenderer renderer = NewMeshRenderer();
            Object.DestroyImmediate(renderer.gameObject);
            return renderer.sortingOrder.ToString();
        }

        static Mesh Triangle(string name)
        {
            Mesh mesh = new Mesh();
            mesh.name = name;
            mesh.vertices = new Vector3[] { new Vector3(0, 0, 0), new Vector3(1, 0, 0), new Vector3(0, 2, 0) };
            mesh.triangles = new int[] { 0, 1, 2 };
            return mesh;
        }

        // The filter hands its mesh to the renderer; its own copy is made once.
        public static string MeshFilters()
        {
            MeshRenderer renderer = NewMeshRenderer();
            MeshFilter filter = renderer.gameObject.AddComponent<MeshFilter>();
            Mesh mesh = Triangle("Tri");
            string seen = (filter.sharedMesh == null) + " ";
            filter.sharedMesh = mesh;
            seen += (filter.sharedMesh == mesh) + " " + Scene.Text(renderer.bounds.extents);
            Mesh own = filter.mesh;
            seen += " " + (own != mesh) + " " + (filter.mesh == own) + " " + (filter.sharedMesh == own) + " " +
                    own.vertexCount;
            filter.mesh = null;
            seen += " " + (filter.sharedMesh == null);
            renderer.additionalVertexStreams = mesh;
            seen += " " + (renderer.additionalVertexStreams == mesh);
            Object.DestroyImmediate(renderer.gameObject);
            Object.DestroyImmediate(own);
            Object.DestroyImmediate(mesh);
            return seen;
        }

        public static string SkinnedRenderers()
        {
            SkinnedMeshRenderer skinned = Scene.CreateGameObject("Skin").AddComponent<SkinnedMeshRenderer>();
            Transform a = Scene.CreateGameObject("BoneA").transform, b = Scene.CreateGameObject("BoneB").transform;
            Mesh mesh = Triangle("Skin");
            skinned.bones = new Transform[] { a, null, b };
            Transform[] bones = skinned.bones;
            string seen = bones.Length + " " + (bones[0] == a) + " " + (bones[1] == null) + " " + (bones[2] == b);
            skinned.bones = null;
            seen += " " + skinned.bones.Length;
            skinned.rootBone = a;
            seen += "|" + (skinned.rootBone == a);
            Object.DestroyImmediate(b.gameObject);
            skinned.rootBone = b;
            seen += " " + (skinned.rootBone == null);
            skinned.quality = SkinQuality.Bone2;
            skinned.sharedMesh = mesh;
            skinned.localBounds = new Bounds(new Vector3(1, 1, 1), new Vector3(4, 6, 8));
            seen += "|" + skinned.quality + " " + skinned.updateWhenOffscreen + " " + (skinned.sharedMesh == mesh) +
                    " " + Scene.Text(skinned.localBounds.extents);
            skinned.updateWhenOffscreen = true;
            skinned.sharedMesh = null;
            seen += " " + skinned.updateWhenOffscreen + " " + (skinned.sharedMesh == null);
            Object.DestroyImmediate(skinned.gameObject);
            Object.DestroyImmediate(a.gameObject);
            Object.DestroyImmediate(mesh);
            return seen;
        }

        // A renderer moved to (5, 0, 0) bakes its unskinned triangle in its own space.
        public static string Baking()
        {
            SkinnedMeshRenderer skinned = Scene.CreateGameObject("Skin").AddComponent<SkinnedMeshRenderer>();
            skinned.transform.position = new Vector3(5, 0, 0);
            Mesh mesh = Triangle("Skin");
            skinned.sharedMesh = mesh;
            Mesh baked = new Mesh();
            skinned.BakeMesh(baked);
            Vector3[] vertices = baked.vertices;
            string seen = baked.vertexCount + " " + Scene.Text(vertices[2]) + " " + baked.triangles.Length;
            Object.DestroyImmediate(mesh);
            Object.DestroyImmediate(baked);
            Object.DestroyImmediate(skinned.gameObject);
            return seen;
        }

        public static string BakingIntoNull()
        {
            SkinnedMeshRenderer skinned = Scene.CreateGameObject("Skin").AddComponent<SkinnedMeshRenderer>();
            try
            {
                skinned.BakeMesh(null);
            }
            finally
            {
                Object.DestroyImmediate(skinned.gameObject);
            }
            return "no exception";
        }

        // Colours are stored as bytes (clamped, rounded); points and their count as set.
        public static string Lines()
        {
            LineRenderer line = Scene.CreateGameObject("Line").AddComponent<LineRenderer>();
            line.SetColors(new Color(1.5f, -0.2f, 0.5f, 1), new Color(0, 0.25f, 1, 0));
            string seen = Scene.LineColors(line) + " " + Scene.LineState(line) + " " + line.useWorldSpace;
            line.SetVertexCount(3);
            line.SetPosition(0, new Vector3(0, 0, 0));
            line.SetPosition(2, new Vector3(4, 2, 0));
            line.SetWidth(0.5f, 0.5f);
            line.useWorldSpace = false;
            seen += "|" + Scene.LineState(line) + " " + line.useWorldSpace;
            line.SetVertexCount(-3);
            seen += "|" + Scene.LineState(line);
            line.SetVertexCount(5);
            line.SetPosition(5, Vector3.one);
            seen += "|" + Scene.LineState(line);
            Object.DestroyImmediate(line.gameObject);
            return seen;
        }

        // The small rendering components keep what scripts set; a destroyed material stores none.
        public static string SmallComponents()
        {
            GameObject holder = Scene.CreateGameObject("Components");
            Skybox skybox = holder.AddComponent<Skybox>();
            Material sky = NewMaterial("Sky");
            skybox.material = sky;
            string seen = (skybox.material == sky) + " ";
            Object.DestroyImmediate(sky);
            skybox.material = sky;
            seen += (skybox.material == null);
            LensFlare flare = holder.AddComponent<LensFlare>();
            flare.brightness = 2;
            flare.fadeSpeed = 5;
            flare.color = new Color(1, 0.5f, 0, 1);
            flare.flare = null;
            seen += "|" + flare.brightness + " " + flare.fadeSpeed + " " + Scene.Text(flare.color.g) + " " +
                    (flare.flare == null);
            OcclusionArea area = holder.AddComponent<OcclusionArea>();
            area.center = new Vector3(1, 2, 3);
            area.size = new Vector3(4, 5, 6);
            OcclusionPortal portal = holder.AddComponent<OcclusionPortal>();
            portal.open = false;
            seen += "|" + Scene.Text(area.center) + " " + Scene.Text(area.size) + " " + portal.open;
            portal.open = true;
            seen += " " + portal.open;
            Object.DestroyImmediate(holder);
            return seen;
        }
    }
}
