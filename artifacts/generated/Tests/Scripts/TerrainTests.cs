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

        // A script asking for a heightmap or detail grid past what a terrain holds gets the
        // largest (a grid of int.MaxValue samples asked for gigabytes at once).
        public static string HugeResolutions()
        {
            TerrainData data = new TerrainData();
            data.heightmapResolution = int.MaxValue;
            data.SetDetailResolution(int.MaxValue, 8);
            string seen = data.heightmapWidth + " " + data.detailResolution;
            Object.DestroyImmediate(data);
            return seen;
        }

        // Rectangles of the detail grid, read and painted, given as "x y width height": each
        // answers its counts' total or the exception it raised. The last patch holds counts, so a
        // rectangle wrongly clamped onto it would read or write beside the script's array.
        public static string DetailLayerRectangles()
        {
            TerrainData data = new TerrainData();
            data.detailPrototypes = new DetailPrototype[] { new DetailPrototype() };
            data.SetDetailResolution(64, 16);
            int[,] full = new int[64, 64];
            for (int row = 0; row < 64; ++row)
                for (int column = 0; column < 64; ++column)
                    full[row, column] = 1;
            data.SetDetailLayer(0, 0, 0, full);
            int[][] rectangles =
            {
                new int[] { 60, 60, 4, 4 }, new int[] { 64, 0, 2, 2 }, new int[] { 0, 64, 2, 2 },
                new int[] { 63, 63, 2, 1 }, new int[] { 100000, 100000, 8, 8 }, new int[] { -1, 0, 2, 2 },
                new int[] { 0, 0, 0, 0 }
            };
            string seen = "";
            foreach (int[] r in rectangles)
            {
                try
                {
                    int[,] counts = data.GetDetailLayer(r[0], r[1], r[2], r[3], 0);
                    int total = 0;
                    foreach (int count in counts)
                        total += count;
                    data.SetDetailLayer(r[0], r[1], 0, new int[r[3], r[2]]);
                    seen += total + "|";
                }
                catch (ArgumentException e)
                {
                    seen += e.Message + "|";
                }
            }
            int left = 0;
            foreach (int count in data.GetDetailLayer(0, 0, 64, 64, 0))
                left += count;
            Object.DestroyImmediate(data);
            return seen + left;
        }

        // Detail prototypes set from a script come back field by field (the texture as the same
        // object), the waving grass as set, and the prototypes' layers paint and read back.
        public static string DetailPrototypesRoundTrip()
        {
            TerrainData data = new TerrainData();
            Texture2D grass = new Texture2D(4, 4);
            DetailPrototype prototype = new DetailPrototype();
            prototype.prototypeTexture = grass;
            prototype.minWidth = 0.5f;
            prototype.maxHeight = 3;
            prototype.noiseSpread = 0.25f;
            prototype.healthyColor = new Color(0, 1, 0, 1);
            prototype.renderMode = DetailRenderMode.GrassBillboard;
            data.detailPrototypes = new DetailPrototype[] { prototype, new DetailPrototype() };
            data.wavingGrassAmount = 0.75f;
            data.wavingGrassTint = new Color(1, 0.5f, 0.25f, 1);
            data.SetDetailResolution(32, 8);
            data.SetDetailLayer(3, 4, 1, new int[,] { { 7, 300 } });
            DetailPrototype[] back = data.detailPrototypes;
            int[,] counts = data.GetDetailLayer(3, 4, 2, 1, 1);
            string seen = back.Length + " " + (back[0].prototypeTexture == grass) + " " + (back[0].prototype == null) +
                          " " + back[0].minWidth + " " + back[0].maxHeight + " " + back[0].noiseSpread + " " +
                          back[0].healthyColor.g + " " + back[0].renderMode + " " + back[1].renderMode + " " +
                          data.wavingGrassAmount + " " + data.wavingGrassTint.b + " " + counts[0, 0] + " " +
                          counts[0, 1] + " " + data.GetSupportedLayers(0, 0, 32, 32).Length;
            Object.DestroyImmediate(data);
            Object.DestroyImmediate(grass);
            return seen;
        }

        // A null element raises and leaves the prototypes as they were; a null array empties them.
        public static string DetailPrototypesWithANullElement()
        {
            TerrainData data = new TerrainData();
            data.detailPrototypes = new DetailPrototype[] { new DetailPrototype() };
            string seen;
            try
            {
                data.detailPrototypes = new DetailPrototype[] { new DetailPrototype(), null };
                seen = "no exception";
            }
            catch (Exception e)
            {
                seen = e.GetType() + ": " + e.Message;
            }
            seen += " " + data.detailPrototypes.Length;
            data.detailPrototypes = null;
            seen += " " + data.detailPrototypes.Length;
            Object.DestroyImmediate(data);
            return seen;
        }

        // Splat layers set from a script make their alphamaps and come back field by field.
        public static string SplatPrototypesRoundTrip()
        {
            TerrainData data = new TerrainData();
            Texture2D rock = new Texture2D(4, 4);
            SplatPrototype layer = new SplatPrototype();
            layer.texture = rock;
            layer.tileSize = new Vector2(4, 8);
            layer.metallic = 0.5f;
            data.splatPrototypes = new SplatPrototype[] { layer, new SplatPrototype(), new SplatPrototype(),
                                                          new SplatPrototype(), new SplatPrototype() };
            SplatPrototype[] back = data.splatPrototypes;
            string seen = back.Length + " " + data.alphamapLayers + " " +
                          Internal(data, "get_alphamapTextureCount") + " " +
                          (back[0].texture == rock) + " " + (back[1].texture == null) + " " + back[0].tileSize.y + " " +
                          back[0].metallic + " " + back[1].tileSize.x;
            Object.DestroyImmediate(data);
            Object.DestroyImmediate(rock);
            return seen;
        }

        // A terrain game object made from code draws the asset and stands on it.
        public static string CreatedTerrainGameObject()
        {
            TerrainData data = new TerrainData();
            GameObject made = Terrain.CreateTerrainGameObject(data);
            Terrain terrain = made.GetComponent<Terrain>();
            TerrainCollider collider = made.GetComponent<TerrainCollider>();
            string seen = made.name + " " + (terrain.terrainData == data) + " " +
                          (collider != null && collider.terrainData == data);
            Object.DestroyImmediate(made);
            Object.DestroyImmediate(data);
            return seen;
        }

        // A terrain without reflection probes around gets an empty list, whatever it held.
        public static string ClosestReflectionProbesOfATerrain()
        {
            TerrainData data = new TerrainData();
            GameObject ground = Scene.CreateGameObject("Ground");
            Terrain terrain = ground.AddComponent<Terrain>();
            terrain.terrainData = data;
            var probes = new System.Collections.Generic.List<KavriEngine.Rendering.ReflectionProbeBlendInfo>();
            probes.Add(new KavriEngine.Rendering.ReflectionProbeBlendInfo());
            terrain.GetClosestReflectionProbes(probes);
            string seen = probes.Count.ToString();
            Object.DestroyImmediate(ground);
            Object.DestroyImmediate(data);
            return seen;
        }

        // An internal member of the asset, reached as the engine's own code would.
        static object Internal(TerrainData data, string method, params object[] arguments)
        {
            return typeof(TerrainData)
                .GetMethod(method, System.Reflection.BindingFlags.Instance | System.Reflection.BindingFlags.NonPublic)
                .Invoke(data, arguments);
        }

        // The resolutions requests give, and the terrain's detail collection switch.
        public static string AdjustedSizesAndCollection()
        {
            TerrainData data = new TerrainData();
            GameObject ground = Scene.CreateGameObject("Ground");
            Terrain terrain = ground.AddComponent<Terrain>();
            bool collected = terrain.collectDetailPatches;
            terrain.collectDetailPatches = false;
            string seen = Internal(data, "GetAdjustedSize", 0) + " " + Internal(data, "GetAdjustedSize", 51) + " " +
                          Internal(data, "GetAdjustedSize", 513) + " " +
                          Internal(data, "GetAdjustedSize", 40000) + " " +
                          Internal(data, "GetAdjustedSize", int.MaxValue) + " " + collected + " " +
                          terrain.collectDetailPatches;
            Object.DestroyImmediate(ground);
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
