using System.Collections;
using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// Legacy animation: plays, cross-fades, blends and queues the states of its clips and samples them onto the
    /// transforms below its game object.
    /// </summary>
    public sealed class Animation : Behaviour, IEnumerable
    {
        /// <summary>The default clip, played when the component wakes with <see cref="playAutomatically"/>.</summary>
        public extern AnimationClip clip
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the default clip plays when the component wakes.</summary>
        public extern bool playAutomatically
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The wrap mode of states whose clip has the default wrap mode.</summary>
        public extern WrapMode wrapMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether any state plays.</summary>
        public extern bool isPlaying { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Whether the component advances in the fixed step.</summary>
        public extern bool animatePhysics
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the component animates only while one of its renderers is visible.</summary>
        public extern bool animateOnlyIfVisible
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>
        /// The component keeps no bounds of its own: this reads the empty box, and setting does nothing.
        /// </summary>
        public Bounds localBounds
        {
            get
            {
                Bounds bounds;
                INTERNAL_get_localBounds(out bounds);
                return bounds;
            }
            set { INTERNAL_set_localBounds(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_localBounds(out Bounds value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_localBounds(ref Bounds value);

        /// <summary>Whether the component animates only while one of its renderers is visible.</summary>
        public extern AnimationCullingType cullingType
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The state of the given name, or null.</summary>
        public AnimationState this[string name] { get { return GetState(name); } }

        /// <summary>Stops every state.</summary>
        public void Stop() { INTERNAL_CALL_Stop(this); }

        /// <summary>Stops the states of the given name and their queued copies.</summary>
        public void Stop(string name) { Internal_StopByName(name); }

        /// <summary>Sets the time of every state to 0.</summary>
        public void Rewind() { INTERNAL_CALL_Rewind(this); }

        /// <summary>Sets the time of the state of the given name to 0.</summary>
        public void Rewind(string name) { Internal_RewindByName(name); }

        /// <summary>Samples the playing states at their current times without advancing them.</summary>
        public void Sample() { INTERNAL_CALL_Sample(this); }

        /// <summary>Whether the state of the given name (or a queued copy of it) plays.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool IsPlaying(string name);

        /// <summary>Plays the default clip.</summary>
        public bool Play() { return PlayDefaultAnimation(PlayMode.StopSameLayer); }

        /// <summary>Plays the default clip, stopping what the mode says.</summary>
        public bool Play(PlayMode mode) { return PlayDefaultAnimation(mode); }

        /// <summary>Plays the state of the given name, stopping what the mode says.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool Play(string animation, PlayMode mode);

        /// <summary>Plays the state of the given name, stopping the others of its layer.</summary>
        public bool Play(string animation) { return Play(animation, PlayMode.StopSameLayer); }

        /// <summary>Fades the state in and the others out over the fade length.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void CrossFade(string animation, float fadeLength, PlayMode mode);

        /// <summary>Fades the state in and the others of its layer out over the fade length.</summary>
        public void CrossFade(string animation, float fadeLength)
        {
            CrossFade(animation, fadeLength, PlayMode.StopSameLayer);
        }

        /// <summary>Fades the state in and the others of its layer out over 0.3 seconds.</summary>
        public void CrossFade(string animation) { CrossFade(animation, 0.3f, PlayMode.StopSameLayer); }

        /// <summary>Fades the state's weight towards the target, leaving the others alone.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Blend(string animation, float targetWeight, float fadeLength);

        /// <summary>Fades the state's weight towards the target over 0.3 seconds.</summary>
        public void Blend(string animation, float targetWeight) { Blend(animation, targetWeight, 0.3f); }

        /// <summary>Fades the state's weight towards 1 over 0.3 seconds.</summary>
        public void Blend(string animation) { Blend(animation, 1.0f, 0.3f); }

        /// <summary>Cross-fades a copy of the state after the others (or now); the copy, or null.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern AnimationState CrossFadeQueued(string animation, float fadeLength, QueueMode queue,
                                                     PlayMode mode);

        /// <summary>Cross-fades a copy of the state after the others of its layer.</summary>
        public AnimationState CrossFadeQueued(string animation, float fadeLength, QueueMode queue)
        {
            return CrossFadeQueued(animation, fadeLength, queue, PlayMode.StopSameLayer);
        }

        /// <summary>Cross-fades a copy of the state over 0.3 seconds after the others of its layer.</summary>
        public AnimationState CrossFadeQueued(string animation)
        {
            return CrossFadeQueued(animation, 0.3f, QueueMode.CompleteOthers, PlayMode.StopSameLayer);
        }

        /// <summary>Plays a copy of the state after the others (or now); the copy, or null.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern AnimationState PlayQueued(string animation, QueueMode queue, PlayMode mode);

        /// <summary>Plays a copy of the state after the others of its layer.</summary>
        public AnimationState PlayQueued(string animation, QueueMode queue)
        {
            return PlayQueued(animation, queue, PlayMode.StopSameLayer);
        }

        /// <summary>Plays a copy of the state after the others of its layer.</summary>
        public AnimationState PlayQueued(string animation)
        {
            return PlayQueued(animation, QueueMode.CompleteOthers, PlayMode.StopSameLayer);
        }

        /// <summary>Adds a legacy clip under the given name.</summary>
        public void AddClip(AnimationClip clip, string newName)
        {
            AddClip(clip, newName, int.MinValue, int.MaxValue, false);
        }

        /// <summary>Adds the frames from first to last of a legacy clip under the given name.</summary>
        public void AddClip(AnimationClip clip, string newName, int firstFrame, int lastFrame)
        {
            AddClip(clip, newName, firstFrame, lastFrame, false);
        }

        /// <summary>Adds the frames of a legacy clip, with a closing loop frame when asked.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void AddClip(AnimationClip clip, string newName, int firstFrame, int lastFrame,
                                   bool addLoopFrame);

        /// <summary>Removes the clip and its states.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RemoveClip(AnimationClip clip);

        /// <summary>Removes the clips and states of the given name.</summary>
        public void RemoveClip(string clipName) { RemoveClip2(clipName); }

        /// <summary>The number of clips.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int GetClipCount();

        /// <summary>Keeps the states of the layer in step.</summary>
        public void SyncLayer(int layer) { INTERNAL_CALL_SyncLayer(this, layer); }

        /// <summary>The states, in the component's order.</summary>
        public IEnumerator GetEnumerator()
        {
            int count = GetStateCount();
            for (int i = 0; i < count; ++i)
                yield return GetStateAtIndex(i);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Stop(Animation self);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_StopByName(string name);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Rewind(Animation self);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_RewindByName(string name);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Sample(Animation self);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern bool PlayDefaultAnimation(PlayMode mode);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void RemoveClip2(string clipName);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_SyncLayer(Animation self, int layer);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern AnimationState GetState(string name);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern AnimationState GetStateAtIndex(int index);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern int GetStateCount();
    }
}
