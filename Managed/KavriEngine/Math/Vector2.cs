using System;

namespace KavriEngine
{
    /// <summary>A 2D vector or point: x and y.</summary>
    [Serializable]
    public struct Vector2
    {
        // The engine's own layout (32-bit words in declaration order), so that serialized script
        // fields are read and written in place as the engine's value.

        /// <summary>The x component.</summary>
        public float x;

        /// <summary>The y component.</summary>
        public float y;

        /// <summary>The vector (x, y).</summary>
        public Vector2(float x, float y)
        {
            this.x = x;
            this.y = y;
        }
    }
}
