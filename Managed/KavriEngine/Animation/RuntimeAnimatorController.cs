using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>What an <see cref="Animator"/> plays: a controller asset of state machines and blend trees.</summary>
    public class RuntimeAnimatorController : Object
    {
        /// <summary>Controllers come from the game's data, or are override controllers made by scripts.</summary>
        protected RuntimeAnimatorController()
        {
        }

        /// <summary>
        /// The clips the controller plays, in the order of its state machines' motions; for an
        /// override controller, each replaced by its override where that exists.
        /// </summary>
        public extern AnimationClip[] animationClips { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}
