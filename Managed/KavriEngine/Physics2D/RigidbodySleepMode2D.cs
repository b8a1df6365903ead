namespace KavriEngine
{
    /// <summary>When a Rigidbody2D may sleep.</summary>
    public enum RigidbodySleepMode2D
    {
        /// <summary>Never: it stays awake.</summary>
        NeverSleep = 0,
        /// <summary>It starts awake and sleeps once it rests.</summary>
        StartAwake = 1,
        /// <summary>It starts asleep until something wakes it.</summary>
        StartAsleep = 2,
    }
}
