using System.Runtime.CompilerServices;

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

        /// <summary>The clip; null when it no longer exists.</summary>
        public AnimationClip clip { get { return ClipInstanceToScriptingObject(clipInstanceID); } }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern AnimationClip ClipInstanceToScriptingObject(int instanceID);
    }
}
