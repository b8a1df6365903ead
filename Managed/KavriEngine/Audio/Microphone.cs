using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// Records from the audio system's capture devices into clips that scripts can play or read while
    /// they fill. A null or unknown device name means the first device.
    /// </summary>
    public sealed class Microphone
    {
        /// <summary>The capture devices' names, each unique.</summary>
        public static extern string[] devices { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Starts recording into a new clip of one channel.</summary>
        /// <param name="deviceName">The device; null for the first.</param>
        /// <param name="loop">True to go on at the clip's start when it is full.</param>
        /// <param name="lengthSec">The clip's length in seconds, more than 0.</param>
        /// <param name="frequency">The clip's sample rate in Hz, more than 0.</param>
        /// <returns>The clip, or null when recording could not start (logged).</returns>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AudioClip Start(string deviceName, bool loop, int lengthSec, int frequency);

        /// <summary>Stops recording on the device.</summary>
        /// <param name="deviceName">The device; null for the first.</param>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void End(string deviceName);

        /// <summary>True while the device records.</summary>
        /// <param name="deviceName">The device; null for the first.</param>
        /// <returns>Whether it records.</returns>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool IsRecording(string deviceName);

        /// <summary>The sample of the clip the device writes next.</summary>
        /// <param name="deviceName">The device; null for the first.</param>
        /// <returns>The position in samples.</returns>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetPosition(string deviceName);

        /// <summary>The lowest and highest sample rates the device records at.</summary>
        /// <param name="deviceName">The device; null for the first.</param>
        /// <param name="minFreq">The lowest rate in Hz.</param>
        /// <param name="maxFreq">The highest rate in Hz.</param>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void GetDeviceCaps(string deviceName, out int minFreq, out int maxFreq);
    }
}
