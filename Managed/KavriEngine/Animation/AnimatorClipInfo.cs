namespace KavriEngine
{
    /// <summary>A clip an animator is playing, with its weight in the blend.</summary>
    public struct AnimatorClipInfo
    {
        // The engine fills managed arrays of this record as it is laid out here.

        /// <summary>The instance ID of the animation clip.</summary>
        public int clipInstanceID;

        /// <summary>The clip's weight in the blend, from 0 to 1.</summary>
        public float weight;
    }
}
