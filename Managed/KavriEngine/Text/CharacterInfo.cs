namespace KavriEngine
{
    /// <summary>A glyph of a font: where it lies in the font's texture and how it is placed on a line.</summary>
    public struct CharacterInfo
    {
        // The engine fills managed arrays of this record as it is laid out here.

        /// <summary>The character's code.</summary>
        public int index;

        /// <summary>The glyph's pixel size; 0 for the font's default.</summary>
        public int size;

        /// <summary>The glyph's font style: bit 0 bold, bit 1 italic.</summary>
        public int style;

        /// <summary>The glyph's rectangle in the font texture, from 0 to 1.</summary>
        public Rect uv;

        /// <summary>The glyph's quad relative to the pen position, in pixels.</summary>
        public Rect vert;

        /// <summary>How far the pen moves on after the glyph, in pixels.</summary>
        public float width;

        /// <summary>Whether the glyph is stored turned by 90 degrees in the texture.</summary>
        public bool flipped;
    }
}
