using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KavriEngine
{
    /// <summary>
    /// Offsets from the four edges of a rectangle, in pixels: a style's border, margin, padding
    /// and overflow. An offset taken from a <see cref="GUIStyle"/> is a view of the style's own
    /// values: changing it changes the style.
    /// </summary>
    [StructLayout(LayoutKind.Sequential)]
    public sealed class RectOffset
    {
        // The address of the native record: one this object allocated and owns, or one inside
        // m_SourceStyle's record, which the reference to the style keeps alive. Script data
        // stores and reads the record in place of the managed object.
        internal IntPtr m_Ptr;
        readonly GUIStyle m_SourceStyle;

        /// <summary>Offsets of 0 on every edge.</summary>
        public RectOffset()
        {
            Init();
        }

        /// <summary>The given offsets from the left, right, top and bottom edges.</summary>
        public RectOffset(int left, int right, int top, int bottom)
        {
            Init();
            this.left = left;
            this.right = right;
            this.top = top;
            this.bottom = bottom;
        }

        internal RectOffset(GUIStyle sourceStyle, IntPtr source)
        {
            m_SourceStyle = sourceStyle;
            m_Ptr = source;
        }

        /// <summary>Frees the offsets' native record unless they belong to a style.</summary>
        ~RectOffset()
        {
            if (m_SourceStyle == null)
                Cleanup();
        }

        /// <summary>The offset from the left edge.</summary>
        public extern int left
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The offset from the right edge.</summary>
        public extern int right
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The offset from the top edge.</summary>
        public extern int top
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The offset from the bottom edge.</summary>
        public extern int bottom
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>left + right.</summary>
        public extern int horizontal { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>top + bottom.</summary>
        public extern int vertical { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The rectangle grown outwards by the offsets on each side.</summary>
        public Rect Add(Rect rect)
        {
            return INTERNAL_CALL_Add(this, ref rect);
        }

        /// <summary>The rectangle shrunk inwards by the offsets on each side.</summary>
        public Rect Remove(Rect rect)
        {
            return INTERNAL_CALL_Remove(this, ref rect);
        }

        /// <summary>"RectOffset (l:left r:right t:top b:bottom)".</summary>
        public override string ToString()
        {
            return string.Format("RectOffset (l:{0} r:{1} t:{2} b:{3})", left, right, top, bottom);
        }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void Init();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Cleanup();
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Rect INTERNAL_CALL_Add(RectOffset self, ref Rect rect);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Rect INTERNAL_CALL_Remove(RectOffset self, ref Rect rect);
    }
}
