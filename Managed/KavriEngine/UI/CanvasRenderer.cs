using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>What one UI element draws on its canvas: vertices in the element's own space, a colour, a
    /// material and a texture. Changes are batched when the canvas is next drawn.</summary>
    public sealed class CanvasRenderer : Component
    {
        /// <summary>Sets the tint of every vertex.</summary>
        public void SetColor(Color color)
        {
            INTERNAL_CALL_SetColor(this, ref color);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetColor(CanvasRenderer self, ref Color color);

        /// <summary>The tint of every vertex.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Color GetColor();

        /// <summary>The tint's alpha.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern float GetAlpha();

        /// <summary>Sets the tint's alpha, keeping red, green and blue.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetAlpha(float alpha);

        /// <summary>Whether the element clips the elements below it to its own shape (stencil).</summary>
        public extern bool isMask
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Sets the material and the texture the element draws with; either may be null.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetMaterial(Material material, Texture texture);

        /// <summary>The element's material, or null.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Material GetMaterial();

        /// <summary>Copies the vertices of the list, four to a quad; a null list leaves none.</summary>
        public void SetVertices(List<UIVertex> vertices)
        {
            SetVerticesInternal(vertices, vertices != null ? vertices.Count : 0);
        }

        /// <summary>Copies the first <paramref name="size"/> vertices of the array (at most its length).</summary>
        public void SetVertices(UIVertex[] vertices, int size)
        {
            SetVerticesInternalArray(vertices, size);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void SetVerticesInternal(object vertices, int size);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void SetVerticesInternalArray(UIVertex[] vertices, int size);

        /// <summary>Removes the vertices, material and texture and resets the colour to white.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Clear();

        /// <summary>The element's position in its canvas's elements, or -1 before its canvas gathered it.</summary>
        public extern int relativeDepth
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>The element's drawing position among all elements of its sorting canvas, or -1 before its
        /// canvas gathered it.</summary>
        public extern int absoluteDepth
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }
    }
}
