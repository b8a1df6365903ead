namespace KavriEngine
{
    /// <summary>A call an animation clip makes to a script method by name at a time of the clip.</summary>
    public sealed class AnimationEvent
    {
        /// <summary>When the event fires, in seconds from the start of the clip.</summary>
        public float time;

        /// <summary>The name of the script method it calls.</summary>
        public string functionName;
    }
}
