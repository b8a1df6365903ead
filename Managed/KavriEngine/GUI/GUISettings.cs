using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>Settings of the GUI's text cursor.</summary>
    public sealed class GUISettings
    {
        /// <summary>How many times a second the text cursor blinks.</summary>
        public static float cursorFlashSpeed { get { return Internal_GetCursorFlashSpeed(); } }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern float Internal_GetCursorFlashSpeed();
    }
}
