using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>A rectangle of a texture with the small mesh that draws it in 2D.</summary>
    public sealed class Sprite : Object
    {
        Sprite()
        {
        }

        /// <summary>
        /// A sprite from a rectangle of the texture (pixels), with its pivot normalised over the
        /// rectangle; null for a null texture.
        /// </summary>
        public static Sprite Create(Texture2D texture, Rect rect, Vector2 pivot, float pixelsPerUnit, uint extrude,
                                    SpriteMeshType meshType, Vector4 border)
        {
            return INTERNAL_CALL_Create(texture, ref rect, ref pivot, pixelsPerUnit, extrude, meshType, ref border);
        }

        /// <summary>A sprite without borders.</summary>
        public static Sprite Create(Texture2D texture, Rect rect, Vector2 pivot, float pixelsPerUnit, uint extrude,
                                    SpriteMeshType meshType)
        {
            return Create(texture, rect, pivot, pixelsPerUnit, extrude, meshType, Vector4.zero);
        }

        /// <summary>A tight sprite without borders or extrusion.</summary>
        public static Sprite Create(Texture2D texture, Rect rect, Vector2 pivot, float pixelsPerUnit)
        {
            return Create(texture, rect, pivot, pixelsPerUnit, 0, SpriteMeshType.Tight, Vector4.zero);
        }

        /// <summary>A tight sprite of 100 pixels per unit.</summary>
        public static Sprite Create(Texture2D texture, Rect rect, Vector2 pivot)
        {
            return Create(texture, rect, pivot, 100, 0, SpriteMeshType.Tight, Vector4.zero);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Sprite INTERNAL_CALL_Create(Texture2D texture, ref Rect rect, ref Vector2 pivot,
                                                  float pixelsPerUnit, uint extrude, SpriteMeshType meshType,
                                                  ref Vector4 border);

        /// <summary>The bounds of the mesh, in world units around the pivot.</summary>
        public extern Bounds bounds
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>The sprite's rectangle on its texture, in pixels.</summary>
        public extern Rect rect
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>Texture pixels per world unit.</summary>
        public extern float pixelsPerUnit
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>The texture the sprite is drawn from.</summary>
        public extern Texture2D texture
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>The texture pixels the mesh covers; only for sprites not packed by their outline.</summary>
        public extern Rect textureRect
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>The corner of <see cref="textureRect"/> relative to <see cref="rect"/>.</summary>
        public Vector2 textureRectOffset
        {
            get
            {
                Vector2 value;
                Internal_GetTextureRectOffset(this, out value);
                return value;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_GetTextureRectOffset(Sprite sprite, out Vector2 output);

        /// <summary>Whether the sprite was packed into an atlas.</summary>
        public extern bool packed
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>How the sprite was packed; only for packed sprites.</summary>
        public extern SpritePackingMode packingMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>How the sprite was turned when packed; only for packed sprites.</summary>
        public extern SpritePackingRotation packingRotation
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>The pivot in pixels from the rectangle's lower-left corner.</summary>
        public Vector2 pivot
        {
            get
            {
                Vector2 value;
                Internal_GetPivot(this, out value);
                return value;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_GetPivot(Sprite sprite, out Vector2 output);

        /// <summary>The borders in pixels: left, bottom, right, top.</summary>
        public extern Vector4 border
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>The mesh's vertex positions in world units.</summary>
        public extern Vector2[] vertices
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>The mesh's triangles, three vertex indices each.</summary>
        public extern ushort[] triangles
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>The mesh's texture coordinates.</summary>
        public extern Vector2[] uv
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>
        /// Replaces the mesh of a sprite made with <see cref="SpriteMeshType.Tight"/>: vertices in
        /// pixels inside the rectangle, triangles of three indices each. Faults are logged.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void OverrideGeometry(Vector2[] vertices, ushort[] triangles);
    }
}
