using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>Plays clips at its game object's position, heard through the listener.</summary>
    public sealed class AudioSource : Behaviour
    {
        /// <summary>The volume, 0 to 1.</summary>
        public extern float volume
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>
        /// The pitch; negative plays backwards where the clip allows it; NaN and infinities are refused.
        /// </summary>
        public extern float pitch
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>True to loop the clip.</summary>
        public extern bool loop
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>True to silence the source.</summary>
        public extern bool mute
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The priority, 0 (most important) to 256.</summary>
        public extern int priority
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>How much motion shifts the pitch, 0 to 5.</summary>
        public extern float dopplerLevel
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Within this distance the source is heard at full volume.</summary>
        public extern float minDistance
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Where the roll-off ends (linear and custom) or stops falling.</summary>
        public extern float maxDistance
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The stereo pan of the 2D sound, -1 (left) to 1 (right).</summary>
        public extern float panStereo
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>0 plays the source in 2D, 1 fully in 3D.</summary>
        public extern float spatialBlend
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The spread of a 3D source's sound across the speakers in degrees, 0 to 360.</summary>
        public extern float spread
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>How much of the source reaches reverb zones, 0 to 1.1.</summary>
        public extern float reverbZoneMix
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>How the volume falls with distance.</summary>
        public extern AudioRolloffMode rolloffMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>True to leave out the filters of this game object.</summary>
        public extern bool bypassEffects
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>True to leave out the listener's filters.</summary>
        public extern bool bypassListenerEffects
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>True to leave out reverb zones.</summary>
        public extern bool bypassReverbZones
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>True to play at its own volume whatever the listener's volume.</summary>
        public extern bool ignoreListenerVolume
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>True to go on playing while the listener is paused.</summary>
        public extern bool ignoreListenerPause
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>True to play when the source becomes active.</summary>
        public extern bool playOnAwake
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>When the source measures its velocity.</summary>
        public extern AudioVelocityUpdateMode velocityUpdateMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The mixer group the source plays into; null plays it straight to the listener.</summary>
        public extern KavriEngine.Audio.AudioMixerGroup outputAudioMixerGroup
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>No longer supported: use the distances and <see cref="rolloffMode"/>.</summary>
        [System.Obsolete("minVolume is not supported anymore. Use min-, maxDistance and rolloffMode instead.")]
        public extern float minVolume
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>No longer supported: use the distances and <see cref="rolloffMode"/>.</summary>
        [System.Obsolete("maxVolume is not supported anymore. Use min-, maxDistance and rolloffMode instead.")]
        public extern float maxVolume
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>No longer supported: use the distances and <see cref="rolloffMode"/>.</summary>
        [System.Obsolete("rolloffFactor is not supported anymore. Use min-, maxDistance and rolloffMode instead.")]
        public extern float rolloffFactor
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The clip the source plays; setting another one stops the source.</summary>
        public extern AudioClip clip
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The play position in seconds.</summary>
        public extern float time
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The play position in samples.</summary>
        public extern int timeSamples
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>True while the main clip plays (also while it waits for a scheduled start).</summary>
        public extern bool isPlaying { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Plays the clip now; a paused source resumes.</summary>
        public void Play() { Play(0UL); }

        /// <summary>
        /// Deprecated: plays after <paramref name="delay"/> samples at 44.1 kHz (use <see cref="PlayDelayed"/>).
        /// </summary>
        /// <param name="delay">The delay in samples at 44.1 kHz.</param>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Play(ulong delay);

        /// <summary>Plays the clip after <paramref name="delay"/> seconds.</summary>
        /// <param name="delay">The delay in seconds.</param>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void PlayDelayed(float delay);

        /// <summary>
        /// Plays the clip at the audio clock's <paramref name="time"/> (<see cref="AudioSettings.dspTime"/>).
        /// </summary>
        /// <param name="time">The start time on the audio clock in seconds.</param>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void PlayScheduled(double time);

        /// <summary>Moves a scheduled start to <paramref name="time"/> on the audio clock.</summary>
        /// <param name="time">The start time on the audio clock in seconds.</param>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetScheduledStartTime(double time);

        /// <summary>Stops the clip at <paramref name="time"/> on the audio clock.</summary>
        /// <param name="time">The end time on the audio clock in seconds.</param>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetScheduledEndTime(double time);

        /// <summary>Stops the clip and every one-shot.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Stop();

        /// <summary>Pauses the source; <see cref="Play()"/> or <see cref="UnPause"/> resumes it.</summary>
        public void Pause() { INTERNAL_CALL_Pause(this); }

        /// <summary>Resumes a paused source.</summary>
        public void UnPause() { INTERNAL_CALL_UnPause(this); }

        /// <summary>Plays <paramref name="clip"/> once beside the main clip.</summary>
        /// <param name="clip">The clip; null does nothing.</param>
        public void PlayOneShot(AudioClip clip) { PlayOneShot(clip, 1.0f); }

        /// <summary>Plays <paramref name="clip"/> once beside the main clip at a volume scale.</summary>
        /// <param name="clip">The clip; null does nothing.</param>
        /// <param name="volumeScale">Scales the source's volume for this one-shot.</param>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void PlayOneShot(AudioClip clip, float volumeScale);

        /// <summary>
        /// Plays <paramref name="clip"/> once at full volume from <paramref name="position"/> in
        /// world space (see <see cref="PlayClipAtPoint(AudioClip, Vector3, float)"/>).
        /// </summary>
        /// <param name="clip">The clip to play.</param>
        /// <param name="position">Where the sound comes from, in world space.</param>
        public static void PlayClipAtPoint(AudioClip clip, Vector3 position)
        {
            PlayClipAtPoint(clip, position, 1.0f);
        }

        /// <summary>
        /// Plays <paramref name="clip"/> once from <paramref name="position"/> in world space: a
        /// new game object named "One shot audio" with a fully 3D <see cref="AudioSource"/> plays
        /// it and is destroyed once the clip has played (its length in game time, which runs at
        /// <see cref="Time.timeScale"/>; a scale below 0.01 counts as 0.01). Throws
        /// <see cref="System.ArgumentNullException"/> for a null clip and
        /// <see cref="System.ArgumentException"/> for a position that is not finite, before making
        /// anything.
        /// </summary>
        /// <param name="clip">The clip to play.</param>
        /// <param name="position">Where the sound comes from, in world space.</param>
        /// <param name="volume">The source's volume, 0 to 1.</param>
        public static void PlayClipAtPoint(AudioClip clip, Vector3 position, float volume)
        {
            if (clip == null)
                throw new System.ArgumentNullException("clip", "PlayClipAtPoint needs a clip to play.");
            if (!IsFinite(position.x) || !IsFinite(position.y) || !IsFinite(position.z))
                throw new System.ArgumentException("PlayClipAtPoint needs a finite position, not " + position + ".",
                                                   "position");
            GameObject player = new GameObject("One shot audio");
            player.transform.position = position;
            AudioSource source = player.AddComponent<AudioSource>();
            source.clip = clip;
            source.spatialBlend = 1.0f;
            source.volume = volume;
            source.Play();
            // Destroy counts game time; the clip plays in real time.
            Destroy(player, clip.length * (Time.timeScale < 0.01f ? 0.01f : Time.timeScale));
        }

        static bool IsFinite(float value)
        {
            return !float.IsNaN(value) && !float.IsInfinity(value);
        }

        /// <summary>The last samples the source output, of one output channel.</summary>
        /// <param name="samples">Filled with the samples, oldest first.</param>
        /// <param name="channel">The output channel.</param>
        public void GetOutputData(float[] samples, int channel) { GetOutputDataHelper(samples, channel); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void GetOutputDataHelper(float[] samples, int channel);

        /// <summary>The magnitude spectrum of what the source output lately, of one output channel.</summary>
        /// <param name="samples">Filled with the bins from 0 Hz to half the output rate; its length is a power of
        /// two from 64 to 8192.</param>
        /// <param name="channel">The output channel.</param>
        /// <param name="window">The window the samples go through.</param>
        public void GetSpectrumData(float[] samples, int channel, FFTWindow window)
        {
            GetSpectrumDataHelper(samples, channel, window);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void GetSpectrumDataHelper(float[] samples, int channel, FFTWindow window);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Pause(AudioSource self);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_UnPause(AudioSource self);
    }
}
