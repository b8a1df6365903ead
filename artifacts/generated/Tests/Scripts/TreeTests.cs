using System;
using System.Runtime.InteropServices;
using KavriEngine;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    // Writes down the change flags its terrain hears.
    public class TerrainChangeRecorder : MonoBehaviour
    {
        public string heard = "";

        void OnTerrainChanged(int flags)
        {
            heard += (heard.Length == 0 ? "" : " ") + flags;
        }
    }

    // Trees on terrain assets as scripts plant, read, replace and remove them.
    public static class TreeTests
    {
        static TreeInstance Tree(float x, float z, int prototype)
        {
            TreeInstance tree = new TreeInstance();
            tree.position = new Vector3(x, 0.5f, z);
            tree.widthScale = 1;
            tree.heightScale = 1;
            tree.color = new Color32(255, 255, 255, 255);
            tree.lightmapColor = new Color32(255, 255, 255, 255);
            tree.prototypeIndex = prototype;
            return tree;
        }

        static TerrainData TwoKinds()
        {
            TerrainData data = new TerrainData();
            data.heightmapResolution = 33;
            data.size = new Vector3(100, 20, 100);
            TreePrototype first = new TreePrototype();
            TreePrototype second = new TreePrototype();
            second.bendFactor = 0.5f;
            data.treePrototypes = new TreePrototype[] { first, second };
            return data;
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
                return e.GetType().FullName + ": " + e.Message;
            }
        }

        // Instances cross as 40-byte values: set as an array (trees of missing kinds dropped, positions
        // clamped), read back whole and one by one.
        public static string Instances()
        {
            TerrainData data = TwoKinds();
            TreeInstance far = Tree(1.5f, 0.25f, 1);
            far.rotation = 2;
            data.treeInstances = new TreeInstance[] { Tree(0.1f, 0.2f, 0), Tree(0.3f, 0.4f, 5), far };
            TreeInstance[] back = data.treeInstances;
            TreeInstance one = data.GetTreeInstance(1);
            string seen = Marshal.SizeOf(typeof(TreeInstance)) + " " + data.treeInstanceCount + " " +
                          back.Length + " " + back[0].position.x + " " + one.position.x + " " + one.rotation + " " +
                          one.prototypeIndex;
            seen += " | " + Raised(() => data.GetTreeInstance(2));
            seen += " | " + Raised(() => data.GetTreeInstance(-1));
            seen += " | " + Raised(() => data.treeInstances = null);
            Object.DestroyImmediate(data);
            return seen;
        }

        // A replacement keeps the prototype and the position; other values change.
        public static string Replacing()
        {
            TerrainData data = TwoKinds();
            data.treeInstances = new TreeInstance[] { Tree(0.5f, 0.5f, 1) };
            TreeInstance wider = data.GetTreeInstance(0);
            wider.widthScale = 3;
            data.SetTreeInstance(0, wider);
            string seen = data.GetTreeInstance(0).widthScale.ToString();
            TreeInstance moved = data.GetTreeInstance(0);
            moved.position.x += 0.0001f;
            seen += " | " + Raised(() => data.SetTreeInstance(0, moved));
            TreeInstance other = data.GetTreeInstance(0);
            other.prototypeIndex = 0;
            seen += " | " + Raised(() => data.SetTreeInstance(0, other));
            seen += " | " + Raised(() => data.SetTreeInstance(1, wider));
            Object.DestroyImmediate(data);
            return seen;
        }

        // Prototypes come back as set; null empties them; a null element raises and changes nothing.
        public static string Prototypes()
        {
            TerrainData data = TwoKinds();
            TreePrototype[] back = data.treePrototypes;
            string seen = back.Length + " " + back[0].bendFactor + " " + back[1].bendFactor + " " +
                          (back[0].prefab == null);
            seen += " | " + Raised(() => data.treePrototypes = new TreePrototype[] { new TreePrototype(), null });
            seen += " " + data.treePrototypes.Length;
            data.treePrototypes = null;
            seen += " | " + data.treePrototypes.Length;
            Object.DestroyImmediate(data);
            return seen;
        }

        // Planting through the terrain puts the tree on the ground; removing counts the trees within
        // the radius.
        public static string PlantingAndRemoving()
        {
            TerrainData data = TwoKinds();
            float[,] flat = new float[33, 33];
            for (int row = 0; row < 33; ++row)
                for (int column = 0; column < 33; ++column)
                    flat[row, column] = 0.25f;
            data.SetHeights(0, 0, flat);
            GameObject ground = Scene.CreateGameObject("Ground");
            Terrain terrain = ground.AddComponent<Terrain>();
            terrain.terrainData = data;
            terrain.AddTreeInstance(Tree(0.5f, 0.5f, 0));
            terrain.AddTreeInstance(Tree(0.52f, 0.5f, 1));
            terrain.AddTreeInstance(Tree(0.9f, 0.9f, 1));
            terrain.AddTreeInstance(Tree(0.5f, 0.5f, 7)); // refused, logged
            string seen = data.treeInstanceCount + " " + Math.Round(data.GetTreeInstance(0).position.y * 100);
            terrain.RemoveTrees(new Vector2(0.5f, 0.5f), 0.05f, 1);
            seen += " " + data.treeInstanceCount;
            terrain.RemoveTrees(new Vector2(0.5f, 0.5f), 1, -1);
            seen += " " + data.treeInstanceCount;
            Object.DestroyImmediate(ground);
            Object.DestroyImmediate(data);
            return seen;
        }

        // Refreshing the prototypes rebuilds the tree records too: the terrain hears a flush of its
        // renderers (8), and the trees and prototypes stay as they were.
        public static string RefreshingPrototypes()
        {
            TerrainData data = TwoKinds();
            data.treeInstances = new TreeInstance[] { Tree(0.5f, 0.5f, 1) };
            GameObject ground = Scene.CreateGameObject("Ground");
            TerrainChangeRecorder recorder = ground.AddComponent<TerrainChangeRecorder>();
            Terrain terrain = ground.AddComponent<Terrain>();
            terrain.terrainData = data;
            recorder.heard = "";
            data.RefreshPrototypes();
            string seen = recorder.heard + " | " + data.treeInstanceCount + " " + data.treePrototypes.Length + " " +
                          data.treePrototypes[1].bendFactor;
            Object.DestroyImmediate(ground);
            Object.DestroyImmediate(data);
            return seen;
        }

        // The tree component: no data, no wind asset.
        public static string TreeComponent()
        {
            GameObject pine = Scene.CreateGameObject("Pine");
            KavriEngine.Tree tree = pine.AddComponent<KavriEngine.Tree>();
            tree.data = null;
            string seen = (tree.data == null) + " " + tree.hasSpeedTreeWind;
            Object.DestroyImmediate(pine);
            return seen;
        }
    }
}
