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
    }
}
