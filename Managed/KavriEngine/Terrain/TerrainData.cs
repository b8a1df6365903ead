using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// A terrain asset: the heightmap (samples 0 to 1 over the size's height range) and the splat
    /// layers' weights. Rectangles outside the heightmap or the alphamap raise ArgumentException.
    /// </summary>
    public sealed class TerrainData : Object
    {
        /// <summary>A new flat terrain asset.</summary>
        public TerrainData()
        {
            Internal_Create(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_Create(TerrainData self);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern bool HasUser(GameObject user);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void AddUser(GameObject user);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void RemoveUser(GameObject user);

        /// <summary>Samples along x.</summary>
        public extern int heightmapWidth { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Samples along z.</summary>
        public extern int heightmapHeight { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Samples a side (set: the nearest 16 x 2^L + 1, a new flat heightmap).</summary>
        public extern int heightmapResolution
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>One sample step along x and z, and the height range.</summary>
        public extern Vector3 heightmapScale { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The world size: width, height range, length.</summary>
        public Vector3 size
        {
            get
            {
                Vector3 value;
                INTERNAL_get_size(out value);
                return value;
            }
            set { INTERNAL_set_size(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_size(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_size(ref Vector3 value);

        /// <summary>The collision thickness below the surface.</summary>
        public extern float thickness
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The world height of sample (x, y), clamped into the grid.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern float GetHeight(int x, int y);

        /// <summary>The world height at normalized (x, y), over the cell's triangles.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern float GetInterpolatedHeight(float x, float y);

        /// <summary>Degrees between the surface normal at normalized (x, y) and up.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern float GetSteepness(float x, float y);

        /// <summary>The surface normal at normalized (x, y).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Vector3 GetInterpolatedNormal(float x, float y);

        /// <summary>Normalized heights, [row along y, column along x].</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern float[,] GetHeights(int xBase, int yBase, int width, int height);

        /// <summary>Writes normalized heights, [row along y, column along x], at once.</summary>
        public void SetHeights(int xBase, int yBase, float[,] heights)
        {
            if (heights == null)
                throw new System.NullReferenceException();
            Internal_SetHeights(xBase, yBase, heights.GetLength(1), heights.GetLength(0), heights);
        }

        /// <summary>As SetHeights, the levels of detail brought up to date later.</summary>
        public void SetHeightsDelayLOD(int xBase, int yBase, float[,] heights)
        {
            if (heights == null)
                throw new System.NullReferenceException();
            Internal_SetHeightsDelayLOD(xBase, yBase, heights.GetLength(1), heights.GetLength(0), heights);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Internal_SetHeights(int xBase, int yBase, int width, int height, float[,] heights);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Internal_SetHeightsDelayLOD(int xBase, int yBase, int width, int height, float[,] heights);

        /// <summary>Detail samples along x (patches times samples a patch).</summary>
        public extern int detailWidth { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Detail samples along z.</summary>
        public extern int detailHeight { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Detail samples a side.</summary>
        public extern int detailResolution { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Detail samples a side of one patch.</summary>
        public extern int detailResolutionPerPatch { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>A new empty detail grid (every count lost).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetDetailResolution(int detailResolution, int resolutionPerPatch);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void ResetDirtyDetails();

        /// <summary>The heightmap resolution a request would give (16 x 2^L + 1 samples).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern int GetAdjustedSize(int size);

        /// <summary>How fast the grass's wave moves on.</summary>
        public extern float wavingGrassStrength
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>How far the grass sways.</summary>
        public extern float wavingGrassAmount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The speed of the grass's wave.</summary>
        public extern float wavingGrassSpeed
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The tint of waving grass.</summary>
        public Color wavingGrassTint
        {
            get
            {
                Color value;
                INTERNAL_get_wavingGrassTint(out value);
                return value;
            }
            set { INTERNAL_set_wavingGrassTint(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_wavingGrassTint(out Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_wavingGrassTint(ref Color value);

        /// <summary>The detail layers (set: every terrain using the asset draws them afresh).</summary>
        public extern DetailPrototype[] detailPrototypes
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Prepares the layers' meshes and the detail atlas again (after their textures changed).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RefreshPrototypes();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void RemoveDetailPrototype(int index);

        /// <summary>The splat layers (set: the alphamaps follow the layer count).</summary>
        public extern SplatPrototype[] splatPrototypes
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The detail layers present in the patches the rectangle touches.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int[] GetSupportedLayers(int xBase, int yBase, int totalWidth, int totalHeight);

        /// <summary>A detail layer's counts, [row along z, column along x].</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int[,] GetDetailLayer(int xBase, int yBase, int width, int height, int layer);

        /// <summary>Writes a detail layer's counts (each 0 to 255), [row along z, column along x].</summary>
        public void SetDetailLayer(int xBase, int yBase, int layer, int[,] details)
        {
            if (details == null)
                throw new System.NullReferenceException();
            Internal_SetDetailLayer(xBase, yBase, details.GetLength(1), details.GetLength(0), layer, details);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Internal_SetDetailLayer(int xBase, int yBase, int totalWidth, int totalHeight, int detailIndex,
                                            int[,] data);

        /// <summary>The number of trees.</summary>
        public extern int treeInstanceCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The number of splat layers.</summary>
        public extern int alphamapLayers { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Weights, [row, column, layer], each 0 to 1.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern float[,,] GetAlphamaps(int x, int y, int width, int height);

        /// <summary>Writes weights, [row, column, layer]; the base map follows when next drawn.</summary>
        public void SetAlphamaps(int x, int y, float[,,] map)
        {
            if (map == null)
                throw new System.NullReferenceException();
            if (map.GetLength(2) != alphamapLayers)
                throw new System.ArgumentException("Float array size wrong (layers should be " + alphamapLayers + ")");
            Internal_SetAlphamaps(x, y, map.GetLength(1), map.GetLength(0), map);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Internal_SetAlphamaps(int x, int y, int width, int height, float[,,] map);

        /// <summary>Alphamap texels a side (16 to 2048; set: every weight reset).</summary>
        public extern int alphamapResolution
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Alphamap texels along x.</summary>
        public extern int alphamapWidth { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Alphamap texels along z.</summary>
        public extern int alphamapHeight { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Texels a side of the texture drawn at distance (16 to 2048).</summary>
        public extern int baseMapResolution
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void RecalculateBasemapIfDirty();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void SetBasemapDirty(bool dirty);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern Texture2D GetAlphamapTexture(int index);

        internal extern int alphamapTextureCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The trees, copied (set: replaced; trees of missing prototypes are removed).</summary>
        public extern TreeInstance[] treeInstances
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Tree index (IndexOutOfRangeException outside the list).</summary>
        public TreeInstance GetTreeInstance(int index)
        {
            TreeInstance result;
            GetTreeInstance(this, index, out result);
            return result;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void GetTreeInstance(TerrainData self, int index, out TreeInstance result);

        /// <summary>Replaces tree index; its prototype and position must stay (ArgumentException).</summary>
        public void SetTreeInstance(int index, TreeInstance instance)
        {
            INTERNAL_CALL_SetTreeInstance(this, index, ref instance);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetTreeInstance(TerrainData self, int index, ref TreeInstance instance);

        /// <summary>The kinds of tree (set: validates the trees and rebuilds what is drawn).</summary>
        public extern TreePrototype[] treePrototypes
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Not available in the player: logs an error.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void RemoveTreePrototype(int index);

        /// <summary>Puts every tree's foot back on the ground.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RecalculateTreePositions();

        /// <summary>Plants a tree on the ground at its x and z; false for a missing prototype.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern bool AddTree(ref TreeInstance tree);

        /// <summary>Removes the trees of the prototype (-1: any) within radius of position (normalised
        /// x and z); returns how many went.</summary>
        internal int RemoveTrees(Vector2 position, float radius, int prototypeIndex)
        {
            return INTERNAL_CALL_RemoveTrees(this, position.x, position.y, radius, prototypeIndex);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int INTERNAL_CALL_RemoveTrees(TerrainData self, float x, float z, float radius,
                                                    int prototypeIndex);
    }
}
