using System;
using KavriEngine;

namespace KavriBindingTests
{
    // The audio settings and the listener's game-wide values as scripts read and change them.
    public static class AudioSettingsTests
    {
        static int s_Changes;
        static string s_LastChange = "";

        static void Changed(bool deviceWasChanged)
        {
            ++s_Changes;
            s_LastChange = deviceWasChanged.ToString();
        }

        // The configuration, a reset with a new rate and block length, and the change event.
        public static string Configuration()
        {
            AudioConfiguration config = AudioSettings.GetConfiguration();
            string seen = config.speakerMode + " " + config.sampleRate + " " + config.dspBufferSize + " " +
                config.numRealVoices + " " + config.numVirtualVoices + " " + AudioSettings.driverCapabilities;
            AudioSettings.OnAudioConfigurationChanged += Changed;
            config.sampleRate = 22050;
            config.dspBufferSize = 512;
            bool reset = AudioSettings.Reset(config);
            AudioSettings.OnAudioConfigurationChanged -= Changed;
            int length, count;
            AudioSettings.GetDSPBufferSize(out length, out count);
            seen += "|" + reset + " " + AudioSettings.outputSampleRate + " " + length + " " + count + " " + s_Changes +
                " " + s_LastChange;
            AudioSettings.outputSampleRate = 44100;
            seen += "|" + AudioSettings.outputSampleRate + " " + AudioSettings.GetConfiguration().dspBufferSize;
            return seen;
        }

        // Volume and pause; the audio clock stands still while paused.
        public static string ListenerAndClock()
        {
            AudioListener.volume = 0.25f;
            string seen = AudioListener.volume + " " + AudioListener.pause;
            AudioListener.pause = true;
            double paused = AudioSettings.dspTime;
            seen += " " + AudioListener.pause + " " + (AudioSettings.dspTime == paused);
            AudioListener.pause = false;
            AudioListener.volume = 1;
            return seen;
        }
    }
}
