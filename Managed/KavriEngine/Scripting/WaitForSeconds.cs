namespace KavriEngine
{
    /// <summary>
    /// Yielded by a coroutine to resume after a number of seconds of game time (scaled by
    /// <see cref="Time.timeScale"/>).
    /// </summary>
    public sealed class WaitForSeconds : YieldInstruction
    {
        internal float m_Seconds;

        /// <summary>A wait of <paramref name="seconds"/> seconds of game time, counted from the yield.</summary>
        public WaitForSeconds(float seconds)
        {
            m_Seconds = seconds;
        }
    }
}
