namespace KavriEngine
{
    /// <summary>What generated text does at the right edge of its box.</summary>
    public enum HorizontalWrapMode
    {
        /// <summary>Lines wrap at the box's width.</summary>
        Wrap = 0,
        /// <summary>Lines run on past the box.</summary>
        Overflow = 1
    }
}
