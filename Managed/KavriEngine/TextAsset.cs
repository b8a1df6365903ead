using System.Runtime.CompilerServices;

namespace KavriEngine
{
    // The text of a text file in the game's data, as text or as its raw bytes.
    public class TextAsset : Object
    {
        // "" when the bytes are not valid UTF-8.
        public extern string text { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern byte[] bytes { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public override string ToString()
        {
            return text;
        }
    }
}
