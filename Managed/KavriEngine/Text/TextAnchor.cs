namespace KavriEngine
{
    /// <summary>Where a text block is placed relative to its position: a 3 by 3 grid, row by row.</summary>
    public enum TextAnchor
    {
        /// <summary>The block hangs below and to the right of its position.</summary>
        UpperLeft = 0,
        /// <summary>The block hangs below its position, centred on it.</summary>
        UpperCenter = 1,
        /// <summary>The block hangs below and to the left of its position.</summary>
        UpperRight = 2,
        /// <summary>The block lies right of its position, centred vertically.</summary>
        MiddleLeft = 3,
        /// <summary>The block is centred on its position.</summary>
        MiddleCenter = 4,
        /// <summary>The block lies left of its position, centred vertically.</summary>
        MiddleRight = 5,
        /// <summary>The block stands above and to the right of its position.</summary>
        LowerLeft = 6,
        /// <summary>The block stands above its position, centred on it.</summary>
        LowerCenter = 7,
        /// <summary>The block stands above and to the left of its position.</summary>
        LowerRight = 8
    }
}
