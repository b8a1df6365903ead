using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KavriEngine
{
    /// <summary>
    /// How a <see cref="GUIStyle"/> looks in one state (normal, hovered, pressed, focused, and
    /// each of those when on). A state taken from a style is a view of the style's own values.
    /// </summary>
    [StructLayout(LayoutKind.Sequential)]
    public sealed class GUIStyleState
    {
        // The address of the native record: one this object allocated and owns, or one inside
        // m_SourceStyle's record, which the reference to the style keeps alive.
        internal IntPtr m_Ptr;
        readonly GUIStyle m_SourceStyle;

        /// <summary>A state of its own, not part of a style, with the default look.</summary>
        public GUIStyleState()
        {
            Init();
        }

        internal GUIStyleState(GUIStyle sourceStyle, IntPtr source)
        {
            m_SourceStyle = sourceStyle;
            m_Ptr = source;
        }

        /// <summary>Frees the state's native record unless it belongs to a style.</summary>
        ~GUIStyleState()
        {
            if (m_SourceStyle == null)
                Cleanup();
        }

        /// <summary>The colour of text drawn in this state.</summary>
        public Color textColor
        {
            get { Color color; INTERNAL_get_textColor(out color); return color; }
            set { INTERNAL_set_textColor(ref value); }
        }

        /// <summary>The background image of this state; null for none.</summary>
        public Texture2D background
        {
            get { return GetBackgroundInternal() as Texture2D; }
            set { SetBackgroundInternal(value); }
        }

        // Any texture as the background (the GUI's pictures draw render textures this way too);
        // the public property reads only 2D textures back.
        internal Texture backgroundImage { set { SetBackgroundInternal(value); } }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void SetBackgroundInternal(Texture value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern Texture GetBackgroundInternal();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Init();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Cleanup();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_textColor(out Color color);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_textColor(ref Color color);
    }
}
