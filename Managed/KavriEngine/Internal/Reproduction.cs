using System.Runtime.CompilerServices;

namespace KavriEngineInternal
{
    /// <summary>Calls that only internal development builds carry out.</summary>
    public static class Reproduction
    {
        /// <summary>Throws in the player: there is no reproduction capture.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CaptureScreenshot();
    }
}
