using System;
using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// A set of assets built for loading at run time: from bytes in memory, from a download
    /// (<see cref="WWW.assetBundle"/>) or from an uncompressed bundle file. Assets are found by
    /// their path (in any case) or their file name, with or without its extension. Unload a
    /// bundle when done with it; its files stay loaded until then.
    /// </summary>
    public sealed class AssetBundle : Object
    {
        /// <summary>Loads a bundle from the bytes of a content stream at once; null when it cannot.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AssetBundle CreateFromMemoryImmediate(byte[] binary);

        /// <summary>Loads a bundle from the bytes of a content stream over the next frames.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AssetBundleCreateRequest CreateFromMemory(byte[] binary);

        /// <summary>Loads an uncompressed bundle file ("KavriRaw") at once; null when it cannot.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AssetBundle CreateFromFile(string path);

        /// <summary>The bundle's main asset with everything it needs, or null.</summary>
        public extern Object mainAsset { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Whether the bundle holds an asset of that path.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool Contains(string name);

        /// <summary>The first asset of that name, of any type.</summary>
        public Object LoadAsset(string name)
        {
            return LoadAsset(name, typeof(Object));
        }

        /// <summary>The first asset of that name that is of the type, or null.</summary>
        public Object LoadAsset(string name, Type type)
        {
            if (name == null)
                throw new NullReferenceException("The input asset name cannot be null.");
            if (type == null)
                throw new NullReferenceException("The input type cannot be null.");
            return LoadAsset_Internal(name, type);
        }

        /// <summary>The first asset of that name that is a T, or null.</summary>
        public T LoadAsset<T>(string name) where T : Object
        {
            return (T)LoadAsset(name, typeof(T));
        }

        /// <summary>The asset of that name and its sub-assets that are of the type.</summary>
        public Object[] LoadAssetWithSubAssets(string name, Type type)
        {
            if (name == null)
                throw new NullReferenceException("The input asset name cannot be null.");
            if (type == null)
                throw new NullReferenceException("The input type cannot be null.");
            return LoadAssetWithSubAssets_Internal(name, type);
        }

        /// <summary>Every asset of the bundle that is of the type.</summary>
        public Object[] LoadAllAssets(Type type)
        {
            return LoadAssetWithSubAssets("", type);
        }

        /// <summary>Every asset of the bundle.</summary>
        public Object[] LoadAllAssets()
        {
            return LoadAllAssets(typeof(Object));
        }

        /// <summary>Loads the first asset of that name that is of the type over the next frames.</summary>
        public AssetBundleRequest LoadAssetAsync(string name, Type type)
        {
            if (name == null)
                throw new NullReferenceException("The input asset name cannot be null.");
            if (type == null)
                throw new NullReferenceException("The input type cannot be null.");
            return LoadAssetAsync_Internal(name, type);
        }

        /// <summary>Loads the first asset of that name over the next frames.</summary>
        public AssetBundleRequest LoadAssetAsync(string name)
        {
            return LoadAssetAsync(name, typeof(Object));
        }

        /// <summary>Loads the asset of that name and its sub-assets over the next frames.</summary>
        public AssetBundleRequest LoadAssetWithSubAssetsAsync(string name, Type type)
        {
            if (name == null)
                throw new NullReferenceException("The input asset name cannot be null.");
            if (type == null)
                throw new NullReferenceException("The input type cannot be null.");
            return LoadAssetWithSubAssetsAsync_Internal(name, type);
        }

        /// <summary>
        /// Unloads the bundle's files; with <paramref name="unloadAllLoadedObjects"/> the assets it
        /// gave are destroyed too, otherwise they stay.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Unload(bool unloadAllLoadedObjects);

        /// <summary>The bundle's asset paths, each once (none for a bundle of scenes).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern string[] GetAllAssetNames();

        /// <summary>The bundle's scene paths (only for a bundle of scenes).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern string[] GetAllScenePaths();

        /// <summary>Not served: use <see cref="LoadAsset(string, Type)"/>.</summary>
        [Obsolete("Use LoadAsset instead.")]
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Object Load(string name, Type type);

        /// <summary>Not served: use <see cref="LoadAssetAsync(string, Type)"/>.</summary>
        [Obsolete("Use LoadAssetAsync instead.")]
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern AssetBundleRequest LoadAsync(string name, Type type);

        /// <summary>Not served: use <see cref="LoadAllAssets(Type)"/>.</summary>
        [Obsolete("Use LoadAllAssets instead.")]
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Object[] LoadAll(Type type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern Object LoadAsset_Internal(string name, Type type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern Object[] LoadAssetWithSubAssets_Internal(string name, Type type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern AssetBundleRequest LoadAssetAsync_Internal(string name, Type type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern AssetBundleRequest LoadAssetWithSubAssetsAsync_Internal(string name, Type type);
    }
}
