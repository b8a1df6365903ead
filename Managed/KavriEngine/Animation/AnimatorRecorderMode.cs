namespace KavriEngine
{
    /// <summary>What an Animator's recorder does.</summary>
    public enum AnimatorRecorderMode
    {
        /// <summary>Neither records nor plays back.</summary>
        Offline = 0,

        /// <summary>Plays back what it recorded.</summary>
        Playback = 1,

        /// <summary>Records each evaluation.</summary>
        Record = 2,
    }
}
