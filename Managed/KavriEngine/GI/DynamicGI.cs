using System;
using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// Realtime global illumination at run time: the scene's GI settings, material changes handed
    /// to the GI runtime, and the sky's light made again.
    /// </summary>
    public sealed class DynamicGI
    {
        DynamicGI()
        {
        }

        /// <summary>The scale of the realtime bounced light (as given; 1 without a scene's settings).</summary>
        public static extern float indirectScale
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The GI update's threshold (as given; 1 without a scene's settings).</summary>
        public static extern float updateThreshold
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>
        /// Sets the renderer's emissive colour for realtime GI; a null renderer changes nothing.
        /// </summary>
        public static void SetEmissive(Renderer renderer, Color color)
        {
            INTERNAL_CALL_SetEmissive(renderer, ref color);
        }

        /// <summary>
        /// Sends the renderer's materials to realtime GI again in the next update (a null renderer
        /// throws while realtime GI runs).
        /// </summary>
        public static void UpdateMaterials(Renderer renderer)
        {
            UpdateMaterialsForRenderer(renderer);
        }

        /// <summary>
        /// Sends the materials of the whole terrain to realtime GI again in the next update (a null
        /// terrain throws while realtime GI runs).
        /// </summary>
        public static void UpdateMaterials(Terrain terrain)
        {
            Rect whole = new Rect(0, 0, 1, 1);
            INTERNAL_CALL_UpdateMaterialsForTerrain(terrain, ref whole);
        }

        /// <summary>
        /// Sends the materials of a rectangle of the terrain to realtime GI again: x, y, width and
        /// height in heightmap samples (the terrain's chunk systems the rectangle touches).
        /// </summary>
        public static void UpdateMaterials(Terrain terrain, int x, int y, int width, int height)
        {
            if (terrain == null || terrain.terrainData == null)
            {
                Rect none = new Rect(0, 0, 0, 0);
                INTERNAL_CALL_UpdateMaterialsForTerrain(terrain, ref none);
                return;
            }
            float across = Math.Max(1, terrain.terrainData.heightmapWidth - 1);
            float down = Math.Max(1, terrain.terrainData.heightmapHeight - 1);
            Rect bounds = new Rect(x / across, y / down, width / across, height / down);
            INTERNAL_CALL_UpdateMaterialsForTerrain(terrain, ref bounds);
        }

        /// <summary>Makes the sky's ambient light again and sends it to realtime GI.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void UpdateEnvironment();

        /// <summary>Whether each frame runs realtime GI to its final result (false without it).</summary>
        public static extern bool synchronousMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void UpdateMaterialsForRenderer(Renderer renderer);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_SetEmissive(Renderer renderer, ref Color color);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_UpdateMaterialsForTerrain(Terrain terrain, ref Rect uvBounds);
    }
}
