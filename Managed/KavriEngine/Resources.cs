using System;
using System.Runtime.CompilerServices;

namespace KavriEngine
{
    // Assets by path from the game's resources folders (paths are matched without regard to
    // ASCII case, without extensions, with "/" between folders), and the engine's built-in
    // resources.
    public sealed class Resources
    {
        // Every loaded object of the type, hidden ones included.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object[] FindObjectsOfTypeAll(Type type);

        public static Object Load(string path)
        {
            return Load(path, typeof(Object));
        }

        // The first asset at the path of the type, or the first such component of a game object
        // stored there; null when none matches.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object Load(string path, Type systemTypeInstance);

        public static ResourceRequest LoadAsync(string path)
        {
            return LoadAsync(path, typeof(Object));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern ResourceRequest LoadAsync(string path, Type type);

        // Every asset of the type in the folder and below it.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object[] LoadAll(string path, Type systemTypeInstance);

        public static Object[] LoadAll(string path)
        {
            return LoadAll(path, typeof(Object));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object GetBuiltinResource(Type type, string path);

        // Frees the asset's memory; a later use loads it again from its file.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void UnloadAsset(Object assetToUnload);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AsyncOperation UnloadUnusedAssets();
    }
}
