using System.Runtime.CompilerServices;

namespace KavriEngine
{
    // What a coroutine may yield to say when it resumes.
    public class YieldInstruction
    {
    }

    public sealed class WaitForSeconds : YieldInstruction
    {
        internal float m_Seconds;

        public WaitForSeconds(float seconds)
        {
            m_Seconds = seconds;
        }
    }

    public sealed class WaitForFixedUpdate : YieldInstruction
    {
    }

    public sealed class WaitForEndOfFrame : YieldInstruction
    {
    }

    // A running coroutine, as StartCoroutine returns it. The engine keeps the native coroutine
    // in the first field and frees it once both this object and the engine let go of it.
    public sealed class Coroutine : YieldInstruction
    {
#pragma warning disable 649 // written by the engine
        internal System.IntPtr m_Ptr;
#pragma warning restore 649

        private Coroutine()
        {
        }

        ~Coroutine()
        {
            ReleaseCoroutine();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void ReleaseCoroutine();
    }
}
