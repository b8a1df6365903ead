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

        static GameObject s_Speaker;

        // A source looping a steady 0.25 routed to "Music", which the "Quiet" snapshot lowers by
        // 20 dB; the obsolete volume properties answer 0.
        public static string RouteToMusic()
        {
            AudioMixer mixer = Mixer();
            AudioMixerGroup music = mixer.FindMatchingGroups("Music")[0];
            s_Speaker = Scene.CreateGameObject("Speaker");
            AudioSource source = s_Speaker.AddComponent<AudioSource>();
            bool written;
            source.clip = AudioComponentTests.SteadyClip(out written);
            source.loop = true;
            bool unrouted = source.outputAudioMixerGroup == null;
            source.outputAudioMixerGroup = music;
            mixer.FindSnapshot("Quiet").TransitionTo(0f);
            source.Play();
#pragma warning disable 618
            float obsolete = source.minVolume + source.maxVolume + source.rolloffFactor;
            source.minVolume = 1f;
            source.maxVolume = 1f;
            source.rolloffFactor = 1f;
#pragma warning restore 618
            return unrouted + " " + (source.outputAudioMixerGroup == music) + " " + source.outputAudioMixerGroup.name +
                   " " + obsolete;
        }

        // The source leaves the mixer: it plays straight to the listener again.
        public static string Unroute()
        {
            AudioSource source = s_Speaker.GetComponent<AudioSource>();
            source.outputAudioMixerGroup = null;
            return (source.outputAudioMixerGroup == null).ToString();
        }

        public static string RemoveSpeaker()
        {
            Object.DestroyImmediate(s_Speaker);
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
