using System;
using System.Runtime.CompilerServices;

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

        /// <summary>The mask's bits as an integer.</summary>
        public static implicit operator int(LayerMask mask) { return mask.m_Mask; }

        /// <summary>A mask of the given bits.</summary>
        public static implicit operator LayerMask(int bits)
        {
            LayerMask mask;
            mask.m_Mask = bits;
            return mask;
        }

        /// <summary>
        /// The name of a layer (0 to 31); any other index logs "Layer index out of bounds" and gives
        /// the empty string.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string LayerToName(int layer);

        /// <summary>The index of the layer of that name, or -1.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int NameToLayer(string layerName);

        /// <summary>The mask of the named layers; unknown names add nothing.</summary>
        public static int GetMask(params string[] layerNames)
        {
            if (layerNames == null)
                throw new ArgumentNullException("layerNames");
            int mask = 0;
            foreach (string name in layerNames)
            {
                int layer = NameToLayer(name);
                if (layer != -1)
                    mask |= 1 << layer;
            }
            return mask;
        }

        /// <summary>The mask's bits in hexadecimal.</summary>
        public override string ToString() { return "LayerMask(0x" + m_Mask.ToString("X8") + ")"; }
    }
}
