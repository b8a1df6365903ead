using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// The window rectangles of the immediate-mode GUI as the layout reads and moves them. (The
    /// automatic layout of controls is not part of this player yet.)
    /// </summary>
    public static class GUILayoutUtility
    {
        internal static Rect GetWindowRect(int windowID) { Rect r; Internal_GetWindowRect(windowID, out r); return r; }
        internal static void MoveWindow(int windowID, Rect r) { INTERNAL_CALL_Internal_MoveWindow(windowID, ref r); }

        /// <summary>The rectangle that encloses every window.</summary>
        public static Rect windowsBounds { get { Rect r; GetWindowsBounds(out r); return r; } }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_GetWindowRect(int windowID, out Rect r);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_MoveWindow(int windowID, ref Rect r);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void GetWindowsBounds(out Rect r);
    }
}
