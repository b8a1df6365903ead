using System.Collections.Generic;
using KavriEngine.Rendering;
using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>A terrain asset placed in the scene and drawn in patches with its splat layers.</summary>
    public sealed class Terrain : Behaviour
    {
        /// <summary>The asset drawn.</summary>
        public extern TerrainData terrainData
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Which parts are drawn: 1 heightmap, 2 trees, 4 details.</summary>
        public extern int editorRenderFlags
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Trees farther than this are not drawn.</summary>
        public extern float treeDistance
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Trees farther than this are drawn as billboards.</summary>
        public extern float treeBillboardDistance
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The distance over which trees fade into billboards.</summary>
        public extern float treeCrossFadeLength
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>At most this many trees are drawn as meshes.</summary>
        public extern int treeMaximumFullLODCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Grass and detail meshes farther than this are not drawn.</summary>
        public extern float detailObjectDistance
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The share of detail objects drawn (0 to 1).</summary>
        public extern float detailObjectDensity
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Only the detail patches near the camera are kept (true), or all of them.</summary>
        public extern bool collectDetailPatches
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Trees and details are drawn.</summary>
        public extern bool drawTreesAndFoliage
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>
        /// How reflection probes light the terrain (0 off, 1 blend probes, 2 blend with the skybox, 3 simple).
        /// </summary>
        public extern int reflectionProbeUsage
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The reflection probes that reach the terrain's bounds, with their weights.</summary>
        public void GetClosestReflectionProbes(List<ReflectionProbeBlendInfo> result)
        {
            if (result == null)
                throw new System.ArgumentNullException("result");
            GetClosestReflectionProbesInternal(result);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void GetClosestReflectionProbesInternal(List<ReflectionProbeBlendInfo> result);

        /// <summary>The largest height error of a drawn patch, in pixels.</summary>
        public extern float heightmapPixelError
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The finest level of detail drawn (0: the heightmap's own).</summary>
        public extern int heightmapMaximumLOD
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Nearer patches draw the splat layers, farther ones the base map.</summary>
        public extern float basemapDistance
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The patches cast shadows.</summary>
        public extern bool castShadows
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The heightmap is drawn.</summary>
        public extern bool drawHeightmap
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>0 standard, 1 legacy diffuse, 2 legacy specular, 3 the custom template.</summary>
        public extern int materialType
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The custom material the splat materials copy (material type 3).</summary>
        public extern Material materialTemplate
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The specular colour of the legacy materials (stored in bytes).</summary>
        public Color legacySpecular
        {
            get
            {
                Color value;
                INTERNAL_get_legacySpecular(out value);
                return value;
            }
            set { INTERNAL_set_legacySpecular(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_legacySpecular(out Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_legacySpecular(ref Color value);

        /// <summary>The shininess of the legacy specular materials.</summary>
        public extern float legacyShininess
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The smoothness below overrides the layers' own.</summary>
        public extern bool useDefaultSmoothness
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The smoothness of every layer (0 to 1) when overridden.</summary>
        public extern float defaultSmoothness
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The baked lightmap, -1 for none.</summary>
        public extern int lightmapIndex
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void ShiftLightmapIndex(int offset);

        /// <summary>The terrain's height above its position under a world position.</summary>
        public float SampleHeight(Vector3 worldPosition)
        {
            return INTERNAL_CALL_SampleHeight(this, ref worldPosition);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern float INTERNAL_CALL_SampleHeight(Terrain self, ref Vector3 worldPosition);

        /// <summary>Brings the levels of detail up to date after SetHeightsDelayLOD.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void ApplyDelayedHeightmapModification();

        /// <summary>The terrains beside this one (null: none), whose patches meet it without cracks.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetNeighbors(Terrain left, Terrain top, Terrain right, Terrain bottom);

        /// <summary>The terrain's position.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Vector3 GetPosition();

        /// <summary>Drops what is drawn, to be made again at the next frame.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Flush();

        /// <summary>The terrain enabled first among those enabled; null for none.</summary>
        public static extern Terrain activeTerrain { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The enabled terrains, in the order they were enabled.</summary>
        public static extern Terrain[] activeTerrains { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Plants a tree on the terrain's asset (its height is taken from the ground).</summary>
        public void AddTreeInstance(TreeInstance instance)
        {
            INTERNAL_CALL_AddTreeInstance(this, ref instance);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_AddTreeInstance(Terrain self, ref TreeInstance instance);

        /// <summary>Removes the trees of the prototype (-1: any) within radius of position (normalised
        /// x and z).</summary>
        public void RemoveTrees(Vector2 position, float radius, int prototypeIndex)
        {
            INTERNAL_CALL_RemoveTrees(this, position.x, position.y, radius, prototypeIndex);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_RemoveTrees(Terrain self, float x, float z, float radius, int prototypeIndex);

        /// <summary>
        /// A new game object "Terrain" drawing the asset, with a TerrainCollider on it when the
        /// game has terrain physics.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern GameObject CreateTerrainGameObject(TerrainData assignTerrain);
    }
}
