using System;
using System.Runtime.CompilerServices;

namespace KavriEngine
{
    // An operation the engine runs over several frames (a level or resource load, an unload of
    // unused assets, a user authorization request). The engine keeps the native operation in
    // the first field and this object holds one reference of it until it is finalized.
    public class AsyncOperation : YieldInstruction
    {
#pragma warning disable 649 // written by the engine
        internal IntPtr m_Ptr;
#pragma warning restore 649

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void InternalDestroy();

        ~AsyncOperation()
        {
            if (m_Ptr != IntPtr.Zero)
                InternalDestroy();
        }

        public extern bool isDone { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // From 0 to 1.
        public extern float progress { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // Negative values are refused (0 is used, with an error in the log).
        public extern int priority
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // False holds a loaded level back from replacing the current one.
        public extern bool allowSceneActivation
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
