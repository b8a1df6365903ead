using System;
using System.Runtime.CompilerServices;

namespace KavriEngine
{
    // The native event queue that other platforms' plug-ins post to; the desktop player has none.
    internal static class KavriEventQueueSystem
    {
        // The address of the global event queue: always zero in the player.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern IntPtr GetGlobalEventQueue();
    }
}
