using System;
using KavriEngine;
using KavriEngine.Audio;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    // A mixer that the native test made, driven from a script: exposed parameters, snapshots and
    // groups by name, and the checks of a weighted transition.
    public static class AudioMixerTests
    {
        static AudioMixer Mixer()
        {
            AudioMixer[] mixers = Object.FindObjectsOfType<AudioMixer>();
            return mixers.Length == 1 ? mixers[0] : null;
        }

        public static string SetMusicVolume()
        {
            AudioMixer mixer = Mixer();
            float before;
            bool read = mixer.GetFloat("MusicVolume", out before);
            bool set = mixer.SetFloat("MusicVolume", -12f);
            float still;
            mixer.GetFloat("MusicVolume", out still);
            return read + " " + before + " " + set + " " + still + " " + mixer.SetFloat("Nothing", 1f);
        }

        public static string ReadMusicVolume()
        {
            float value;
            bool read = Mixer().GetFloat("MusicVolume", out value);
            return read + " " + value;
        }

        public static string NamesAndOwners()
        {
            AudioMixer mixer = Mixer();
            AudioMixerSnapshot quiet = mixer.FindSnapshot("Quiet");
            AudioMixerGroup[] music = mixer.FindMatchingGroups("Music");
            AudioMixerGroup[] all = mixer.FindMatchingGroups("");
            return quiet.name + " " + (quiet.audioMixer == mixer) + " " + (mixer.FindSnapshot("quiet") == null) + " " +
                   music.Length + " " + music[0].name + " " + (music[0].audioMixer == mixer) + " " + all.Length + " " +
                   all[0].name + " " + (mixer.outputAudioMixerGroup == null);
        }

        public static string TransitionBadly()
        {
            AudioMixer mixer = Mixer();
            AudioMixerSnapshot quiet = mixer.FindSnapshot("Quiet");
            mixer.TransitionToSnapshots(new[] { quiet }, new[] { 1f, 2f }, 0f);
            return "done";
        }

        public static string TransitionToQuiet()
        {
            Mixer().FindSnapshot("Quiet").TransitionTo(0f);
            return "done";
        }

        public static string NullMixer()
        {
            try
            {
                AudioMixer mixer = Mixer();
                Object.DestroyImmediate(mixer, true);
                mixer.SetFloat("MusicVolume", 1f);
                return "no exception";
            }
            catch (NullReferenceException)
            {
                return "NullReferenceException";
            }
        }
    }
}
