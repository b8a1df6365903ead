namespace KavriEngine
{
    /// <summary>Where a character of generated text lies: its cursor position and its width.</summary>
    public struct UICharInfo
    {
        // The engine fills managed arrays of this record as it is laid out here.

        /// <summary>The position of the cursor before the character.</summary>
        public Vector2 cursorPos;

        /// <summary>The character's width.</summary>
        public float charWidth;
    }
}
