using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KavriEngine
{
    /// <summary>
    /// A curve through keys (<see cref="Keyframe"/>), kept in time order with no two keys at one
    /// time; usable as a script field. Key calls by index throw
    /// <see cref="IndexOutOfRangeException"/> for an index that names no key.
    /// </summary>
    [StructLayout(LayoutKind.Sequential)]
    public sealed class AnimationCurve
    {
        // The address of the native curve the constructor allocates: script data stores and
        // reads that value in place of the managed object.
        internal IntPtr m_Ptr;

        /// <summary>An empty curve.</summary>
        public AnimationCurve()
        {
            Init(null);
        }

        /// <summary>A curve through the given keys, sorted by time.</summary>
        public AnimationCurve(params Keyframe[] keys)
        {
            Init(keys);
        }

        /// <summary>
        /// A straight line from (<paramref name="timeStart"/>, <paramref name="valueStart"/>) to
        /// (<paramref name="timeEnd"/>, <paramref name="valueEnd"/>): two keys whose tangents are
        /// the line's slope (0 when both times are equal).
        /// </summary>
        public static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd)
        {
            float slope = timeEnd != timeStart ? (valueEnd - valueStart) / (timeEnd - timeStart) : 0.0f;
            return new AnimationCurve(new Keyframe(timeStart, valueStart, 0.0f, slope),
                                      new Keyframe(timeEnd, valueEnd, slope, 0.0f));
        }

        /// <summary>
        /// A curve that eases from (<paramref name="timeStart"/>, <paramref name="valueStart"/>)
        /// to (<paramref name="timeEnd"/>, <paramref name="valueEnd"/>): two keys with flat
        /// tangents, so it leaves and arrives at rest.
        /// </summary>
        public static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd)
        {
            return new AnimationCurve(new Keyframe(timeStart, valueStart, 0.0f, 0.0f),
                                      new Keyframe(timeEnd, valueEnd, 0.0f, 0.0f));
        }

        /// <summary>
        /// <paramref name="value"/> from <paramref name="timeStart"/> to <paramref name="timeEnd"/>:
        /// two keys of that value with flat tangents.
        /// </summary>
        public static AnimationCurve Constant(float timeStart, float timeEnd, float value)
        {
            return Linear(timeStart, value, timeEnd, value);
        }

        /// <summary>Frees the native curve.</summary>
        ~AnimationCurve()
        {
            Cleanup();
        }

        /// <summary>A copy of the keys in time order; setting it replaces them (sorted by time).</summary>
        public Keyframe[] keys { get { return GetKeys(); } set { SetKeys(value); } }

        /// <summary>The number of keys.</summary>
        public extern int length { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>A copy of the key at <paramref name="index"/> (time order, from 0).</summary>
        public Keyframe this[int index] { get { return GetKey_Internal(index); } }

        /// <summary>
        /// What the curve does before its first key: clamping, <see cref="WrapMode.Loop"/> or
        /// <see cref="WrapMode.PingPong"/>.
        /// </summary>
        public extern WrapMode preWrapMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>
        /// What the curve does after its last key: clamping, <see cref="WrapMode.Loop"/> or
        /// <see cref="WrapMode.PingPong"/>.
        /// </summary>
        public extern WrapMode postWrapMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>
        /// The curve's value at <paramref name="time"/>: the cubic Hermite spline through the
        /// neighbouring keys, wrapped before the first and after the last key by the wrap modes.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)] public extern float Evaluate(float time);

        /// <summary>
        /// Adds a key of <paramref name="value"/> at <paramref name="time"/> and smooths its
        /// tangents and its neighbours'; returns its index, or -1, adding nothing, when a key
        /// already lies at that time.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)] public extern int AddKey(float time, float value);

        /// <summary>
        /// Sets both tangents of the key at <paramref name="index"/> to the weighted mean of the
        /// slopes to its neighbours: 0 the plain mean, 1 the incoming slope, -1 the outgoing one.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SmoothTangents(int index, float weight);

        /// <summary>
        /// Adds the key in time order and returns its index; -1, adding nothing, when a key already
        /// lies at its time.
        /// </summary>
        public int AddKey(Keyframe key)
        {
            return INTERNAL_CALL_AddKey_Internal(this, ref key);
        }

        /// <summary>
        /// Replaces the key at <paramref name="index"/> with <paramref name="key"/> and returns the
        /// new key's index; when another key already lies at the new time, the key keeps the old
        /// key's time.
        /// </summary>
        public int MoveKey(int index, Keyframe key)
        {
            return INTERNAL_CALL_MoveKey(this, index, ref key);
        }

        /// <summary>Removes the key at <paramref name="index"/>.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void RemoveKey(int index);

        [MethodImpl(MethodImplOptions.InternalCall)] extern void Init(Keyframe[] keys);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Cleanup();
        [MethodImpl(MethodImplOptions.InternalCall)] extern Keyframe[] GetKeys();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void SetKeys(Keyframe[] keys);
        [MethodImpl(MethodImplOptions.InternalCall)] extern Keyframe GetKey_Internal(int index);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int INTERNAL_CALL_AddKey_Internal(AnimationCurve self, ref Keyframe key);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int INTERNAL_CALL_MoveKey(AnimationCurve self, int index, ref Keyframe key);
    }
}
