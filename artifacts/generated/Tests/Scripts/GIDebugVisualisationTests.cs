using KavriEngineInternal;

namespace KavriBindingTests
{
    // The GI debug view as scripts drive it: cycle mode and pause, the texture type, steps on a
    // scene without GI systems.
    public static class GIDebugVisualisationTests
    {
        public static string CycleAndPause()
        {
            string seen = GIDebugVisualisation.cycleMode + " " + GIDebugVisualisation.pauseCycleMode;
            GIDebugVisualisation.PlayCycleMode();
            GIDebugVisualisation.PauseCycleMode();
            seen += " " + GIDebugVisualisation.cycleMode + " " + GIDebugVisualisation.pauseCycleMode;
            GIDebugVisualisation.PlayCycleMode();
            seen += " " + GIDebugVisualisation.pauseCycleMode;
            GIDebugVisualisation.PauseCycleMode();
            GIDebugVisualisation.StopCycleMode();
            seen += " " + GIDebugVisualisation.cycleMode + " " + GIDebugVisualisation.pauseCycleMode;
            return seen;
        }

        public static string TextureTypeAndSteps()
        {
            int before = GIDebugVisualisation.texType;
            GIDebugVisualisation.texType = 42;
            int after = GIDebugVisualisation.texType;
            GIDebugVisualisation.texType = before;
            GIDebugVisualisation.CycleSkipInstances(-3);
            GIDebugVisualisation.CycleSkipSystems(2);
            GIDebugVisualisation.ResetRuntimeInputTextures();
            return before + " " + after;
        }
    }
}
