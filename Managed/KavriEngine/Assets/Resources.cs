using System;
using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// Assets by path from the game's resources folders, and the engine's built-in resources.
    /// A path names an asset relative to a resources folder, without its extension, with "/"
    /// between folders ("Levels/Intro"), in any case of ASCII letters.
    /// </summary>
    public static class Resources
    {
        /// <summary>Every loaded object of the type, assets and hidden objects included.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object[] FindObjectsOfTypeAll(Type type);

        /// <summary>The first asset at the path, of any type; null when there is none.</summary>
        public static Object Load(string path)
        {
            return Load(path, typeof(Object));
        }

        /// <summary>
        /// The first asset at the path of the type, or the first such component of a game object
        /// stored there; loaded from its file (after what it depends on) when it is not in
        /// memory. Null when nothing matches.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object Load(string path, Type systemTypeInstance);

        /// <summary>
        /// The first asset at the path of type <typeparamref name="T"/> (or the first such
        /// component of a game object stored there), as <see cref="Load(string, Type)"/> finds it;
        /// null when nothing at the path is of the type.
        /// </summary>
        public static T Load<T>(string path) where T : Object
        {
            return Load(path, typeof(T)) as T;
        }

        /// <summary>Starts loading the asset at the path, of any type, in the background.</summary>
        public static ResourceRequest LoadAsync(string path)
        {
            return LoadAsync(path, typeof(Object));
        }

        /// <summary>
        /// Starts loading the asset at the path in the background; yield the request from a
        /// coroutine, then read <see cref="ResourceRequest.asset"/>.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern ResourceRequest LoadAsync(string path, Type type);

        /// <summary>
        /// Every asset of the type in the folder at the path and below it (an empty path: every
        /// resource), loaded as <see cref="Load(string, Type)"/> loads them.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object[] LoadAll(string path, Type systemTypeInstance);

        /// <summary>
        /// Every asset of type <typeparamref name="T"/> in the folder at the path and below it,
        /// as <see cref="LoadAll(string, Type)"/> finds them.
        /// </summary>
        public static T[] LoadAll<T>(string path) where T : Object
        {
            return TypedCopy<T>(LoadAll(path, typeof(T)));
        }

        /// <summary>Every asset, of any type, in the folder at the path and below it.</summary>
        public static Object[] LoadAll(string path)
        {
            return LoadAll(path, typeof(Object));
        }

        /// <summary>
        /// The engine's built-in resource of the type with the given name, or null. Throws
        /// <see cref="ArgumentException"/> for an empty name.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object GetBuiltinResource(Type type, string path);

        /// <summary>
        /// The engine's built-in resource of type <typeparamref name="T"/> with the given name, or
        /// null (see <see cref="GetBuiltinResource(Type, string)"/>).
        /// </summary>
        public static T GetBuiltinResource<T>(string path) where T : Object
        {
            return GetBuiltinResource(typeof(T), path) as T;
        }

        /// <summary>Every loaded object of type <typeparamref name="T"/>, assets and hidden objects included.</summary>
        public static T[] FindObjectsOfTypeAll<T>() where T : Object
        {
            return TypedCopy<T>(FindObjectsOfTypeAll(typeof(T)));
        }

        // The found objects in an array of the asked type (the engine hands back Object[]); an
        // element of another type, which the engine's filter should never let through, is left
        // out rather than failing the whole call.
        static T[] TypedCopy<T>(Object[] found) where T : Object
        {
            if (found == null)
                return new T[0];
            System.Collections.Generic.List<T> typed = new System.Collections.Generic.List<T>(found.Length);
            foreach (Object candidate in found)
            {
                T element = candidate as T;
                if (element != null)
                    typed.Add(element);
            }
            return typed.ToArray();
        }

        /// <summary>
        /// Frees a loaded asset's memory; a later use of the asset loads it again from its file.
        /// Null is ignored.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void UnloadAsset(Object assetToUnload);

        /// <summary>
        /// Frees, in the background, every loaded asset that no scene object and no script
        /// refers to (except those marked <see cref="HideFlags.DontUnloadUnusedAsset"/>).
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AsyncOperation UnloadUnusedAssets();
    }
}
