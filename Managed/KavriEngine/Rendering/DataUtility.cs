using System.Runtime.CompilerServices;

namespace KavriEngine.Sprites
{
    /// <summary>What sprite-drawing code needs to know of a sprite's placement on its texture.</summary>
    public static class DataUtility
    {
        /// <summary>The texture rectangle in texture coordinates: minimum x, minimum y, maximum x, maximum y.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Vector4 GetOuterUV(Sprite sprite);

        /// <summary>The rectangle inside the borders, in texture coordinates.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Vector4 GetInnerUV(Sprite sprite);

        /// <summary>
        /// The transparent padding around the texture
        /// rectangle, in pixels: left, bottom, right, top.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Vector4 GetPadding(Sprite sprite);

        /// <summary>The smallest size that keeps the borders apart, in pixels.</summary>
        public static Vector2 GetMinSize(Sprite sprite)
        {
            Vector2 value;
            Internal_GetMinSize(sprite, out value);
            return value;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_GetMinSize(Sprite sprite, out Vector2 output);
    }
}
