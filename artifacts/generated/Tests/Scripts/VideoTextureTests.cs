using System;
using KavriEngine;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    // Movie textures the native test made and web camera textures made here over the test's
    // capture back-end: their play, pause and stop, settings, device list and pixels.
    public static class VideoTextureTests
    {
        static MovieTexture Movie()
        {
            MovieTexture[] movies = Object.FindObjectsOfType<MovieTexture>();
            return movies.Length == 1 ? movies[0] : null;
        }

        static WebCamTexture s_Camera;

        public static string MovieState()
        {
            MovieTexture movie = Movie();
            return movie.isReadyToPlay + " " + movie.duration.ToString("0.00") + " " + movie.loop + " " +
                   movie.isPlaying + " " + (movie.audioClip == null) + " " + movie.width + "x" + movie.height;
        }

        public static string PlayLoopPauseStop()
        {
            MovieTexture movie = Movie();
            movie.loop = true;
            movie.Play();
            string played = movie.isPlaying + " " + movie.loop;
            movie.Pause();
            string paused = movie.isPlaying.ToString();
            movie.Play();
            movie.Stop();
            return played + " " + paused + " " + movie.isPlaying;
        }

        public static string PlayMovie()
        {
            Movie().Play();
            return Movie().isPlaying.ToString();
        }

        public static string DestroyedMovie()
        {
            try
            {
                MovieTexture movie = Movie();
                Object.DestroyImmediate(movie, true);
                movie.Play();
                return "no exception";
            }
            catch (NullReferenceException)
            {
                return "NullReferenceException";
            }
        }

        public static string Devices()
        {
            WebCamDevice[] devices = WebCamTexture.devices;
            string text = devices.Length.ToString();
            foreach (WebCamDevice device in devices)
                text += " [" + device.name + "] " + device.flags;
            return text;
        }

        public static string MakeCamera()
        {
            s_Camera = new WebCamTexture("", 64, 48, 15);
            WebCamTexture named = new WebCamTexture("Desk Camera 1");
            string text = s_Camera.deviceName + " " + s_Camera.requestedWidth + "x" + s_Camera.requestedHeight + " " +
                          s_Camera.requestedFPS + " " + named.deviceName + " " + named.requestedWidth + " " +
                          s_Camera.isPlaying + " " + s_Camera.videoRotationAngle + " " +
                          s_Camera.videoVerticallyMirrored;
            named.deviceName = "Elsewhere";
            named.requestedFPS = 7.5f;
            named.requestedWidth = 320;
            named.requestedHeight = 200;
            text += " " + named.deviceName + " " + named.requestedFPS + " " + named.requestedWidth + "x" +
                    named.requestedHeight;
            Object.DestroyImmediate(named);
            return text;
        }

        // Before the camera plays nothing can be read.
        public static string PixelsWhileStopped()
        {
            Color pixel = s_Camera.GetPixel(1, 1);
            Color[] none = s_Camera.GetPixels(0, 0, 0, 10);
            Color[] block = s_Camera.GetPixels(0, 0, 2, 2);
            Color32[] wrong = s_Camera.GetPixels32(new Color32[3]);
            return pixel.r + "," + pixel.g + "," + pixel.b + "," + pixel.a + " " + none.Length + " " + block.Length +
                   " " + block[0].a + " " + (wrong == null);
        }

        public static string PlayCamera()
        {
            s_Camera.Play();
            return s_Camera.isPlaying + " " + s_Camera.width + "x" + s_Camera.height;
        }

        static string Bytes(Color32 c) { return c.r + "," + c.g + "," + c.b + "," + c.a; }

        static string Floats(Color c) { return (int)Math.Round(c.r * 255) + "," + (int)Math.Round(c.g * 255) + "," +
                                                (int)Math.Round(c.b * 255) + "," + (int)Math.Round(c.a * 255); }

        // After a frame arrived: its pixels through each call.
        public static string PixelsWhilePlaying()
        {
            Color32[] all = s_Camera.GetPixels32();
            Color32[] given = new Color32[s_Camera.width * s_Camera.height];
            Color32[] same = s_Camera.GetPixels32(given);
            Color[] block = s_Camera.GetPixels(62, 46, 2, 2);
            return s_Camera.didUpdateThisFrame + " " + Floats(s_Camera.GetPixel(5, 7)) + " " +
                   Floats(s_Camera.GetPixel(500, -3)) + " " + all.Length + " " + Bytes(all[all.Length - 1]) + " " +
                   (same == given) + " " + Bytes(given[0]) + " " + block.Length + " " + Floats(block[3]);
        }

        public static string StopCamera()
        {
            s_Camera.Stop();
            bool playing = s_Camera.isPlaying;
            Object.DestroyImmediate(s_Camera);
            s_Camera = null;
            return playing.ToString();
        }

        public static string CameraWithoutDevices()
        {
            WebCamTexture texture = new WebCamTexture();
            string name = texture.deviceName;
            Object.DestroyImmediate(texture);
            return name;
        }
    }
}
