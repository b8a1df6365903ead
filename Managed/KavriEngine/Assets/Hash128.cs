using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KavriEngine
{
    /// <summary>
    /// A 128-bit hash, such as the version of a cached download: sixteen bytes kept as four
    /// 32-bit words (byte 0 is the low byte of the first word). All zero means "no hash".
    /// </summary>
    [StructLayout(LayoutKind.Sequential)]
    public struct Hash128
    {
        uint m_u32_0;
        uint m_u32_1;
        uint m_u32_2;
        uint m_u32_3;

        /// <summary>A hash of the four 32-bit words, first word first.</summary>
        public Hash128(uint u32_0, uint u32_1, uint u32_2, uint u32_3)
        {
            m_u32_0 = u32_0;
            m_u32_1 = u32_1;
            m_u32_2 = u32_2;
            m_u32_3 = u32_3;
        }

        /// <summary>Whether any bit is set.</summary>
        public bool isValid { get { return (m_u32_0 | m_u32_1 | m_u32_2 | m_u32_3) != 0; } }

        /// <summary>The sixteen bytes as 32 lower-case hexadecimal digits, byte 0 first.</summary>
        public override string ToString()
        {
            Hash128 hash = this;
            return ToString(ref hash);
        }

        /// <summary>
        /// The hash that <see cref="ToString()"/> prints. Reading stops at the first character that
        /// is not a hexadecimal digit; bytes not reached are zero.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Hash128 Parse(string hashString);

        /// <summary>Whether both hashes hold the same sixteen bytes.</summary>
        public static bool operator ==(Hash128 a, Hash128 b)
        {
            return a.m_u32_0 == b.m_u32_0 && a.m_u32_1 == b.m_u32_1 && a.m_u32_2 == b.m_u32_2 &&
                   a.m_u32_3 == b.m_u32_3;
        }

        /// <summary>Whether the hashes differ in any byte.</summary>
        public static bool operator !=(Hash128 a, Hash128 b) { return !(a == b); }

        /// <summary>Whether <paramref name="other"/> is a hash with the same bytes.</summary>
        public override bool Equals(object other) { return other is Hash128 && this == (Hash128)other; }

        /// <summary>A hash code mixed from the four words.</summary>
        public override int GetHashCode()
        {
            return (int)(m_u32_0 ^ (m_u32_1 * 31u) ^ (m_u32_2 * 961u) ^ (m_u32_3 * 29791u));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string ToString(ref Hash128 hash);
    }
}
