namespace KavriEngine
{
    /// <summary>What generated text does at the bottom edge of its box.</summary>
    public enum VerticalWrapMode
    {
        /// <summary>Lines below the box are cut.</summary>
        Truncate = 0,
        /// <summary>Lines run on below the box.</summary>
        Overflow = 1
    }
}
