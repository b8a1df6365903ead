namespace KavriEngine
{
    /// <summary>A glyph of a font: where it lies in the font's texture and how it is placed on a line.</summary>
    public struct CharacterInfo
    {
        // The engine reads and fills this record as it is laid out here (56 bytes).

        /// <summary>The character's code.</summary>
        public int index;

        /// <summary>The glyph's rectangle in the font texture, from 0 to 1.</summary>
        public Rect uv;

        /// <summary>The glyph's quad relative to the pen position, in pixels.</summary>
        public Rect vert;

        /// <summary>How far the pen moves on after the glyph, in pixels.</summary>
        public float width;

        /// <summary>The glyph's pixel size; 0 for the font's default.</summary>
        public int size;

        /// <summary>The glyph's font style.</summary>
        public FontStyle style;

        /// <summary>Whether the glyph is stored turned by 90 degrees in the texture.</summary>
        public bool flipped;

        // The font's ascent, filled when the engine hands the record out.
#pragma warning disable 169
        int ascent;
#pragma warning restore 169
    }
}
