using System;
using KavriEngine;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    // Terrains as scripts build and query them.
    public static class TerrainTests
    {
        // A ramp written as heights comes back as written, sampled through the terrain and
        // interpolated between samples; the size and resolution read back as set.
        public static string HeightsRoundTrip()
        {
            TerrainData data = new TerrainData();
            data.heightmapResolution = 33;
            data.size = new Vector3(64, 10, 32);
            float[,] ramp = new float[33, 33];
            for (int row = 0; row < 33; ++row)
                for (int column = 0; column < 33; ++column)
                    ramp[row, column] = column / 32f;
            data.SetHeights(0, 0, ramp);
            float[,] back = data.GetHeights(4, 2, 3, 2);
            GameObject ground = Scene.CreateGameObject("Ground");
            ground.transform.position = new Vector3(10, 1, 0);
            Terrain terrain = ground.AddComponent<Terrain>();
            terrain.terrainData = data;
            string seen = data.heightmapWidth + " " + data.heightmapHeight + " " + Scene.Text(data.size) + " " +
                          back.GetLength(0) + "x" + back.GetLength(1) + " " + Math.Round(back[1, 2] * 32) + " " +
                          Math.Round(data.GetHeight(16, 5) * 1000) + " " +
                          Math.Round(data.GetInterpolatedHeight(0.25f, 0.5f) * 1000) + " " +
                          Math.Round(terrain.SampleHeight(new Vector3(10 + 48, 0, 7)) * 1000) + " " +
                          (terrain.terrainData == data);
            Object.DestroyImmediate(ground);
            Object.DestroyImmediate(data);
            return seen;
        }

        // Rectangles past the heightmap or with negative sizes raise, and write nothing.
        public static string HeightsBeforeTheGrid() { return HeightsOutOfBounds(0); }
        public static string HeightsPastTheGrid() { return HeightsOutOfBounds(1); }
        public static string HeightsWrittenPastTheGrid() { return HeightsOutOfBounds(2); }
        public static string HeightsOfANegativeSize() { return HeightsOutOfBounds(3); }

        static string HeightsOutOfBounds(int which)
        {
            TerrainData data = new TerrainData();
            data.heightmapResolution = 33;
            try
            {
                if (which == 0)
                    data.GetHeights(-1, 0, 2, 2);
                else if (which == 1)
                    data.GetHeights(32, 0, 2, 1);
                else if (which == 2)
                    data.SetHeights(31, 31, new float[3, 3]);
                else
                    data.GetHeights(0, 0, 1, -1);
                return "no exception";
            }
            finally
            {
                Object.DestroyImmediate(data);
            }
        }

        // The very last row and column are inside.
        public static string HeightsAtTheEdge()
        {
            TerrainData data = new TerrainData();
            data.heightmapResolution = 33;
            data.SetHeights(32, 32, new float[,] {{0.5f}});
            string seen = Math.Round(data.GetHeights(31, 31, 2, 2)[1, 1] * 100).ToString();
            Object.DestroyImmediate(data);
            return seen;
        }

        // Without layers there are no weights; negative rectangles raise the script's own message.
        public static string AlphamapsOfNoWidth() { return AlphamapsWithoutLayers(0); }
        public static string AlphamapsOfANegativeWidth() { return AlphamapsWithoutLayers(-1); }

        static string AlphamapsWithoutLayers(int width)
        {
            TerrainData data = new TerrainData();
            try
            {
                float[,,] weights = data.GetAlphamaps(0, 0, width, 1);
                return data.alphamapLayers + " " + weights.GetLength(0) + "x" + weights.GetLength(1) + "x" +
                       weights.GetLength(2) + " " + data.alphamapResolution;
            }
            finally
            {
                Object.DestroyImmediate(data);
            }
        }

        // The collider names the asset it was given, and none after null.
        public static string ColliderAsset()
        {
            TerrainData data = new TerrainData();
            GameObject ground = Scene.CreateGameObject("Ground");
            TerrainCollider collider = ground.AddComponent<TerrainCollider>();
            collider.terrainData = data;
            string seen = (collider.terrainData == data) + " ";
            collider.terrainData = null;
            seen += (collider.terrainData == null);
            Object.DestroyImmediate(ground);
            Object.DestroyImmediate(data);
            return seen;
        }

        // The material settings read back as set: the type, the smoothness clamped to 0 .. 1, the
        // legacy specular colour in bytes.
        public static string MaterialSettings()
        {
            GameObject ground = Scene.CreateGameObject("Ground");
            Terrain terrain = ground.AddComponent<Terrain>();
            terrain.materialType = 1;
            terrain.defaultSmoothness = 3;
            terrain.legacySpecular = new Color(1, 0.5f, 0, 1);
            terrain.basemapDistance = 250;
            terrain.treeDistance = 400;
            terrain.detailObjectDensity = 2;
            string seen = terrain.materialType + " " + terrain.defaultSmoothness + " " +
                          Math.Round(terrain.legacySpecular.g * 255) + " " + terrain.basemapDistance + " " +
                          terrain.lightmapIndex + " " + terrain.treeDistance + " " + terrain.detailObjectDensity;
            Object.DestroyImmediate(ground);
            return seen;
        }

        // The detail grid as set; a layer no prototype stands for reads as zeros.
        public static string DetailGrid()
        {
            TerrainData data = new TerrainData();
            data.SetDetailResolution(64, 16);
            int[,] counts = data.GetDetailLayer(10, 20, 3, 2, 0);
            string seen = data.detailResolution + " " + data.detailResolutionPerPatch + " " + counts.GetLength(0) +
                          "x" + counts.GetLength(1) + " " + counts[1, 2] + " " +
                          data.GetSupportedLayers(0, 0, 64, 64).Length;
            Object.DestroyImmediate(data);
            return seen;
        }

        public static string HeightsOfADestroyedAsset()
        {
            TerrainData data = new TerrainData();
            Object.DestroyImmediate(data);
            return data.heightmapWidth.ToString();
        }
    }
}
