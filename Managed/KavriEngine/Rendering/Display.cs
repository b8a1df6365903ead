using System;

namespace KavriEngine
{
    /// <summary>
    /// A monitor the game can show on. Not built in this player yet: it holds only the entries
    /// the engine calls when the list of displays changes.
    /// </summary>
    public sealed class Display
    {
        internal static void RecreateDisplayList(IntPtr[] nativeDisplays)
        {
        }

        internal static void FireDisplaysUpdated()
        {
        }
    }
}
