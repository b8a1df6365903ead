using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// The ears of the scene. Its static members are the whole game's: the master volume and the pause of
    /// everything audio sources play.
    /// </summary>
    public sealed class AudioListener : Behaviour
    {
        /// <summary>The master volume, 0 to 1; without a running audio system setting it does nothing.</summary>
        public static extern float volume
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>When the listener measures its velocity.</summary>
        public extern AudioVelocityUpdateMode velocityUpdateMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Pauses the game's audio; the audio clock stands still meanwhile.</summary>
        public static extern bool pause
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The last samples of the whole output, of one output channel.</summary>
        /// <param name="samples">Filled with the samples, oldest first.</param>
        /// <param name="channel">The output channel.</param>
        public static void GetOutputData(float[] samples, int channel) { GetOutputDataHelper(samples, channel); }

        /// <summary>The magnitude spectrum of the whole output lately, of one output channel.</summary>
        /// <param name="samples">Filled with the bins from 0 Hz to half the output rate; its length is a power of
        /// two from 64 to 8192.</param>
        /// <param name="channel">The output channel.</param>
        /// <param name="window">The window the samples go through.</param>
        public static void GetSpectrumData(float[] samples, int channel, FFTWindow window)
        {
            GetSpectrumDataHelper(samples, channel, window);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void GetOutputDataHelper(float[] samples, int channel);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void GetSpectrumDataHelper(float[] samples, int channel, FFTWindow window);
    }
}
