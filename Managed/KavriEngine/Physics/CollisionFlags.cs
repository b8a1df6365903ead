namespace KavriEngine
{
    /// <summary>Where a character controller touched something during its last move.</summary>
    public enum CollisionFlags
    {
        /// <summary>It touched nothing.</summary>
        None = 0,

        /// <summary>It touched something at its sides.</summary>
        Sides = 1,

        /// <summary>It touched something above.</summary>
        Above = 2,

        /// <summary>It touched something below: it stands on it.</summary>
        Below = 4,
    }
}
