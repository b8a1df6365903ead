namespace KavriEngine
{
    /// <summary>A line of generated text: the index of its first character and its height.</summary>
    public struct UILineInfo
    {
        // The engine fills managed arrays of this record as it is laid out here.

        /// <summary>The index of the line's first character in the text.</summary>
        public int startCharIdx;

        /// <summary>The line's height.</summary>
        public int height;
    }
}
