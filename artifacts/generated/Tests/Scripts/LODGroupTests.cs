using System;
using KavriEngine;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    // Level-of-detail groups as scripts set them up.
    public static class LODGroupTests
    {
        static LODGroup NewGroup()
        {
            return Scene.CreateGameObject("Group").AddComponent<LODGroup>();
        }

        public static string Settings()
        {
            LODGroup group = NewGroup();
            group.localReferencePoint = new Vector3(1, 2, 3);
            group.size = 4;
            group.enabled = false;
            string seen = Scene.Text(group.localReferencePoint) + " " + group.size + " " + group.enabled;
            Object.DestroyImmediate(group.gameObject);
            return seen;
        }

        // Heights clamped to 0 to 1; a level not below the one before changes nothing; more than 8 are cut to 8.
        public static string Levels()
        {
            LODGroup group = NewGroup();
            MeshRenderer near = Scene.CreateGameObject("Near").AddComponent<MeshRenderer>();
            string seen = group.lodCount + "";
            group.SetLODS(new LOD[] { new LOD(2, new Renderer[] { near, null }), new LOD(-1, new Renderer[0]) });
            seen += " " + group.lodCount;
            group.SetLODS(new LOD[] { new LOD(0.5f, null), new LOD(0.5f, null) });
            seen += " " + group.lodCount;
            LOD[] many = new LOD[10];
            for (int i = 0; i < many.Length; ++i)
                many[i] = new LOD(1.0f - i * 0.1f, null);
            group.SetLODS(many);
            seen += " " + group.lodCount;
            group.ForceLOD(1);
            group.ForceLOD(-1);
            Object.DestroyImmediate(group.gameObject);
            Object.DestroyImmediate(near.gameObject);
            return seen;
        }

        // A unit quad at (4, 0, 0) scaled by 3 in the only level: the box centred on it, 3 on its
        // longest side; with no renderer left, the group's own centre and a unit size.
        public static string Bounds()
        {
            LODGroup group = NewGroup();
            GameObject quad = Scene.CreateGameObject("Quad");
            Mesh mesh = new Mesh();
            mesh.vertices = new Vector3[] {
                new Vector3(-0.5f, -0.5f, 0), new Vector3(0.5f, -0.5f, 0), new Vector3(0.5f, 0.5f, 0)
            };
            mesh.triangles = new int[] { 0, 1, 2 };
            quad.AddComponent<MeshFilter>().sharedMesh = mesh;
            MeshRenderer renderer = quad.AddComponent<MeshRenderer>();
            quad.transform.position = new Vector3(4, 0, 0);
            quad.transform.localScale = new Vector3(3, 3, 3);
            group.SetLODS(new LOD[] { new LOD(0.5f, new Renderer[] { renderer }) });
            group.RecalculateBounds();
            string seen = Scene.Text(group.localReferencePoint) + " " + group.size;
            group.SetLODS(new LOD[] { new LOD(0.5f, new Renderer[0]) });
            group.RecalculateBounds();
            seen += " " + Scene.Text(group.localReferencePoint) + " " + group.size;
            Object.DestroyImmediate(group.gameObject);
            Object.DestroyImmediate(quad);
            Object.DestroyImmediate(mesh);
            return seen;
        }

        public static string LevelsOfADestroyedGroup()
        {
            LODGroup group = NewGroup();
            Object.DestroyImmediate(group.gameObject);
            group.SetLODS(new LOD[] { new LOD(0.5f, null) });
            return "no exception";
        }
    }
}
