namespace KavriEngine
{
    /// <summary>How the mouse cursor is held.</summary>
    public enum CursorLockMode
    {
        /// <summary>Free to move anywhere.</summary>
        None = 0,

        /// <summary>Held at the centre of the game's window.</summary>
        Locked = 1,

        /// <summary>Kept inside the game's window.</summary>
        Confined = 2
    }
}
