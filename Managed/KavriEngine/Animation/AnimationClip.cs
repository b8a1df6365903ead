using System;
using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// Keyed curves over time for transforms and properties, with a frame rate, a wrap mode, local
    /// bounds and events. Scripts may change the curves of legacy clips only.
    /// </summary>
    public sealed class AnimationClip : Motion
    {
        /// <summary>A new, empty clip.</summary>
        public AnimationClip()
        {
            Internal_CreateAnimationClip(this);
        }

        /// <summary>
        /// Samples the clip onto the game object's hierarchy at the time (wrapped by the clip's wrap mode), without
        /// an Animation component.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SampleAnimation(GameObject go, float time);

        /// <summary>
        /// The clip's length in seconds: the end of its last curve or event for a legacy clip, the
        /// compiled duration otherwise.
        /// </summary>
        public extern float length { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        internal extern float startTime { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        internal extern float stopTime { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The frames a second the clip's keys were sampled at.</summary>
        public extern float frameRate
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>What legacy animation does when it plays past the clip's ends.</summary>
        public extern WrapMode wrapMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the clip is played by the legacy <c>Animation</c> component.</summary>
        public extern bool legacy
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The box the animated object keeps within while the clip plays, in local space.</summary>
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

        /// <summary>
        /// Adds an event to the clip: after the events of smaller times, before those of the same time.
        /// </summary>
        public void AddEvent(AnimationEvent evt)
        {
            AddEventInternal(evt);
        }

        /// <summary>
        /// Copies of the clip's events in time order; setting replaces them by copies of the given
        /// events, sorted by time (events of one time keep their given order).
        /// </summary>
        public AnimationEvent[] events
        {
            get { return (AnimationEvent[])GetEventsInternal(); }
            set { SetEventsInternal(value); }
        }

        /// <summary>Whether the clip drives a humanoid body.</summary>
        public extern bool humanMotion { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>
        /// Sets the curve of a property of the object at <paramref name="relativePath"/> below the
        /// animated object; a null curve removes it. Transform properties name one component
        /// ("localPosition.x"); the whole name removes the whole curve.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetCurve(string relativePath, Type type, string propertyName, AnimationCurve curve);

        /// <summary>Makes the rotation keys take the shorter way between neighbouring keys.</summary>
        public void EnsureQuaternionContinuity()
        {
            INTERNAL_CALL_EnsureQuaternionContinuity(this);
        }

        /// <summary>Removes every curve.</summary>
        public void ClearCurves()
        {
            INTERNAL_CALL_ClearCurves(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_localBounds(out Bounds value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_localBounds(ref Bounds value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void AddEventInternal(object evt);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void SetEventsInternal(System.Array value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern System.Array GetEventsInternal();

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_CreateAnimationClip(AnimationClip self);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_EnsureQuaternionContinuity(AnimationClip self);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_ClearCurves(AnimationClip self);
    }
}
