namespace KavriEngine
{
    /// <summary>How a packed sprite was turned in its atlas.</summary>
    public enum SpritePackingRotation
    {
        /// <summary>Not turned.</summary>
        None = 0,
        /// <summary>Mirrored left to right.</summary>
        FlipHorizontal = 1,
        /// <summary>Mirrored top to bottom.</summary>
        FlipVertical = 2,
        /// <summary>Turned half a circle.</summary>
        Rotate180 = 3,
        /// <summary>Chosen by the packer.</summary>
        Any = 15
    }
}
