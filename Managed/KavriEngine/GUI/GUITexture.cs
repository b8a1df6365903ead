using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// A legacy screen-space image: its transform's position and scale in viewport units plus a
    /// pixel inset make its rectangle; its borders keep their pixel size when it stretches.
    /// </summary>
    public sealed class GUITexture : GUIElement
    {
        /// <summary>The tint; (0.5, 0.5, 0.5, 0.5) leaves the image as it is.</summary>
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

        /// <summary>The image drawn.</summary>
        public extern Texture texture
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Pixels added to the rectangle made from the transform.</summary>
        public Rect pixelInset
        {
            get
            {
                Rect value;
                INTERNAL_get_pixelInset(out value);
                return value;
            }
            set { INTERNAL_set_pixelInset(ref value); }
        }

        /// <summary>The borders in pixels that do not stretch; a new offset each time it is read.</summary>
        public extern RectOffset border
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_color(out Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_color(ref Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_pixelInset(out Rect value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_pixelInset(ref Rect value);
    }
}
