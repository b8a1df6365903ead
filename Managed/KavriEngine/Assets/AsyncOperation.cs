using System;
using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// An operation the engine runs over several frames: a level or resource load, an unload of
    /// unused assets, a user authorization request. Yield it from a coroutine to resume when it
    /// is done, or poll <see cref="isDone"/> and <see cref="progress"/>.
    /// </summary>
    public class AsyncOperation : YieldInstruction
    {
        // The engine keeps the native operation in the first field; this object holds one
        // reference of it until it is finalized.
#pragma warning disable 649 // written by the engine
        internal IntPtr m_Ptr;
#pragma warning restore 649

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void InternalDestroy();

        /// <summary>Gives the engine's operation back.</summary>
        ~AsyncOperation()
        {
            if (m_Ptr != IntPtr.Zero)
                InternalDestroy();
        }

        /// <summary>Whether the operation has finished.</summary>
        public extern bool isDone { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>How far the operation has come, from 0 to 1.</summary>
        public extern float progress { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>
        /// The order of background loads: a higher priority runs first. A negative value is
        /// refused (0 is used, with an error in the log); operations that are not loads read 0.
        /// </summary>
        public extern int priority
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>
        /// Whether a loaded level may replace the current one as soon as it is ready (true by
        /// default); false holds it back until set to true again.
        /// </summary>
        public extern bool allowSceneActivation
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
