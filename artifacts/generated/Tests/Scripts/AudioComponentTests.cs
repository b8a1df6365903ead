using System;
using KavriEngine;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    // A script filter that doubles every sample it is handed.
    public class SampleDoubler : MonoBehaviour
    {
        private void OnAudioFilterRead(float[] data, int channels)
        {
            for (int i = 0; i < data.Length; ++i)
                data[i] *= 2;
        }
    }

    // A script filter that doubles its samples and notes the managed threads it ran on.
    public class ThreadNotingDoubler : MonoBehaviour
    {
        public static int MainThread;
        public static int Calls;
        public static int CallsOnMain;

        private void OnAudioFilterRead(float[] data, int channels)
        {
            ++Calls;
            if (System.Threading.Thread.CurrentThread.ManagedThreadId == MainThread)
                ++CallsOnMain;
            for (int i = 0; i < data.Length; ++i)
                data[i] *= 2;
        }
    }

    // Audio sources, clips and filters as scripts drive them; the native test renders the mix
    // between the calls.
    public static class AudioComponentTests
    {
        static GameObject s_Speaker;
        static GameObject s_Ears;
        static int s_ReaderCalls;

        // A clip of 4800 samples of 0.25 at 48 kHz that the script fills with SetData.
        public static AudioClip SteadyClip(out bool written)
        {
            AudioClip clip = AudioClip.Create("Steady", 4800, 1, 48000, false);
            float[] data = new float[4800];
            for (int i = 0; i < data.Length; ++i)
                data[i] = 0.25f;
            written = clip.SetData(data, 0);
            return clip;
        }

        // A source looping the steady clip.
        public static string PlaySteadyClip()
        {
            s_Speaker = Scene.CreateGameObject("Speaker");
            AudioSource source = s_Speaker.AddComponent<AudioSource>();
            bool written;
            AudioClip clip = SteadyClip(out written);
            source.clip = clip;
            source.loop = true;
            source.Play();
            return written + " " + source.isPlaying + " " + clip.samples + " " + clip.channels + " " + clip.frequency;
        }

        public static string AddDoubler()
        {
            s_Speaker.AddComponent<SampleDoubler>();
            return "added";
        }

        public static string AddThreadNotingDoubler()
        {
            ThreadNotingDoubler.MainThread = System.Threading.Thread.CurrentThread.ManagedThreadId;
            ThreadNotingDoubler.Calls = 0;
            ThreadNotingDoubler.CallsOnMain = 0;
            s_Speaker.AddComponent<ThreadNotingDoubler>();
            return "added";
        }

        public static string DoublerCalls()
        {
            return ThreadNotingDoubler.Calls + " " + ThreadNotingDoubler.CallsOnMain;
        }

        public static string Finish()
        {
            Object.DestroyImmediate(s_Speaker);
            return "done";
        }

        // Sets the time scale, and fixed steps of a tenth of a frame: a delayed destruction counts
        // from the fixed clock where it trails the frame clock, so the steps keep that within a
        // tenth of a frame. The next frame's fixed steps catch up before the clip plays.
        static string ScaleTime(float timeScale)
        {
            Time.timeScale = timeScale;
            Time.fixedDeltaTime = timeScale / 600;
            return "scaled";
        }

        public static string ScaleTime1() { return ScaleTime(1); }
        public static string ScaleTime2() { return ScaleTime(2); }
        public static string ScaleTimeHalf() { return ScaleTime(0.5f); }
        public static string ScaleTimeTiny() { return ScaleTime(0.005f); }

        // PlayClipAtPoint of a clip of 4300 samples at 48 kHz (0.089 s: 5.34 frames of 1/60 s of
        // real time) from (1, 2, 3) at half volume; what the temporary object holds.
        public static string PlayKnockAtPoint()
        {
            AudioClip clip = AudioClip.Create("Knock", 4300, 1, 48000, false);
            float[] data = new float[4300];
            for (int i = 0; i < data.Length; ++i)
                data[i] = 0.25f;
            clip.SetData(data, 0);
            AudioSource.PlayClipAtPoint(clip, new Vector3(1, 2, 3), 0.5f);
            GameObject player = GameObject.Find("One shot audio");
            AudioSource source = player.GetComponent<AudioSource>();
            return Scene.Text(player.transform.position) + " " + source.clip.name + " " + source.volume + " " +
                   source.spatialBlend + " " + source.isPlaying + " " + source.loop;
        }

        public static string OneShotPlayerAlive()
        {
            return (GameObject.Find("One shot audio") != null).ToString();
        }

        public static string RestoreTimeScale()
        {
            Time.timeScale = 1;
            Time.fixedDeltaTime = 0.02f;
            return "restored";
        }

        // A clip whose reader writes an index ramp; the samples read back are what it wrote.
        public static string ClipFromAReader()
        {
            s_ReaderCalls = 0;
            int next = 0;
            AudioClip clip = AudioClip.Create("Ramp", 10000, 1, 48000, false, delegate(float[] data)
            {
                ++s_ReaderCalls;
                for (int i = 0; i < data.Length; ++i)
                    data[i] = (next++) / 10000.0f;
            });
            float[] back = new float[10000];
            clip.GetData(back, 0);
            bool same = true;
            for (int i = 0; i < back.Length; ++i)
                same &= Math.Abs(back[i] - i / 10000.0f) < 1e-6f;
            return same + " " + (s_ReaderCalls > 1) + " " + clip.length;
        }

        // A source playing a clip whose reader writes a ramp: frame k is k / 10000.
        public static string PlayRamp()
        {
            int next = 0;
            AudioClip clip = AudioClip.Create("Ramp", 10000, 1, 48000, false, delegate(float[] data)
            {
                for (int i = 0; i < data.Length; ++i)
                    data[i] = (next++) / 10000.0f;
            });
            s_Speaker = Scene.CreateGameObject("Ramp");
            AudioSource source = s_Speaker.AddComponent<AudioSource>();
            source.clip = clip;
            source.Play();
            return source.isPlaying.ToString();
        }

        static int s_StreamAt;
        static int s_StreamReads;
        static string s_StreamJumps;

        // What the streamed cosine holds at frame k: 0.5 cos(2 pi 440 k / 48000).
        public static float StreamedCosine(int k)
        {
            return 0.5f * (float)Math.Cos(2.0 * Math.PI * 440.0 * k / 48000.0);
        }

        // A source looping a streamed clip of 4800 frames whose reader computes a cosine from
        // where it was told reading goes on.
        public static string PlayStreamedCosine()
        {
            s_StreamAt = 0;
            s_StreamReads = 0;
            s_StreamJumps = "";
            AudioClip clip = AudioClip.Create("StreamedCosine", 4800, 1, 48000, true, delegate(float[] data)
            {
                ++s_StreamReads;
                for (int i = 0; i < data.Length; ++i)
                    data[i] = StreamedCosine(s_StreamAt++);
            }, delegate(int position)
            {
                s_StreamJumps += " " + position;
                s_StreamAt = position;
            });
            s_Speaker = Scene.CreateGameObject("Stream");
            AudioSource source = s_Speaker.AddComponent<AudioSource>();
            source.clip = clip;
            source.loop = true;
            source.Play();
            return s_StreamReads + " " + source.isPlaying;
        }

        // Whether the reader was asked while the stream played, and the positions it was told of.
        public static string StreamedCosineReads()
        {
            return (s_StreamReads > 1) + " jumps:" + s_StreamJumps;
        }

        // Playing, pausing, the play position and stopping, from a script.
        // Clip shapes past what a clip may hold are refused with an argument exception; a good one is
        // made as asked.
        public static string HostileClipShapes()
        {
            int[][] shapes =
            {
                new[] { 100, 1, int.MaxValue }, new[] { 100, 1000, 44100 }, new[] { 100, int.MaxValue, 44100 },
                new[] { int.MaxValue, 2, 44100 }, new[] { 1000, 2, 48000 }
            };
            string seen = "";
            foreach (int[] shape in shapes)
            {
                try
                {
                    AudioClip clip = AudioClip.Create("Shaped", shape[0], shape[1], shape[2], false);
                    seen += clip.samples + "/" + clip.channels + "/" + clip.frequency + " ";
                    Object.DestroyImmediate(clip);
                }
                catch (ArgumentException)
                {
                    seen += "refused ";
                }
            }
            return seen.TrimEnd();
        }

        // Times and delays past their range: the playing time stays within the clip, the echo's
        // delay within 10 to 5000 ms, and schedules of NaN or infinity leave the source sound.
        public static string HostileTimesAndDelays()
        {
            GameObject carrier = new GameObject("Hostile times");
            AudioSource source = carrier.AddComponent<AudioSource>();
            source.clip = AudioClip.Create("Second", 44100, 1, 44100, false);
            source.Play();
            string seen = "";
            foreach (float time in new[] { float.NaN, -1f, 1e30f })
            {
                source.time = time;
                float read = source.time;
                seen += (read >= 0 && !float.IsInfinity(read)) + " ";
            }
            source.PlayScheduled(double.NaN);
            source.SetScheduledStartTime(double.NegativeInfinity);
            source.SetScheduledEndTime(double.PositiveInfinity);
            seen += source.isPlaying + " ";
            AudioEchoFilter echo = carrier.AddComponent<AudioEchoFilter>();
            echo.delay = 1e30f;
            seen += echo.delay + " ";
            echo.delay = float.NaN;
            seen += echo.delay;
            Object.DestroyImmediate(source.clip);
            Object.DestroyImmediate(carrier);
            return seen;
        }

        public static string PlayPauseAndStop()
        {
            GameObject speaker = Scene.CreateGameObject("Speaker");
            AudioSource source = speaker.AddComponent<AudioSource>();
            source.PlayOneShot(null);
            string seen = source.isPlaying + " " + source.time;
            AudioClip clip = AudioClip.Create("Quiet", 48000, 1, 48000, false);
            source.clip = clip;
            source.pitch = float.NaN;
            source.time = 0.5f;
            seen += " " + source.pitch + " " + source.timeSamples;
            source.PlayDelayed(-1);
            seen += " " + source.isPlaying;
            source.Pause();
            seen += " " + source.isPlaying;
            source.Stop();
            seen += " " + source.isPlaying;
            Object.DestroyImmediate(speaker);
            // The gone volume properties answer 0 (with their error) even on a destroyed source.
#pragma warning disable 618
            seen += " " + (source.minVolume + source.maxVolume + source.rolloffFactor);
            source.rolloffFactor = 2;
#pragma warning restore 618
            return seen;
        }

        // Asks the user's leave to record; the answer comes as the dialog would give it.
        public static string AskForTheMicrophone()
        {
            AsyncOperation request = Application.RequestUserAuthorization(UserAuthorization.Microphone);
            return request.isDone + " " + Application.HasUserAuthorization(UserAuthorization.Microphone);
        }

        // The devices, a recording into a clip named "Microphone", and its end.
        public static string Microphones()
        {
            string[] devices = Microphone.devices;
            string seen = devices.Length + (devices.Length > 0 ? " " + devices[0] : "");
            AudioClip clip = Microphone.Start(null, false, 1, 8000);
            seen += " " + (clip == null ? "null" : clip.name + " " + clip.samples) + " " + Microphone.IsRecording(null);
            int minimum, maximum;
            Microphone.GetDeviceCaps("Nobody", out minimum, out maximum);
            Microphone.End(null);
            seen += " " + minimum + " " + maximum + " " + Microphone.IsRecording(null) + " " +
                    Microphone.GetPosition(null);
            if (clip != null)
                Object.DestroyImmediate(clip);
            return seen;
        }

        // A source looping a 1500 Hz sine of amplitude 0.5 (bin 64 of 1024 at 48 kHz).
        public static string PlaySine()
        {
            s_Speaker = Scene.CreateGameObject("Sine");
            AudioSource source = s_Speaker.AddComponent<AudioSource>();
            source.clip = SineClip(1500);
            source.loop = true;
            source.Play();
            return source.isPlaying.ToString();
        }

        // A second of a sine of amplitude 0.5 at 48 kHz, filled with SetData.
        static AudioClip SineClip(double frequency)
        {
            AudioClip clip = AudioClip.Create("Sine", 48000, 1, 48000, false);
            float[] data = new float[48000];
            for (int i = 0; i < data.Length; ++i)
                data[i] = 0.5f * (float)Math.Sin(2 * Math.PI * frequency * i / 48000.0);
            clip.SetData(data, 0);
            return clip;
        }

        // A 3D source looping a 1000 Hz sine on a rigid body 10 m ahead of the listener, the body
        // moving away at 34 m/s (no step moves it: only its velocity says it moves).
        public static string PlayToneOnAMovingBody()
        {
            s_Speaker = Scene.CreateGameObject("Body");
            Rigidbody body = MoveAlongZ(s_Speaker, 34);
            return body.velocity.z + " " + PlayToneAt10(s_Speaker);
        }

        // The same tone standing still, and a listener on a rigid body at the origin moving
        // towards it at 34 m/s (again only its velocity says so).
        public static string PlayToneToAListenerOnAMovingBody()
        {
            s_Ears = Scene.CreateGameObject("Ears");
            Rigidbody body = MoveAlongZ(s_Ears, 34);
            s_Ears.AddComponent<AudioListener>().velocityUpdateMode = AudioVelocityUpdateMode.Fixed;
            s_Speaker = Scene.CreateGameObject("Still");
            return body.velocity.z + " " + PlayToneAt10(s_Speaker);
        }

        static Rigidbody MoveAlongZ(GameObject target, float speed)
        {
            Rigidbody body = target.AddComponent<Rigidbody>();
            body.useGravity = false;
            body.velocity = new Vector3(0, 0, speed);
            return body;
        }

        // Plays a 3D 1000 Hz sine looping from 10 m ahead (inside its minimum distance: no roll-off).
        static bool PlayToneAt10(GameObject speaker)
        {
            speaker.transform.position = new Vector3(0, 0, 10);
            AudioSource source = speaker.AddComponent<AudioSource>();
            source.clip = SineClip(1000);
            source.loop = true;
            source.spatialBlend = 1;
            source.minDistance = 100;
            source.Play();
            return source.isPlaying;
        }

        public static string FinishListener()
        {
            Object.DestroyImmediate(s_Ears);
            return Finish();
        }

        // The sine's bin in the source's and the listener's spectra, the listener's output peak,
        // and the refusals: a length that is no power of two, an output channel that is not there.
        public static string ReadSpectra()
        {
            AudioSource source = s_Speaker.GetComponent<AudioSource>();
            float[] bins = new float[1024];
            source.GetSpectrumData(bins, 0, FFTWindow.Hanning);
            string seen = bins[64].ToString("F2") + " " + bins[200].ToString("F2");
            float[] all = new float[1024];
            AudioListener.GetSpectrumData(all, 1, FFTWindow.BlackmanHarris);
            seen += " " + all[64].ToString("F2");
            float[] output = new float[512];
            AudioListener.GetOutputData(output, 0);
            float peak = 0;
            foreach (float v in output)
                peak = Math.Max(peak, Math.Abs(v));
            seen += " " + peak.ToString("F2");
            float[] odd = new float[100];
            odd[0] = -1;
            source.GetSpectrumData(odd, 0, FFTWindow.Rectangular);
            seen += " " + odd[0];
            try
            {
                AudioListener.GetOutputData(output, 7);
                seen += " no exception";
            }
            catch (ArgumentException e)
            {
                seen += " " + e.Message;
            }
            return seen;
        }

        // A reverb zone's properties: its defaults, clamps and presets.
        public static string ReverbZone()
        {
            GameObject holder = Scene.CreateGameObject("Zone");
            AudioReverbZone zone = holder.AddComponent<AudioReverbZone>();
            string seen = zone.minDistance + " " + zone.maxDistance + " " + zone.reverbPreset + " " + zone.decayTime;
            zone.minDistance = 20;
            zone.maxDistance = 5;
            zone.room = -20000;
            seen += " " + zone.maxDistance + " " + zone.room;
            zone.reverbPreset = AudioReverbPreset.Hangar;
            seen += " " + zone.room + " " + zone.decayTime;
            zone.reverbPreset = AudioReverbPreset.User;
            zone.decayTime = 50;
            zone.LFReference = 5000;
            seen += " " + zone.decayTime + " " + zone.LFReference + " " + zone.roomRolloffFactor;
            Object.DestroyImmediate(holder);
            return seen;
        }
    }
}
