using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>A text file of the game's data (any bytes), read as text or as its raw bytes.</summary>
    public class TextAsset : Object
    {
        /// <summary>The file's contents read as UTF-8 text; "" when the bytes are not valid UTF-8.</summary>
        public extern string text { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>A copy of the file's raw bytes.</summary>
        public extern byte[] bytes { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The same as <see cref="text"/>.</summary>
        public override string ToString()
        {
            return text;
        }
    }
}
