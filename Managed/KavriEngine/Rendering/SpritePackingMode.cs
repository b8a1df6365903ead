namespace KavriEngine
{
    /// <summary>How a packed sprite was placed in its atlas.</summary>
    public enum SpritePackingMode
    {
        /// <summary>By its outline.</summary>
        Tight = 0,
        /// <summary>By its rectangle.</summary>
        Rectangle = 1
    }
}
