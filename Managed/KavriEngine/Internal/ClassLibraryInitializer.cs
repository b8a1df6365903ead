namespace KavriEngine
{
    // Run by the engine right after it has loaded this assembly.
    internal static class ClassLibraryInitializer
    {
        internal static bool Initialized;

        private static void Init()
        {
            Initialized = true;
        }
    }
}
