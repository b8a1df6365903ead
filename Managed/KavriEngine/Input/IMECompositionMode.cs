namespace KavriEngine
{
    /// <summary>Whether the input method composes text for the game.</summary>
    public enum IMECompositionMode
    {
        /// <summary>On while a text field has the keyboard, off otherwise.</summary>
        Auto = 0,
        /// <summary>Always on.</summary>
        On = 1,
        /// <summary>Always off.</summary>
        Off = 2,
    }
}
