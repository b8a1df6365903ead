using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// Plays another controller's state machines with some of its clips replaced. Clips are
    /// named by their names: the first clip of the controller with the name is the one replaced.
    /// A controller whose chain of override controllers would lead back to this one is refused.
    /// </summary>
    public sealed class AnimatorOverrideController : RuntimeAnimatorController
    {
        /// <summary>A new override controller without controller.</summary>
        public AnimatorOverrideController()
        {
            Internal_CreateAnimationSet(this);
        }

        /// <summary>The controller whose state machines play.</summary>
        public extern RuntimeAnimatorController runtimeAnimatorController
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>
        /// The clip played for the controller's clip of that name; setting null restores the original.
        /// </summary>
        public AnimationClip this[string name]
        {
            get { return Internal_GetClipByName(name, true); }
            set { Internal_SetClipByName(name, value); }
        }

        /// <summary>The clip played for the controller's clip of that clip's name.</summary>
        public AnimationClip this[AnimationClip clip]
        {
            get { return Internal_GetClip(clip, true); }
            set { Internal_SetClip(clip, value); }
        }

        /// <summary>Every clip of the controller with the clip stored as its override (null for none).</summary>
        public AnimationClipPair[] clips
        {
            get
            {
                AnimationClip[] originals = GetOriginalClips();
                AnimationClip[] overrides = GetOverrideClips();
                AnimationClipPair[] pairs = new AnimationClipPair[originals.Length];
                for (int i = 0; i < originals.Length; ++i)
                {
                    pairs[i] = new AnimationClipPair();
                    pairs[i].originalClip = originals[i];
                    pairs[i].overrideClip = overrides[i] != originals[i] ? overrides[i] : null;
                }
                return pairs;
            }
            set
            {
                if (value == null)
                    return;
                for (int i = 0; i < value.Length; ++i)
                    if (value[i] != null)
                        Internal_SetClip(value[i].originalClip, value[i].overrideClip);
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_CreateAnimationSet(AnimatorOverrideController self);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern AnimationClip Internal_GetClipByName(string name, bool returnEffectiveClip);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_SetClipByName(string name, AnimationClip clip);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern AnimationClip Internal_GetClip(AnimationClip originalClip, bool returnEffectiveClip);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_SetClip(AnimationClip originalClip, AnimationClip overrideClip);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern AnimationClip[] GetOriginalClips();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern AnimationClip[] GetOverrideClips();
    }
}
