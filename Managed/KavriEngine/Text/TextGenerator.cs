using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// Lays text out into vertices, characters and lines for the UI. It holds the last result until
    /// it is populated again or disposed.
    /// </summary>
    public sealed class TextGenerator : IDisposable
    {
        // The native generator the engine made for this object (first field: the engine reads it).
        internal IntPtr m_Ptr;

        /// <summary>An empty generator.</summary>
        public TextGenerator()
        {
            Init();
        }

        /// <summary>Frees the native generator.</summary>
        ~TextGenerator()
        {
            Dispose();
        }

        /// <summary>Frees the native generator; the generator is unusable afterwards.</summary>
        public void Dispose()
        {
            if (m_Ptr != IntPtr.Zero)
            {
                Dispose_cpp();
                m_Ptr = IntPtr.Zero;
            }
            GC.SuppressFinalize(this);
        }

        /// <summary>Lays the text out with the settings; false without a font.</summary>
        public bool Populate(string str, TextGenerationSettings settings)
        {
            Color color = settings.color;
            Vector2 extents = settings.generationExtents;
            Vector2 pivot = settings.pivot;
            return INTERNAL_CALL_Populate_Internal_cpp(this, str, settings.font, ref color, settings.fontSize,
                                                       settings.lineSpacing, (int)settings.fontStyle,
                                                       settings.richText, settings.resizeTextForBestFit,
                                                       settings.resizeTextMinSize, settings.resizeTextMaxSize,
                                                       (int)settings.verticalOverflow,
                                                       (int)settings.horizontalOverflow, settings.updateBounds,
                                                       (int)settings.textAnchor, ref extents, ref pivot,
                                                       settings.generateOutOfBounds);
        }

        /// <summary>The generated text's extents (at the origin).</summary>
        public extern Rect rectExtents
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>The number of vertices generated.</summary>
        public extern int vertexCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>Fills the list with the generated vertices.</summary>
        public void GetVertices(List<UIVertex> vertices)
        {
            GetVerticesInternal(vertices);
        }

        /// <summary>The generated vertices.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern UIVertex[] GetVerticesArray();

        /// <summary>The number of characters generated.</summary>
        public extern int characterCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>Fills the list with the generated characters.</summary>
        public void GetCharacters(List<UICharInfo> characters)
        {
            GetCharactersInternal(characters);
        }

        /// <summary>The generated characters.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern UICharInfo[] GetCharactersArray();

        /// <summary>The number of lines generated.</summary>
        public extern int lineCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>Fills the list with the generated lines.</summary>
        public void GetLines(List<UILineInfo> lines)
        {
            GetLinesInternal(lines);
        }

        /// <summary>The generated lines.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern UILineInfo[] GetLinesArray();

        /// <summary>The font size best fit chose.</summary>
        public extern int fontSizeUsedForBestFit
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Init();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Dispose_cpp();

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_Populate_Internal_cpp(TextGenerator self, string str, Font font,
                                                               ref Color color, int fontSize, float lineSpacing,
                                                               int style, bool richText, bool resizeTextForBestFit,
                                                               int resizeTextMinSize, int resizeTextMaxSize,
                                                               int verticalOverFlow, int horizontalOverflow,
                                                               bool updateBounds, int anchor, ref Vector2 extents,
                                                               ref Vector2 pivot, bool generateOutOfBounds);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern int GetVerticesInternal(object vertices);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern int GetCharactersInternal(object characters);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern int GetLinesInternal(object lines);
    }
}
