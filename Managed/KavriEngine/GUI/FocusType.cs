namespace KavriEngine
{
    /// <summary>Whether a control can take keyboard focus.</summary>
    public enum FocusType
    {
        /// <summary>Not keyboard focusable.</summary>
        Native = 0,
        /// <summary>Takes keyboard focus (Tab reaches it).</summary>
        Keyboard = 1,
        /// <summary>Not focusable, and leaves a pending control name for the next control.</summary>
        Passive = 2,
    }
}
