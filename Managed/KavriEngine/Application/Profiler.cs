using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// The profiler's script interface and the engine's memory figures. The player has no
    /// profiler: samples are ignored, switching it on logs an error, and only the memory
    /// manager's totals are real values.
    /// </summary>
    public static class Profiler
    {
        /// <summary>Whether this build has a profiler (never in the player).</summary>
        public static extern bool supported { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The file profiling data would be written to (always null).</summary>
        public static extern string logFile
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether profiling data would be written as a binary log.</summary>
        public static extern bool enableBinaryLog
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the profiler records.</summary>
        public static extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The managed heap's used size in bytes (0 here).</summary>
        public static extern uint usedHeapSize { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Loads recorded frames from a file (ignored here).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void AddFramesFromFile(string file);

        /// <summary>Starts a named sample.</summary>
        public static void BeginSample(string name) { BeginSampleOnly(name); }

        /// <summary>Starts a named sample about an object.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void BeginSample(string name, Object targetObject);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void BeginSampleOnly(string name);

        /// <summary>Ends the sample last started.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void EndSample();

        /// <summary>The memory an object takes (0 here).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetRuntimeMemorySize(Object o);

        /// <summary>The managed heap's size (0 here).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern uint GetMonoHeapSize();

        /// <summary>The managed heap's used part (0 here).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern uint GetMonoUsedSize();

        /// <summary>The bytes the engine's allocators have handed out.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern uint GetTotalAllocatedMemory();

        /// <summary>The bytes the engine's allocators have taken from the system.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern uint GetTotalReservedMemory();

        /// <summary>Reserved bytes not handed out.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern uint GetTotalUnusedReservedMemory();
    }
}
