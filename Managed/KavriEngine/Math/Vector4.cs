using System;

namespace KavriEngine
{
    /// <summary>A four-component vector: x, y, z and w.</summary>
    [Serializable]
    public struct Vector4
    {
        // The engine's own layout (32-bit words in declaration order), so that serialized script
        // fields are read and written in place as the engine's value.

        /// <summary>The x component.</summary>
        public float x;

        /// <summary>The y component.</summary>
        public float y;

        /// <summary>The z component.</summary>
        public float z;

        /// <summary>The w component.</summary>
        public float w;

        /// <summary>The vector (x, y, z, w).</summary>
        public Vector4(float x, float y, float z, float w)
        {
            this.x = x;
            this.y = y;
            this.z = z;
            this.w = w;
        }
    }
}
