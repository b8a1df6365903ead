using System;
using KavriEngine;
using KavriEngine.Audio;

namespace MixerTests
{
    // Plays a streamed sine that its reader computes as the clip plays (0.5 sin(2 pi 480 k / rate)
    // at frame k, a second long, looping) through the mixer group "Music". After a second of game
    // time the "Lowered" snapshot takes the group down by 6 dB; after two the game quits. Game
    // time steps a fixed 1/50 second a frame.
    public class StreamThroughMixer : MonoBehaviour
    {
        const float Amplitude = 0.5f;
        const double Frequency = 480.0;

        int m_Rate;
        int m_At;
        int m_Reads;
        string m_Jumps = "";
        bool m_Lowered;
        AudioMixer m_Mixer;

        void Awake()
        {
            Time.captureFramerate = 50;
        }

        void Start()
        {
            m_Rate = AudioSettings.outputSampleRate;
            m_Mixer = Resources.Load("Audio/Stream") as AudioMixer;
            if (m_Mixer == null)
            {
                Debug.LogError("[MixerStream] the mixer 'Audio/Stream' is missing");
                return;
            }
            AudioClip clip = AudioClip.Create("Procedural", m_Rate, 1, m_Rate, true, Read, Jump);
            AudioSource source = GetComponent<AudioSource>();
            source.clip = clip;
            source.outputAudioMixerGroup = m_Mixer.FindMatchingGroups("Music")[0];
            source.Play();
            Debug.Log("[MixerStream] playing '" + clip.name + "' at " + m_Rate + " Hz through group '" +
                      source.outputAudioMixerGroup.name + "'; reads before playing: " + m_Reads);
        }

        void Read(float[] data)
        {
            ++m_Reads;
            for (int i = 0; i < data.Length; ++i, ++m_At)
                data[i] = Amplitude * (float)Math.Sin(2.0 * Math.PI * Frequency * m_At / m_Rate);
        }

        void Jump(int position)
        {
            m_Jumps += " " + position;
            m_At = position;
        }

        void Update()
        {
            if (m_Mixer == null)
                return;
            if (!m_Lowered && Time.time >= 1.0f)
            {
                m_Lowered = true;
                m_Mixer.FindSnapshot("Lowered").TransitionTo(0f);
                Debug.Log("[MixerStream] lowered at game time " + Time.time.ToString("0.00"));
            }
            else if (Time.time >= 2.0f)
            {
                Debug.Log("[MixerStream] quitting at game time " + Time.time.ToString("0.00") + " after " +
                          (m_Reads > 1 ? "many reads" : "no reads") + "; jumps:" + m_Jumps);
                Application.Quit();
                enabled = false;
            }
        }
    }
}
