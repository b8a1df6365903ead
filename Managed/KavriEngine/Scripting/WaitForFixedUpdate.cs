namespace KavriEngine
{
    /// <summary>
    /// Yielded by a coroutine to resume after the next fixed-rate update (FixedUpdate) of the
    /// scripts.
    /// </summary>
    public sealed class WaitForFixedUpdate : YieldInstruction
    {
    }
}
