using System;
using KavriEngine;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    // Meshes built, read and combined by scripts.
    public static class MeshTests
    {
        static string Join<T>(T[] values)
        {
            string text = "";
            foreach (T value in values)
                text += (text.Length == 0 ? "" : ",") + value;
            return "[" + text + "]";
        }

        // A unit quad in the xy plane: four vertices, two triangles, one uv set.
        static Mesh Quad(string name)
        {
            Mesh mesh = new Mesh();
            mesh.name = name;
            mesh.vertices = new Vector3[] { new Vector3(0, 0, 0), new Vector3(1, 0, 0), new Vector3(0, 1, 0),
                                            new Vector3(1, 1, 0) };
            mesh.uv = new Vector2[] { new Vector2(0, 0), new Vector2(1, 0), new Vector2(0, 1), new Vector2(1, 1) };
            mesh.triangles = new int[] { 0, 2, 1, 2, 3, 1 };
            return mesh;
        }

        // Channels read back as set; absent ones read as empty arrays.
        public static string VerticesAndChannels()
        {
            Mesh mesh = Quad("Quad");
            string seen = mesh.vertexCount + " " + mesh.vertices[3] + " " + mesh.uv[1] + " " + Join(mesh.triangles) +
                          " " + mesh.normals.Length + " " + mesh.uv2.Length + " " + mesh.colors.Length + " " +
                          mesh.tangents.Length;
            mesh.RecalculateNormals();
            mesh.RecalculateBounds();
            mesh.colors32 = new Color32[] { new Color32(255, 0, 0, 255), new Color32(0, 255, 0, 255),
                                            new Color32(0, 0, 255, 255), new Color32(1, 2, 3, 4) };
            mesh.uv3 = new Vector2[] { new Vector2(5, 6), new Vector2(0, 0), new Vector2(0, 0), new Vector2(0, 0) };
            mesh.tangents = new Vector4[4];
            seen += "|" + Scene.Text(mesh.normals[0]) + " " + Scene.Text(mesh.bounds.center) + " " +
                    Scene.Text(mesh.bounds.extents) + " " + mesh.colors[0].r + " " + mesh.colors32[3].a + " " +
                    mesh.uv3[0] + " " + mesh.tangents.Length;
            mesh.normals = new Vector3[0];
            mesh.bounds = new Bounds(new Vector3(1, 2, 3), new Vector3(2, 2, 2));
            seen += "|" + mesh.normals.Length + " " + Scene.Text(mesh.bounds.center) + " " + mesh.isReadable;
            mesh.Clear();
            seen += "|" + mesh.vertexCount + " " + mesh.triangles.Length;
            Object.DestroyImmediate(mesh);
            return seen;
        }

        // Sub-meshes: their triangles and indices, topology, and the single-list setter.
        public static string SubMeshes()
        {
            Mesh mesh = Quad("Quad");
            mesh.subMeshCount = 3;
            mesh.SetTriangles(new int[] { 0, 1, 2 }, 1);
            mesh.SetIndices(new int[] { 0, 1, 1, 3 }, MeshTopology.Lines, 2);
            string seen = mesh.subMeshCount + " " + Join(mesh.GetTriangles(1)) + " " + Join(mesh.GetIndices(2)) + " " +
                          mesh.GetTopology(2) + " " + mesh.GetTopology(-1) + " " + mesh.GetTopology(3);
            mesh.subMeshCount = -1;
            seen += " " + mesh.subMeshCount;
            mesh.triangles = new int[] { 3, 2, 1 };
            seen += "|" + mesh.subMeshCount + " " + Join(mesh.triangles);
            Object.DestroyImmediate(mesh);
            return seen;
        }

        // A mesh that is no longer readable keeps its data from scripts, except its skinning data.
        public static string Unreadable()
        {
            Mesh mesh = Quad("Rock");
            BoneWeight weight = new BoneWeight();
            weight.weight0 = 1;
            weight.boneIndex0 = 2;
            mesh.boneWeights = new BoneWeight[] { weight, weight, weight, weight };
            mesh.bindposes = new Matrix4x4[] { Matrix4x4.identity, Matrix4x4.identity };
            mesh.UploadMeshData(true);
            string seen = mesh.isReadable + " " + mesh.vertices.Length + " " + mesh.triangles.Length;
            mesh.uv3 = new Vector2[4];
            mesh.MarkDynamic();
            mesh.RecalculateNormals();
            seen += " " + mesh.boneWeights.Length + " " + mesh.boneWeights[3].boneIndex0 + " " + mesh.bindposes.Length +
                    " " + mesh.vertexCount;
            Object.DestroyImmediate(mesh);
            return seen;
        }

        // Two quads combined, the second moved along x, merged into one sub-mesh or kept apart.
        public static string Combining()
        {
            Mesh a = Quad("A");
            Mesh b = Quad("B");
            CombineInstance first = new CombineInstance();
            first.mesh = a;
            first.transform = Matrix4x4.identity;
            CombineInstance second = new CombineInstance();
            second.mesh = b;
            second.transform = Matrix4x4.TRS(new Vector3(5, 0, 0), Quaternion.identity, Vector3.one);
            Mesh merged = new Mesh();
            merged.CombineMeshes(new CombineInstance[] { first, second });
            Mesh apart = new Mesh();
            apart.CombineMeshes(new CombineInstance[] { first, second }, false, false);
            string seen = (first.mesh == a) + " " + (new CombineInstance().mesh == null) + " " + merged.vertexCount +
                          " " + merged.subMeshCount + " " + merged.vertices[7] + " " + apart.subMeshCount + " " +
                          apart.vertices[7] + " " + Join(apart.GetTriangles(1));
            Object.DestroyImmediate(a);
            Object.DestroyImmediate(b);
            Object.DestroyImmediate(merged);
            Object.DestroyImmediate(apart);
            return seen;
        }

        public static string BlendShapes()
        {
            Mesh mesh = Quad("Quad");
            string seen = mesh.blendShapeCount + " " + mesh.GetBlendShapeIndex("Smile");
            Object.DestroyImmediate(mesh);
            return seen;
        }

        public static string BlendShapeNameBelowZero() { return new Mesh().GetBlendShapeName(-1); }
        public static string BlendShapeNameAtCount() { return new Mesh().GetBlendShapeName(0); }

        public static string VerticesOfDestroyed()
        {
            Mesh mesh = new Mesh();
            Object.DestroyImmediate(mesh);
            return mesh.vertices.Length.ToString();
        }

        // The engine's own length rules stand.
        public static string TooFewVertices()
        {
            Mesh mesh = Quad("Quad");
            mesh.vertices = new Vector3[3];
            mesh.uv = new Vector2[3];
            string seen = mesh.vertexCount + " " + mesh.uv.Length;
            Object.DestroyImmediate(mesh);
            return seen;
        }
    }
}
