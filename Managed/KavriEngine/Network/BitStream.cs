using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KavriEngine
{
    /// <summary>
    /// The stream a script's OnSerializeNetworkView packs its state into or reads it from. It is
    /// valid only during that call.
    /// </summary>
    [StructLayout(LayoutKind.Sequential)]
    public sealed class BitStream
    {
        internal IntPtr m_Ptr;

        [MethodImpl(MethodImplOptions.InternalCall)] extern void Serializeb(ref int value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Serializec(ref char value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Serializes(ref short value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Serializei(ref int value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Serializef(ref float value, float maximumDelta);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_CALL_Serializeq(ref Quaternion value, float maximumDelta);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_CALL_Serializev(ref Vector3 value, float maximumDelta);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_CALL_Serializen(ref NetworkViewID value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Serialize(ref string value);

        /// <summary>Packs or unpacks a bool.</summary>
        public void Serialize(ref bool value)
        {
            int bits = value ? 1 : 0;
            Serializeb(ref bits);
            value = bits != 0;
        }

        /// <summary>Packs or unpacks a character (its low byte).</summary>
        public void Serialize(ref char value)
        {
            Serializec(ref value);
        }

        /// <summary>Packs or unpacks a short.</summary>
        public void Serialize(ref short value)
        {
            Serializes(ref value);
        }

        /// <summary>Packs or unpacks an int.</summary>
        public void Serialize(ref int value)
        {
            Serializei(ref value);
        }

        /// <summary>Packs or unpacks a float.</summary>
        public void Serialize(ref float value)
        {
            Serializef(ref value, 0.00001f);
        }

        /// <summary>Packs or unpacks a float, sent again only when it moved by more than the delta.</summary>
        public void Serialize(ref float value, float maxDelta)
        {
            Serializef(ref value, maxDelta);
        }

        /// <summary>Packs or unpacks a rotation.</summary>
        public void Serialize(ref Quaternion value)
        {
            INTERNAL_CALL_Serializeq(ref value, 0.00001f);
        }

        /// <summary>Packs or unpacks a rotation with a maximum delta.</summary>
        public void Serialize(ref Quaternion value, float maxDelta)
        {
            INTERNAL_CALL_Serializeq(ref value, maxDelta);
        }

        /// <summary>Packs or unpacks a vector.</summary>
        public void Serialize(ref Vector3 value)
        {
            INTERNAL_CALL_Serializev(ref value, 0.00001f);
        }

        /// <summary>Packs or unpacks a vector with a maximum delta.</summary>
        public void Serialize(ref Vector3 value, float maxDelta)
        {
            INTERNAL_CALL_Serializev(ref value, maxDelta);
        }

        /// <summary>Packs or unpacks a view ID.</summary>
        public void Serialize(ref NetworkViewID value)
        {
            INTERNAL_CALL_Serializen(ref value);
        }

        /// <summary>Packs or unpacks a network player.</summary>
        public void Serialize(ref NetworkPlayer value)
        {
            int index = value.index;
            Serializei(ref index);
            value.index = index;
        }

        /// <summary>Whether the stream is being read.</summary>
        public extern bool isReading { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Whether the stream is being written.</summary>
        public extern bool isWriting { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}
