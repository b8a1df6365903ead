using System;
using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// A font asset for drawing text. A dynamic font renders its glyphs on demand from installed
    /// font files into its texture; the engine calls in when that texture is rebuilt.
    /// </summary>
    public sealed class Font : Object
    {
        /// <summary>A new empty font.</summary>
        public Font()
        {
            Internal_CreateFont(this, null);
        }

        /// <summary>A new empty font of the name.</summary>
        public Font(string name)
        {
            Internal_CreateFont(this, name);
        }

        Font(string[] names, int size)
        {
            Internal_CreateDynamicFont(this, names, size);
        }

        /// <summary>A dynamic font over the first installed font family of the names, at the pixel size.</summary>
        public static Font CreateDynamicFontFromOSFont(string fontname, int size)
        {
            return new Font(new string[] { fontname }, size);
        }

        /// <summary>
        /// A dynamic font over the installed font families of the names, in order, at the pixel size.
        /// </summary>
        public static Font CreateDynamicFontFromOSFont(string[] fontnames, int size)
        {
            return new Font(fontnames, size);
        }

        /// <summary>The names of the font families installed on this machine.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string[] GetOSInstalledFontNames();

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_CreateFont(Font self, string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_CreateDynamicFont(Font self, string[] names, int size);

        /// <summary>The material that draws the font's glyphs.</summary>
        public extern Material material
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the font has a glyph for the character.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool HasCharacter(char c);

        /// <summary>The installed font families a dynamic font draws from, in order.</summary>
        public extern string[] fontNames
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The glyphs the font holds.</summary>
        public extern CharacterInfo[] characterInfo
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Renders the characters' glyphs at the size and style into a dynamic font's texture.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RequestCharactersInTexture(string characters, int size = 0,
                                                      FontStyle style = FontStyle.Normal);

        /// <summary>
        /// The glyph of the character at the size and style, when the font's texture holds it;
        /// false otherwise (request it first).
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool GetCharacterInfo(char ch, out CharacterInfo info, int size = 0,
                                            FontStyle style = FontStyle.Normal);

        /// <summary>Whether the font renders its glyphs on demand.</summary>
        public extern bool dynamic
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>The height above the baseline in pixels.</summary>
        public extern int ascent
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>The distance of two lines in pixels.</summary>
        public extern int lineHeight
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>The font's default pixel size.</summary>
        public extern int fontSize
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>
        /// Raised after a dynamic font's texture was rebuilt (its glyphs moved, so text laid out
        /// before must be laid out again), with the font.
        /// </summary>
        public static event Action<Font> textureRebuilt;

        internal static void InvokeTextureRebuilt_Internal(Font font)
        {
            Action<Font> handlers = textureRebuilt;
            if (handlers != null)
                handlers(font);
        }
    }
}
