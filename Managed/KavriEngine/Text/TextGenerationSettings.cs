namespace KavriEngine
{
    /// <summary>How a <see cref="TextGenerator"/> lays its text out.</summary>
    public struct TextGenerationSettings
    {
        /// <summary>The font; without one nothing is generated.</summary>
        public Font font;

        /// <summary>The vertices' colour.</summary>
        public Color color;

        /// <summary>The pixel size; 0 for the font's own.</summary>
        public int fontSize;

        /// <summary>The line height as a multiple of the font's.</summary>
        public float lineSpacing;

        /// <summary>Whether tags such as &lt;b&gt; style the text.</summary>
        public bool richText;

        /// <summary>The font style.</summary>
        public FontStyle fontStyle;

        /// <summary>Whether the size is chosen between the minimum and maximum to fill the box.</summary>
        public bool resizeTextForBestFit;

        /// <summary>The smallest size best fit may choose.</summary>
        public int resizeTextMinSize;

        /// <summary>The largest size best fit may choose.</summary>
        public int resizeTextMaxSize;

        /// <summary>Where the text lies in its box.</summary>
        public TextAnchor textAnchor;

        /// <summary>What happens at the box's bottom edge.</summary>
        public VerticalWrapMode verticalOverflow;

        /// <summary>What happens at the box's right edge.</summary>
        public HorizontalWrapMode horizontalOverflow;

        /// <summary>The box's size.</summary>
        public Vector2 generationExtents;

        /// <summary>The box's pivot, from 0 to 1 on each axis.</summary>
        public Vector2 pivot;

        /// <summary>Whether characters outside the box are generated too.</summary>
        public bool generateOutOfBounds;

        /// <summary>Whether the extents are computed after generation.</summary>
        public bool updateBounds;
    }
}
