using System;
using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// The playback of one clip in an <see cref="Animation"/>: its time, speed, weight, layer and blend mode. The
    /// component owns it; using a state whose component is gone raises a null-reference exception.
    /// </summary>
    public sealed class AnimationState
    {
        // The native state; the engine makes one wrapper per state and clears this when the state goes.
        internal IntPtr m_Ptr;

        private AnimationState() { }

        /// <summary>Whether the state plays.</summary>
        public extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The blend weight.</summary>
        public extern float weight
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>What the state does past its clip's ends.</summary>
        public extern WrapMode wrapMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The play time in seconds.</summary>
        public extern float time
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The play time in lengths of the clip.</summary>
        public extern float normalizedTime
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The playback speed.</summary>
        public extern float speed
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The playback speed in lengths of the clip a second.</summary>
        public extern float normalizedSpeed
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The clip's length in seconds.</summary>
        public extern float length { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The layer; higher layers take weight first.</summary>
        public extern int layer
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The played clip.</summary>
        public extern AnimationClip clip { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The state's name.</summary>
        public extern string name
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the state blends with the others or adds to them.</summary>
        public extern AnimationBlendMode blendMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Restricts the state's transform curves to the transform and its descendants.</summary>
        public void AddMixingTransform(Transform mix) { AddMixingTransform(mix, true); }

        /// <summary>
        /// Restricts the state's transform curves to the transform (and its descendants when recursive).
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void AddMixingTransform(Transform mix, bool recursive);

        /// <summary>Removes a transform added by <see cref="AddMixingTransform(Transform, bool)"/>.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RemoveMixingTransform(Transform mix);
    }
}
