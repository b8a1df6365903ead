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

    // A running coroutine, as StartCoroutine returns it; the engine owns the native side.
    public sealed class Coroutine : YieldInstruction
    {
#pragma warning disable 649 // written by the engine
        internal System.IntPtr m_Ptr;
#pragma warning restore 649

        private Coroutine()
        {
        }
    }
}
