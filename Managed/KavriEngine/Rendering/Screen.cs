using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// The screen and the game's window: sizes, full screen, the modes on offer. Resolution
    /// changes are requested here and take effect at the end of the frame.
    /// </summary>
    public static class Screen
    {
        /// <summary>The display modes the screen offers, with their refresh rates.</summary>
        public static extern Resolution[] resolutions { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The window's size in full screen, else the desktop's, with the refresh rate.</summary>
        public static extern Resolution currentResolution { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Requests a resolution (applied at the end of the frame).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetResolution(int width, int height, bool fullscreen, int preferredRefreshRate);

        /// <summary>The same at the display's default refresh rate.</summary>
        public static void SetResolution(int width, int height, bool fullscreen)
        {
            SetResolution(width, height, fullscreen, 0);
        }

        /// <summary>The game's width in pixels.</summary>
        public static extern int width { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The game's height in pixels.</summary>
        public static extern int height { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The screen's pixels per inch (0 when not known).</summary>
        public static extern float dpi { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Whether the game is full screen; setting it requests the switch.</summary>
        public static extern bool fullScreen
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether auto-rotation may turn the screen upright.</summary>
        public static extern bool autorotateToPortrait
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether auto-rotation may turn the screen upside down.</summary>
        public static extern bool autorotateToPortraitUpsideDown
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether auto-rotation may turn the screen left.</summary>
        public static extern bool autorotateToLandscapeLeft
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether auto-rotation may turn the screen right.</summary>
        public static extern bool autorotateToLandscapeRight
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The screen's orientation; setting it records a request (a desktop screen does not turn).</summary>
        public static extern ScreenOrientation orientation
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Kept for mobile scripts: always -1 here, and setting it does nothing.</summary>
        public static extern int sleepTimeout
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
