using System;

namespace KavriBindingTests
{
    // What a script audio callback does with the sample array it is handed: reads it as a PCM
    // reader's caller would, or changes it in place as a DSP filter does.
    public static class AudioScriptBufferReaders
    {
        // The length the script sees, the sum of the samples it iterates, and whether the element
        // just past that length is refused.
        public static string Describe(float[] samples)
        {
            float total = 0;
            foreach (float sample in samples)
                total += sample;
            string past;
            try
            {
                past = samples[samples.Length].ToString();
            }
            catch (IndexOutOfRangeException)
            {
                past = "refused";
            }
            return samples.Length + " " + total + " " + past;
        }

        // A filter: every visible sample times the gain.
        public static void Scale(float[] samples, float gain)
        {
            for (int i = 0; i < samples.Length; ++i)
                samples[i] *= gain;
        }
    }
}
