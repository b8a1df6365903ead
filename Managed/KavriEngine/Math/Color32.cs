using System;
using System.Globalization;

namespace KavriEngine
{
    /// <summary>A colour in 32 bits: red, green, blue and alpha, each a byte from 0 to 255.</summary>
    [Serializable]
    public struct Color32
    {
        // The engine's own layout (four bytes in declaration order), so that serialized script
        // fields are read and written in place as the engine's value.

        /// <summary>Red, 0 to 255.</summary>
        public byte r;

        /// <summary>Green, 0 to 255.</summary>
        public byte g;

        /// <summary>Blue, 0 to 255.</summary>
        public byte b;

        /// <summary>Alpha: 0 transparent, 255 opaque.</summary>
        public byte a;

        /// <summary>The colour (r, g, b, a).</summary>
        public Color32(byte r, byte g, byte b, byte a)
        {
            this.r = r;
            this.g = g;
            this.b = b;
            this.a = a;
        }

        /// <summary>"RGBA(r, g, b, a)" with the bytes.</summary>
        public override string ToString()
        {
            return String.Format(CultureInfo.InvariantCulture, "RGBA({0}, {1}, {2}, {3})", r, g, b, a);
        }
    }
}
