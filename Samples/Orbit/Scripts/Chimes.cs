using KavriEngine;

namespace Orbit
{
    // Rings the sun's chime through its audio source: plays it, pauses and resumes it, schedules it
    // on the audio clock, reads its play position, what it last output and the spectrum heard in
    // the sun's reverb zone, and stops it; then plays
    // a clip it makes itself whose PCM reader writes a quiet tone.
    public class Chimes : Lifecycle
    {
        private AudioSource source;
        private int step;
        private int readerCalls;
        private int phase;

        protected override void Start()
        {
            base.Start();
            source = GetComponent<AudioSource>();
            source.Play();
            Log("chime playing: " + source.isPlaying + ", clip '" + source.clip.name + "' of " + source.clip.samples +
                " samples at " + source.clip.frequency + " Hz");
        }

        private void Update()
        {
            ++step;
            if (step == 5)
            {
                source.Pause();
                Log("chime paused at " + source.time.ToString("0.000") + " s, playing: " + source.isPlaying);
            }
            else if (step == 8)
            {
                source.UnPause();
                float[] output = new float[256];
                source.GetOutputData(output, 0);
                float peak = 0;
                foreach (float sample in output)
                    peak = Mathf.Max(peak, Mathf.Abs(sample));
                Log("chime resumed, its last output peaks at " + (peak > 0 ? "more than 0" : "0"));
                float[] spectrum = new float[512];
                AudioListener.GetSpectrumData(spectrum, 0, FFTWindow.Hanning);
                float loudest = 0;
                foreach (float bin in spectrum)
                    loudest = Mathf.Max(loudest, bin);
                AudioReverbZone zone = GetComponent<AudioReverbZone>();
                Log("the sun's reverb zone: preset " + zone.reverbPreset + ", radii " + zone.minDistance + " to " +
                    zone.maxDistance + "; the heard spectrum peaks at " + (loudest > 0 ? "more than 0" : "0"));
            }
            else if (step == 12)
            {
                source.Stop();
                source.PlayScheduled(AudioSettings.dspTime + 0.1);
                Log("chime stopped, then scheduled 0.1 s ahead; playing: " + source.isPlaying);
            }
            else if (step == 16)
            {
                source.Stop();
                AudioClip tone = AudioClip.Create("Tone", 4410, 1, 44100, false, WriteTone);
                source.PlayOneShot(tone, 0.5f);
                Log("made clip '" + tone.name + "' of " + tone.samples + " samples; its reader was called " +
                    readerCalls + " times");
            }
        }

        private void WriteTone(float[] data)
        {
            ++readerCalls;
            for (int i = 0; i < data.Length; ++i, ++phase)
                data[i] = 0.2f * Mathf.Sin(phase * 2 * Mathf.PI * 440 / 44100);
        }
    }
}
