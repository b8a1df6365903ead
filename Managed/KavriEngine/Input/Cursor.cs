using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>The mouse cursor: its image, whether it shows and whether it is held in the window.</summary>
    public static class Cursor
    {
        /// <summary>
        /// Shows a texture as the cursor with its hotspot (pixels from the top-left corner); a
        /// null texture brings back the default cursor.
        /// </summary>
        public static void SetCursor(Texture2D texture, Vector2 hotspot, CursorMode cursorMode)
        {
            INTERNAL_CALL_SetCursor(texture, ref hotspot, cursorMode);
        }

        /// <summary>Whether the cursor is shown (what the game asked for).</summary>
        public static extern bool visible
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>
        /// How the cursor is held; while the game's window is not active it reads
        /// <see cref="CursorLockMode.None"/>.
        /// </summary>
        public static extern CursorLockMode lockState
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_SetCursor(Texture2D texture, ref Vector2 hotspot,
                                                           CursorMode cursorMode);
    }
}
