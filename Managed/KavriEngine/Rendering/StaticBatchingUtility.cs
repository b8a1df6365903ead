using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KavriEngine
{
    /// <summary>
    /// Combines the meshes of game objects that never move into shared meshes, which their
    /// renderers then draw as parts (sub-meshes) of one mesh.
    /// </summary>
    public static class StaticBatchingUtility
    {
        // The most vertices one combined mesh takes.
        const int kMaxVerticesInBatch = 64000;

        [StructLayout(LayoutKind.Sequential)]
        internal struct MeshInstance
        {
            public int meshInstanceID;
            public int rendererInstanceID;
            public int additionalVertexStreamsMeshInstanceID;
            public Matrix4x4 transform;
            public Vector4 lightmapScaleOffset;
            public Vector4 realtimeLightmapScaleOffset;
        }

        [StructLayout(LayoutKind.Sequential)]
        internal struct SubMeshInstance
        {
            public int meshInstanceID;
            public int vertexOffset;
            public int gameObjectInstanceID;
            public int subMeshIndex;
            public Matrix4x4 transform;
        }

        /// <summary>Combines every suitable mesh under the root, in the root's space.</summary>
        public static void Combine(GameObject staticBatchRoot)
        {
            MeshFilter[] filters = staticBatchRoot.GetComponentsInChildren<MeshFilter>();
            GameObject[] gameObjects = new GameObject[filters.Length];
            for (int i = 0; i < filters.Length; ++i)
                gameObjects[i] = filters[i].gameObject;
            Combine(gameObjects, staticBatchRoot);
        }

        /// <summary>
        /// Combines the meshes of the game objects (those with a readable mesh and a mesh renderer
        /// not yet batched), in the root's space, or in world space without a root.
        /// </summary>
        public static void Combine(GameObject[] gos, GameObject staticBatchRoot)
        {
            Matrix4x4 worldToRoot =
                staticBatchRoot != null ? staticBatchRoot.transform.worldToLocalMatrix : Matrix4x4.identity;
            string name = "Combined Mesh (root: " + (staticBatchRoot != null ? staticBatchRoot.name : "scene") + ")";
            List<MeshFilter> batch = new List<MeshFilter>();
            int batchVertices = 0;
            foreach (GameObject gameObject in gos)
            {
                MeshFilter filter = gameObject != null ? gameObject.GetComponent<MeshFilter>() : null;
                MeshRenderer renderer = gameObject != null ? gameObject.GetComponent<MeshRenderer>() : null;
                Mesh mesh = filter != null ? filter.sharedMesh : null;
                if (renderer == null || mesh == null || !mesh.isReadable || renderer.isPartOfStaticBatch)
                    continue;
                if (batch.Count > 0 && batchVertices + mesh.vertexCount > kMaxVerticesInBatch)
                {
                    CombineBatch(batch, worldToRoot, name, staticBatchRoot);
                    batch.Clear();
                    batchVertices = 0;
                }
                batch.Add(filter);
                batchVertices += mesh.vertexCount;
            }
            if (batch.Count > 0)
                CombineBatch(batch, worldToRoot, name, staticBatchRoot);
        }

        static void CombineBatch(List<MeshFilter> batch, Matrix4x4 worldToRoot, string name, GameObject root)
        {
            MeshInstance[] meshes = new MeshInstance[batch.Count];
            List<SubMeshInstance> subMeshes = new List<SubMeshInstance>();
            int vertexOffset = 0;
            for (int i = 0; i < batch.Count; ++i)
            {
                MeshFilter filter = batch[i];
                MeshRenderer renderer = filter.GetComponent<MeshRenderer>();
                Mesh mesh = filter.sharedMesh;
                Matrix4x4 transform = worldToRoot * filter.transform.localToWorldMatrix;
                meshes[i].meshInstanceID = mesh.GetInstanceID();
                meshes[i].rendererInstanceID = renderer.GetInstanceID();
                Mesh streams = renderer.additionalVertexStreams;
                meshes[i].additionalVertexStreamsMeshInstanceID = streams != null ? streams.GetInstanceID() : 0;
                meshes[i].transform = transform;
                meshes[i].lightmapScaleOffset = renderer.lightmapScaleOffset;
                meshes[i].realtimeLightmapScaleOffset = renderer.realtimeLightmapScaleOffset;
                for (int s = 0; s < mesh.subMeshCount; ++s)
                {
                    SubMeshInstance subMesh = new SubMeshInstance();
                    subMesh.meshInstanceID = mesh.GetInstanceID();
                    subMesh.vertexOffset = vertexOffset;
                    subMesh.gameObjectInstanceID = filter.gameObject.GetInstanceID();
                    subMesh.subMeshIndex = s;
                    subMesh.transform = transform;
                    subMeshes.Add(subMesh);
                }
                vertexOffset += mesh.vertexCount;
            }
            Mesh combined = InternalCombineVertices(meshes, name);
            InternalCombineIndices(subMeshes.ToArray(), combined);
            // The combined mesh first: a renderer given another mesh forgets its parts.
            int firstSubMesh = 0;
            foreach (MeshFilter filter in batch)
            {
                MeshRenderer renderer = filter.GetComponent<MeshRenderer>();
                int subMeshCount = filter.sharedMesh.subMeshCount;
                filter.sharedMesh = combined;
                int materialCount = renderer.sharedMaterials.Length;
                for (int m = 0; m < materialCount; ++m)
                    renderer.SetSubsetIndex(m, firstSubMesh + System.Math.Min(m, subMeshCount - 1));
                firstSubMesh += subMeshCount;
                renderer.staticBatchRootTransform = root != null ? root.transform : null;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern Mesh InternalCombineVertices(MeshInstance[] meshes, string meshName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void InternalCombineIndices(SubMeshInstance[] submeshes, Mesh combinedMesh);
    }
}
