using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KavriEngine
{
    /// <summary>
    /// A colour that changes over a time from 0 to 1, given by up to 8 colour keys and up to 8
    /// alpha keys (the gradient always keeps at least two of each). Usable as a script field.
    /// </summary>
    [StructLayout(LayoutKind.Sequential)]
    public sealed class Gradient
    {
        // The address of the native gradient the constructor allocates: script data stores and
        // reads that value in place of the managed object.
        internal IntPtr m_Ptr;

        /// <summary>A new gradient with the engine's default keys.</summary>
        public Gradient()
        {
            Init();
        }

        /// <summary>Frees the native gradient.</summary>
        ~Gradient()
        {
            Cleanup();
        }

        /// <summary>
        /// The colour keys in time order. Setting null or more than 8 keys logs an error and
        /// changes nothing; colours and times are kept to 8-bit and 16-bit precision.
        /// </summary>
        public extern GradientColorKey[] colorKeys
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>
        /// The alpha keys in time order. Setting null or more than 8 keys logs an error and
        /// changes nothing; values and times are kept to 8-bit and 16-bit precision.
        /// </summary>
        public extern GradientAlphaKey[] alphaKeys
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>
        /// Replaces both key lists at once. Both arrays are checked first (not null, at most 8
        /// keys each): when either fails, the error is logged and nothing changes.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetKeys(GradientColorKey[] colorKeys, GradientAlphaKey[] alphaKeys);

        /// <summary>The colour at <paramref name="time"/>, clamped into [0, 1].</summary>
        [MethodImpl(MethodImplOptions.InternalCall)] public extern Color Evaluate(float time);

        [MethodImpl(MethodImplOptions.InternalCall)] extern void Init();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Cleanup();
    }
}
