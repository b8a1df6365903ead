using System;

namespace KavriEngine
{
    /// <summary>
    /// A set of layers, one bit per layer (bit n for layer n, 0 to 31), as a script field or query
    /// filter.
    /// </summary>
    [Serializable]
    public struct LayerMask
    {
        // The engine's own layout (one 32-bit word), so a serialized field is read in place.
        private int m_Mask;

        /// <summary>The bits of the mask.</summary>
        public int value { get { return m_Mask; } set { m_Mask = value; } }
    }
}
