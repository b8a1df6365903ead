using System;
using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// A monitor the game can show on. Display 0 is the main window's; scripts activate the
    /// others, place their windows and ask which display lies under a mouse position.
    /// </summary>
    public sealed class Display
    {
        private readonly int m_Index;

        private Display(int index) { m_Index = index; }

        /// <summary>Every display the engine found, ordered left to right.</summary>
        public static Display[] displays = new Display[] { new Display(0) };

        private static Display s_Main = displays[0];

        /// <summary>The main display (the main window's).</summary>
        public static Display main { get { return s_Main; } }

        /// <summary>Called when the list of displays changes.</summary>
        public static event DisplaysUpdatedDelegate onDisplaysUpdated;

        /// <summary>The handler type of <see cref="onDisplaysUpdated"/>.</summary>
        public delegate void DisplaysUpdatedDelegate();

        /// <summary>The monitor's width in pixels.</summary>
        public int systemWidth { get { int w = 0, h = 0; GetSystemExtImpl(m_Index, out w, out h); return w; } }

        /// <summary>The monitor's height in pixels.</summary>
        public int systemHeight { get { int w = 0, h = 0; GetSystemExtImpl(m_Index, out w, out h); return h; } }

        /// <summary>The width the display renders at (the monitor's on this platform).</summary>
        public int renderingWidth { get { int w = 0, h = 0; GetRenderingExtImpl(m_Index, out w, out h); return w; } }

        /// <summary>The height the display renders at (the monitor's on this platform).</summary>
        public int renderingHeight { get { int w = 0, h = 0; GetRenderingExtImpl(m_Index, out w, out h); return h; } }

        /// <summary>The display's colour buffer (none on this platform).</summary>
        public RenderBuffer colorBuffer
        {
            get { RenderBuffer color, depth; GetRenderingBuffersImpl(m_Index, out color, out depth); return color; }
        }

        /// <summary>The display's depth buffer (none on this platform).</summary>
        public RenderBuffer depthBuffer
        {
            get { RenderBuffer color, depth; GetRenderingBuffersImpl(m_Index, out color, out depth); return depth; }
        }

        /// <summary>Starts showing the display at its monitor's size.</summary>
        public void Activate() { ActivateDisplayImpl(m_Index, 0, 0, 60); }

        /// <summary>Starts showing the display at the given size and refresh rate.</summary>
        public void Activate(int width, int height, int refreshRate)
        {
            ActivateDisplayImpl(m_Index, width, height, refreshRate);
        }

        /// <summary>Moves and sizes the display's window (x and y from the monitor's corner).</summary>
        public void SetParams(int width, int height, int x, int y) { SetParamsImpl(m_Index, width, height, x, y); }

        /// <summary>Sets the size the display renders at (no effect on this platform).</summary>
        public void SetRenderingResolution(int w, int h) { SetRenderingResolutionImpl(m_Index, w, h); }

        /// <summary>
        /// The display under a screen position (pixels, y up from display 0's bottom) as z, with the
        /// position relative to that display's bottom-left corner as x and y; the position itself
        /// and display 0 when no active display holds it.
        /// </summary>
        public static Vector3 RelativeMouseAt(Vector3 inputMouseCoordinates)
        {
            int x = (int)inputMouseCoordinates.x, y = (int)inputMouseCoordinates.y;
            int relativeX = x, relativeY = y;
            int display = RelativeMouseAtImpl(x, y, out relativeX, out relativeY);
            return new Vector3(relativeX, relativeY, display);
        }

        // Called by the engine at start-up with the display indices 0 .. count - 1.
        private static void RecreateDisplayList(int[] nativeDisplays)
        {
            Display[] list = new Display[nativeDisplays.Length];
            for (int i = 0; i < nativeDisplays.Length; ++i)
                list[i] = new Display(nativeDisplays[i]);
            displays = list;
            s_Main = list.Length > 0 ? list[0] : new Display(0);
        }

        private static void FireDisplaysUpdated()
        {
            if (onDisplaysUpdated != null)
                onDisplaysUpdated();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void GetSystemExtImpl(int display, out int width, out int height);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void GetRenderingExtImpl(int display, out int width, out int height);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void GetRenderingBuffersImpl(int display, out RenderBuffer color, out RenderBuffer depth);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void SetRenderingResolutionImpl(int display, int w, int h);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void ActivateDisplayImpl(int display, int width, int height, int refreshRate);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void SetParamsImpl(int display, int width, int height, int x, int y);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int RelativeMouseAtImpl(int x, int y, out int relativeX, out int relativeY);
    }
}
