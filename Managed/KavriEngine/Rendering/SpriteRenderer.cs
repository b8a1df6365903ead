using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>Draws a sprite.</summary>
    public sealed class SpriteRenderer : Renderer
    {
        /// <summary>The sprite drawn, or null.</summary>
        public Sprite sprite
        {
            get { return GetSprite_INTERNAL(); }
            set { SetSprite_INTERNAL(value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern Sprite GetSprite_INTERNAL();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void SetSprite_INTERNAL(Sprite sprite);

        /// <summary>The colour the sprite's pixels are multiplied by.</summary>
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
        extern void INTERNAL_get_color(out Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_color(ref Color value);
    }
}
