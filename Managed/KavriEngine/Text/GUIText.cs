using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// A legacy screen-space text: its transform's position places it in viewport units and the
    /// cameras' <see cref="GUILayer"/> draw it. Changes show at the next frame.
    /// </summary>
    public sealed class GUIText : GUIElement
    {
        /// <summary>The text shown.</summary>
        public extern string text
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The element's own material (a copy of the font's, made on first read).</summary>
        public extern Material material
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The offset in pixels of pixel-correct text.</summary>
        public Vector2 pixelOffset
        {
            get
            {
                Vector2 value;
                Internal_GetPixelOffset(out value);
                return value;
            }
            set { Internal_SetPixelOffset(value); }
        }

        /// <summary>The font; the default font when none is set.</summary>
        public extern Font font
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>How the lines line up.</summary>
        public extern TextAlignment alignment
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Where the block lies relative to the position.</summary>
        public extern TextAnchor anchor
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The line height as a multiple of the font's.</summary>
        public extern float lineSpacing
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The distance of tab stops in space widths.</summary>
        public extern float tabSize
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The pixel size of a dynamic font's glyphs; 0 for the font's own.</summary>
        public extern int fontSize
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The style of a dynamic font's glyphs.</summary>
        public extern FontStyle fontStyle
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether tags such as &lt;b&gt; and &lt;color&gt; style the text.</summary>
        public extern bool richText
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The text's colour (stored as bytes).</summary>
        public Color color
        {
            get
            {
                Color value;
                INTERNAL_get_color(out value);
                return value;
            }
            set { INTERNAL_set_color(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Internal_GetPixelOffset(out Vector2 output);

        void Internal_SetPixelOffset(Vector2 p)
        {
            INTERNAL_CALL_Internal_SetPixelOffset(this, ref p);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_SetPixelOffset(GUIText self, ref Vector2 p);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_color(out Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_color(ref Color value);
    }
}
