using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// A running coroutine, as <see cref="MonoBehaviour.StartCoroutine(System.Collections.IEnumerator)"/>
    /// returns it: yield it from another coroutine to wait until it has finished, or pass it to
    /// <see cref="MonoBehaviour.StopCoroutine(Coroutine)"/>.
    /// </summary>
    public sealed class Coroutine : YieldInstruction
    {
        // The engine keeps the native coroutine in the first field and frees it once both this
        // object and the engine let go of it.
#pragma warning disable 649 // written by the engine
        internal System.IntPtr m_Ptr;
#pragma warning restore 649

        private Coroutine()
        {
        }

        /// <summary>Lets the engine free the coroutine once it has finished with it too.</summary>
        ~Coroutine()
        {
            ReleaseCoroutine();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void ReleaseCoroutine();
    }
}
