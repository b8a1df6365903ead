using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// A texture that plays an Ogg Theora movie from the game's assets. Its sound plays through
    /// <see cref="audioClip"/> on an audio source.
    /// </summary>
    public sealed class MovieTexture : Texture
    {
        MovieTexture() { }

        /// <summary>Starts the movie, or goes on from where it was paused.</summary>
        public void Play() { INTERNAL_CALL_Play(this); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Play(MovieTexture self);

        /// <summary>Stops the movie; the next play starts it from the beginning.</summary>
        public void Stop() { INTERNAL_CALL_Stop(this); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Stop(MovieTexture self);

        /// <summary>Holds the movie at its current picture.</summary>
        public void Pause() { INTERNAL_CALL_Pause(this); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Pause(MovieTexture self);

        /// <summary>The clip that plays the movie's sound; null when the movie has none.</summary>
        public extern AudioClip audioClip { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Whether the movie starts again when it ends.</summary>
        public extern bool loop
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>True while the movie plays.</summary>
        public extern bool isPlaying { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>True when the movie's data could be read and it can play.</summary>
        public extern bool isReadyToPlay { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The movie's length in seconds.</summary>
        public extern float duration { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}
