namespace KavriEngine
{
    /// <summary>The type of a controller parameter.</summary>
    public enum AnimatorControllerParameterType
    {
        /// <summary>A float.</summary>
        Float = 1,

        /// <summary>An integer.</summary>
        Int = 3,

        /// <summary>A bool.</summary>
        Bool = 4,

        /// <summary>A bool the transition it fires resets.</summary>
        Trigger = 9,
    }
}
