using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KavriEngine
{
    /// <summary>An ICMP ping of an address, measured on the network manager's ping thread.</summary>
    [StructLayout(LayoutKind.Sequential)]
    public sealed class Ping
    {
        internal IntPtr m_Ptr;

        /// <summary>Starts pinging the dotted address.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)] public extern Ping(string address);

        /// <summary>Releases the native ping.</summary>
        ~Ping()
        {
            DestroyPing();
        }

        /// <summary>Releases the native ping now; the ping reads as not done afterwards.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void DestroyPing();

        /// <summary>Whether the ping has finished.</summary>
        public extern bool isDone { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The round trip in milliseconds, -1 when none was measured.</summary>
        public extern int time { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The pinged address.</summary>
        public extern string ip { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}
