namespace KavriEngine
{
    /// <summary>
    /// Yielded by a coroutine to resume at the end of this frame, after it has been drawn and
    /// before it is shown.
    /// </summary>
    public sealed class WaitForEndOfFrame : YieldInstruction
    {
    }
}
