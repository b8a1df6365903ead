namespace KavriEngine
{
    /// <summary>The style a dynamic font renders its glyphs in.</summary>
    public enum FontStyle
    {
        /// <summary>Upright and regular.</summary>
        Normal = 0,
        /// <summary>Bold.</summary>
        Bold = 1,
        /// <summary>Italic.</summary>
        Italic = 2,
        /// <summary>Bold and italic.</summary>
        BoldAndItalic = 3
    }
}
