using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// A texture that shows the frames of a camera attached to the computer. The device, size and
    /// frame rate asked for count from the next <see cref="Play"/>; the camera delivers frames in
    /// its own size, which <see cref="Texture.width"/> and <see cref="Texture.height"/> then report.
    /// </summary>
    public sealed class WebCamTexture : Texture
    {
        /// <summary>A texture of that device, asking for that size and frame rate.</summary>
        /// <param name="deviceName">The device's name; empty for the first camera.</param>
        /// <param name="requestedWidth">The width asked for; 0 for the device's largest.</param>
        /// <param name="requestedHeight">The height asked for; 0 for the device's largest.</param>
        /// <param name="requestedFPS">The frame rate asked for; 0 for the device's.</param>
        public WebCamTexture(string deviceName, int requestedWidth, int requestedHeight, int requestedFPS)
        {
            Internal_CreateWebCamTexture(this, deviceName, requestedWidth, requestedHeight, (float)requestedFPS);
        }

        /// <summary>The same at the device's frame rate.</summary>
        public WebCamTexture(string deviceName, int requestedWidth, int requestedHeight)
            : this(deviceName, requestedWidth, requestedHeight, 0) { }

        /// <summary>The same at the device's size and frame rate.</summary>
        public WebCamTexture(string deviceName) : this(deviceName, 0, 0, 0) { }

        /// <summary>The first camera, asking for that size and frame rate.</summary>
        public WebCamTexture(int requestedWidth, int requestedHeight, int requestedFPS)
            : this("", requestedWidth, requestedHeight, requestedFPS) { }

        /// <summary>The first camera at that size.</summary>
        public WebCamTexture(int requestedWidth, int requestedHeight) : this("", requestedWidth, requestedHeight, 0) { }

        /// <summary>The first camera at its own size and frame rate.</summary>
        public WebCamTexture() : this("", 0, 0, 0) { }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_CreateWebCamTexture(WebCamTexture self, string device, int requestedWidth,
                                                        int requestedHeight, float requestedFPS);

        /// <summary>Opens the camera and starts taking frames.</summary>
        public void Play() { INTERNAL_CALL_Play(this); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Play(WebCamTexture self);

        /// <summary>Stops taking frames; the last one stays.</summary>
        public void Pause() { INTERNAL_CALL_Pause(this); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Pause(WebCamTexture self);

        /// <summary>Closes the camera.</summary>
        public void Stop() { INTERNAL_CALL_Stop(this); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Stop(WebCamTexture self);

        /// <summary>True while the camera delivers frames.</summary>
        public extern bool isPlaying { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The camera's name; it counts from the next play.</summary>
        public extern string deviceName
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The frame rate asked for.</summary>
        public extern float requestedFPS
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The width asked for.</summary>
        public extern int requestedWidth
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The height asked for.</summary>
        public extern int requestedHeight
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The cameras attached to the computer, each with a unique name.</summary>
        public static extern WebCamDevice[] devices { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The colour of a pixel of the current frame; clear black when none can be read.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Color GetPixel(int x, int y);

        /// <summary>The pixels of the whole current frame.</summary>
        public Color[] GetPixels() { return GetPixels(0, 0, width, height); }

        /// <summary>The pixels of a block of the current frame, row by row.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Color[] GetPixels(int x, int y, int blockWidth, int blockHeight);

        /// <summary>The pixels of the current frame as 32-bit colours, in a new array.</summary>
        public Color32[] GetPixels32() { return GetPixels32(null); }

        /// <summary>
        /// The pixels of the current frame as 32-bit colours, into <paramref name="colors"/> when it
        /// is given (its length must be width times height), else into a new array.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Color32[] GetPixels32(Color32[] colors);

        /// <summary>The clockwise angle by which the frame must be turned to stand upright.</summary>
        public extern int videoRotationAngle { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Whether the frame is upside down.</summary>
        public extern bool videoVerticallyMirrored { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>True when a new frame arrived this frame.</summary>
        public extern bool didUpdateThisFrame { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}
