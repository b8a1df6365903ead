using System;
using KavriEngine;

namespace KavriBindingTests
{
    // Realtime GI as scripts steer it: the scene's GI settings, the runtime's synchronous mode, and
    // material, emission and environment requests, null objects among them.
    public static class DynamicGITests
    {
        static string Try(Action action)
        {
            try
            {
                action();
                return "ok";
            }
            catch (Exception e)
            {
                return e.GetType() + ": " + e.Message;
            }
        }

        public static string Settings()
        {
            float before = DynamicGI.indirectScale;
            DynamicGI.indirectScale = -2;
            DynamicGI.updateThreshold = 0.25f;
            string seen = before + " " + DynamicGI.indirectScale + " " + DynamicGI.updateThreshold;
            DynamicGI.indirectScale = 1;
            DynamicGI.updateThreshold = 1;
            return seen;
        }

        public static string SynchronousMode()
        {
            DynamicGI.synchronousMode = true;
            bool on = DynamicGI.synchronousMode;
            DynamicGI.synchronousMode = false;
            return on + " " + DynamicGI.synchronousMode;
        }

        public static string UpdateMaterialsOfNull()
        {
            return Try(() => DynamicGI.UpdateMaterials((Renderer)null));
        }

        public static string SetEmissiveOfNull()
        {
            return Try(() => DynamicGI.SetEmissive(null, Color.red));
        }

        public static string TerrainRequests()
        {
            Terrain terrain = Scene.CreateGameObject("Ground").AddComponent<Terrain>();
            return Try(() => DynamicGI.UpdateMaterials((Terrain)null)) + " | " +
                   Try(() => DynamicGI.UpdateMaterials((Terrain)null, 0, 0, 4, 4)) + " | " +
                   Try(() => DynamicGI.UpdateMaterials(terrain)) + " " +
                   Try(() => DynamicGI.UpdateMaterials(terrain, 0, 0, 4, 4));
        }

        public static string RequestsForARendererWithoutGI()
        {
            MeshRenderer renderer = Scene.CreateGameObject("Plain").AddComponent<MeshRenderer>();
            return Try(() => DynamicGI.UpdateMaterials(renderer)) + " " +
                   Try(() => DynamicGI.SetEmissive(renderer, Color.red)) + " " +
                   Try(() => DynamicGI.UpdateEnvironment());
        }
    }
}
