using System;

namespace KavriEngine
{
    /// <summary>A colour with red, green, blue and alpha (opacity) components, each normally from 0 to 1.</summary>
    [Serializable]
    public struct Color
    {
        // The engine's own layout (32-bit words in declaration order), so that serialized script
        // fields are read and written in place as the engine's value.

        /// <summary>Red, 0 to 1.</summary>
        public float r;

        /// <summary>Green, 0 to 1.</summary>
        public float g;

        /// <summary>Blue, 0 to 1.</summary>
        public float b;

        /// <summary>Alpha: 0 transparent, 1 opaque.</summary>
        public float a;

        /// <summary>The colour (r, g, b, a).</summary>
        public Color(float r, float g, float b, float a)
        {
            this.r = r;
            this.g = g;
            this.b = b;
            this.a = a;
        }
    }
}
