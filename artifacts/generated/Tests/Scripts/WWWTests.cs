using System;
using System.Collections;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using KavriEngine;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    // The test's own HTTP server on 127.0.0.1.
    public static class LocalServer
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string Url(string path);
    }

    public class Downloader : MonoBehaviour
    {
        public static string log = "";

        public static string Take()
        {
            string taken = log;
            log = "";
            return taken.Trim();
        }

        public IEnumerator Fetch(string url)
        {
            WWW download = new WWW(url);
            log += " waits:" + download.isDone;
            yield return download;
            log += " resumes:" + download.isDone + ":" + download.text + ":" + (download.error ?? "none") + ":" +
                   download.size + ":" + download.responseHeaders["CONTENT-LENGTH"];
            download.Dispose();
            download.Dispose();
            try
            {
                log += ":" + download.progress;
            }
            catch (System.NullReferenceException exception)
            {
                log += " " + exception.Message;
            }
        }
    }

    public static class WWWTests
    {
        static GameObject s_GameObject;

        public static string Start()
        {
            s_GameObject = new GameObject("Downloader");
            Downloader downloader = s_GameObject.AddComponent<Downloader>();
            downloader.StartCoroutine(downloader.Fetch(LocalServer.Url("/hello")));
            return Downloader.Take();
        }

        public static string NextFrame()
        {
            return Downloader.Take();
        }

        public static string End()
        {
            Object.DestroyImmediate(s_GameObject);
            return Downloader.Take();
        }

        // The download cache's calls (the cache folder is the test's own): its limits, the delay
        // clamped to 150 days, versions never cached, the hash's text form, and a cached
        // download's data refused.
        public static string CachingCalls()
        {
            Caching.expirationDelay = 20000000;
            int clamped = Caching.expirationDelay;
            Caching.expirationDelay = 3600;
            long maximum = Caching.maximumAvailableDiskSpace;
            Caching.maximumAvailableDiskSpace = 5000;
            bool free = Caching.spaceFree == 5000 - Caching.spaceOccupied &&
                        Caching.spaceAvailable == Caching.spaceFree && Caching.spaceUsed == Caching.spaceOccupied;
            Caching.maximumAvailableDiskSpace = maximum;
            Caching.enabled = false;
            bool disabled = !Caching.enabled;
            Caching.enabled = true;
            Hash128 hash = new Hash128(1, 2, 3, 0xdeadbeef);
            string url = LocalServer.Url("/hello");
            WWW cached = WWW.LoadFromCacheOrDownload(url, 7);
            string bytes = cached.bytes == null ? "null" : "bytes";
            cached.Dispose();
            return clamped + "|" + Caching.expirationDelay + "|" + free + "|" + disabled + "|" +
                   Caching.GetVersionFromCache(url) + "|" + Caching.DeleteFromCache(url) + "|" +
                   Caching.IsVersionCached(url, 7) + "|" + Caching.MarkAsUsed(url, hash) + "|" +
                   (Hash128.Parse(hash.ToString()) == hash) + "|" + (Caching.index != null) + "|" + bytes;
        }

        static WWW Finished(WWW download)
        {
            while (!download.isDone)
                System.Threading.Thread.Sleep(5);
            return download;
        }

        // A movie that plays from a download: ready once the download is done, as long as the
        // movie file says, in its pictures' size.
        public static string MovieFromDownload()
        {
            MovieTexture movie;
            using (WWW download = Finished(new WWW(LocalServer.Url("/movie.ogv"))))
                movie = download.movie;
            if (movie == null)
                return "no movie";
            string text = movie.isReadyToPlay + " " + movie.duration.ToString("0.00") + " " + movie.width + "x" +
                          movie.height;
            Object.DestroyImmediate(movie);
            return text;
        }

        // Clips of a WAV download: by the URL's extension and by the type given, their shape and
        // samples (the file holds i / 1000 at sample i); a type that cannot play gives none.
        public static string ClipsFromDownloads()
        {
            string text = "";
            using (WWW download = Finished(new WWW(LocalServer.Url("/ramp.wav"))))
            {
                AudioClip clip = download.GetAudioClip(false);
                text += ClipText(clip);
                Object.DestroyImmediate(clip);
            }
            using (WWW download = Finished(new WWW(LocalServer.Url("/ramp"))))
            {
                AudioClip clip = download.GetAudioClip(true, false, AudioType.WAV);
                text += "|" + ClipText(clip);
                Object.DestroyImmediate(clip);
                text += "|" + (download.GetAudioClip(false) == null);
                text += "|" + (download.GetAudioClip(false, true, AudioType.XM) == null);
            }
            return text;
        }

        // A streamed clip of a download whose server holds the rest back (the header and the first
        // 200 samples of the ramp have come): ready with the samples that have arrived, before the
        // download is done.
        public static string StreamedClipWhileDownloading()
        {
            using (WWW download = new WWW(LocalServer.Url("/held/ramp.wav")))
            {
                for (int tries = 0; tries < 4000 && download.bytesDownloaded < 44 + 200 * 4; ++tries)
                    System.Threading.Thread.Sleep(5);
                AudioClip clip = download.GetAudioClip(false, true);
                string text = clip.loadState + " " + download.isDone + " " + clip.channels + " " +
                              clip.frequency + " " + clip.samples;
                Object.DestroyImmediate(clip);
                return text;
            }
        }

        static string ClipText(AudioClip clip)
        {
            if (clip == null)
                return "no clip";
            var samples = new float[clip.samples];
            clip.GetData(samples, 0);
            bool same = true;
            for (int i = 0; i < samples.Length; ++i)
                same &= Math.Abs(samples[i] - i / 1000.0f) < 1e-6f;
            return clip.loadState + " " + clip.channels + " " + clip.frequency + " " + clip.samples + " " + same;
        }

        // Errors, posts with headers, the blocking text read and the bytes of an unfinished download.
        public static string Requests()
        {
            string text = "";
            using (WWW missing = Finished(new WWW(LocalServer.Url("/missing"))))
                text += missing.error.Trim() + ":" + missing.bytes.Length;
            var headers = new Dictionary<string, string> { { "X-Game", "orbit" } };
            using (WWW posted = Finished(new WWW(LocalServer.Url("/echo"), new byte[] { 104, 105 }, headers)))
                text += "|" + posted.text + ":" + posted.uploadProgress;
            text += "|" + WWW.GetURL(LocalServer.Url("/hello"));
            using (WWW slow = new WWW(LocalServer.Url("/slow")))
                text += "|" + slow.bytes.Length + ":" + slow.size;
            text += "|" + WWW.enforceWebSecurityRestrictions();
            return text;
        }
    }
}
