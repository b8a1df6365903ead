using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// What the machine and its graphics device can do: the operating system, processors and
    /// memory, the graphics device's names and capabilities, and the texture formats it takes.
    /// </summary>
    public static class SystemInfo
    {
        /// <summary>The operating system's name and version.</summary>
        public static extern string operatingSystem { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The processor's model name.</summary>
        public static extern string processorType { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The number of logical processors.</summary>
        public static extern int processorCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The physical memory in megabytes.</summary>
        public static extern int systemMemorySize { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The graphics device's memory in megabytes.</summary>
        public static extern int graphicsMemorySize { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The graphics device's name (its renderer string).</summary>
        public static extern string graphicsDeviceName { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The graphics device's vendor.</summary>
        public static extern string graphicsDeviceVendor { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The graphics interface and its version, for example "OpenGL 3.3 [...]".</summary>
        public static extern string graphicsDeviceVersion { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The graphics adapter's device identifier.</summary>
        public static extern int graphicsDeviceID { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The graphics adapter's vendor identifier.</summary>
        public static extern int graphicsDeviceVendorID { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The shader level: 20, 30, 40, 50 and so on.</summary>
        public static extern int graphicsShaderLevel { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Whether the graphics device runs on a thread of its own.</summary>
        public static extern bool graphicsMultiThreaded { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Whether lights can cast shadows.</summary>
        public static extern bool supportsShadows { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Whether render textures can be used.</summary>
        public static extern bool supportsRenderTextures { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Whether cameras can render into cube maps.</summary>
        public static extern bool supportsRenderToCubemap { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Whether image effects (full-screen filters) can run.</summary>
        public static extern bool supportsImageEffects { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Whether volume (3D) textures can be used.</summary>
        public static extern bool supports3DTextures { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Whether compute shaders can run.</summary>
        public static extern bool supportsComputeShaders { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Whether the device draws instances.</summary>
        public static extern bool supportsInstancing { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Whether a stencil buffer is available.</summary>
        public static extern bool supportsStencil { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Whether sparse textures can be used.</summary>
        public static extern bool supportsSparseTextures { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>How many colour targets can be rendered at once (0 without render textures).</summary>
        public static extern int supportedRenderTargetCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>How far textures whose sizes are not powers of two are supported.</summary>
        public static extern NPOTSupport npotSupport { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>An identifier of this device that stays the same between runs.</summary>
        public static extern string deviceUniqueIdentifier { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The device's name (the computer's network name).</summary>
        public static extern string deviceName { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The device's model: the processor and the memory.</summary>
        public static extern string deviceModel { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Whether an accelerometer is present (never on the desktop).</summary>
        public static extern bool supportsAccelerometer { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Whether a gyroscope is present (never on the desktop).</summary>
        public static extern bool supportsGyroscope { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Whether a location service is present (never on the desktop).</summary>
        public static extern bool supportsLocationService { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Whether the device can vibrate (never on the desktop).</summary>
        public static extern bool supportsVibration { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The kind of device: always <see cref="DeviceType.Desktop"/> here.</summary>
        public static extern DeviceType deviceType { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The largest texture side in pixels.</summary>
        public static extern int maxTextureSize { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Whether render textures of the format can be made; an invalid format throws.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool SupportsRenderTextureFormat(RenderTextureFormat format);

        /// <summary>Whether textures of the format can be used; an invalid format throws.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool SupportsTextureFormat(TextureFormat format);
    }
}
