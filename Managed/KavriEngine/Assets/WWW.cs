using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;
using System.Text;

namespace KavriEngine
{
    /// <summary>
    /// One download over HTTP (GET, or POST with a body), running from construction on. Yield it
    /// from a coroutine to resume once it is done; read <see cref="bytes"/>, <see cref="text"/>
    /// or <see cref="movie"/> then. <see cref="Dispose"/> cancels a download still running.
    /// </summary>
    [StructLayout(LayoutKind.Sequential)]
    public sealed class WWW : IDisposable
    {
        // The native download, of which this object holds one reference.
        internal IntPtr m_Ptr;

        /// <summary>Downloads the URL.</summary>
        public WWW(string url)
        {
            InitWWW(url, null, null);
        }

        /// <summary>Posts the bytes to the URL.</summary>
        public WWW(string url, byte[] postData)
        {
            InitWWW(url, postData, null);
        }

        /// <summary>Posts the bytes to the URL with the request headers given.</summary>
        public WWW(string url, byte[] postData, Dictionary<string, string> headers)
        {
            var flat = new string[headers != null ? headers.Count * 2 : 0];
            int i = 0;
            if (headers != null)
            {
                foreach (KeyValuePair<string, string> header in headers)
                {
                    flat[i++] = header.Key;
                    flat[i++] = header.Value;
                }
            }
            InitWWW(url, postData, flat);
        }

        WWW(string url, Hash128 hash, uint crc)
        {
            INTERNAL_CALL_WWW(this, url, ref hash, crc);
        }

        /// <summary>
        /// The asset bundle of the URL in the version given: from the download cache when it holds
        /// that version, else downloaded into the cache. Only <see cref="assetBundle"/> gives a
        /// result; a CRC other than 0 must match the bundle's files.
        /// </summary>
        public static WWW LoadFromCacheOrDownload(string url, int version, uint crc = 0)
        {
            return new WWW(url, VersionHash(version), crc);
        }

        /// <summary>The same, with a 128-bit version.</summary>
        public static WWW LoadFromCacheOrDownload(string url, Hash128 hash, uint crc = 0)
        {
            return new WWW(url, hash, crc);
        }

        // A whole-number version as a hash: the number in the last word.
        internal static Hash128 VersionHash(int version)
        {
            return new Hash128(0, 0, 0, (uint)version);
        }

        /// <summary>Cancels the download if it still runs and lets go of it.</summary>
        public void Dispose()
        {
            DestroyWWW(true);
        }

        /// <summary>Lets go of the download without cancelling it.</summary>
        ~WWW()
        {
            DestroyWWW(false);
        }

        /// <summary>Whether the download has ended (with or without an error).</summary>
        public extern bool isDone { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>How much of the response has arrived, 0 to 1.</summary>
        public extern float progress { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>How much of the posted body has been sent, 0 to 1.</summary>
        public extern float uploadProgress { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The bytes received so far.</summary>
        public extern int bytesDownloaded { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The response's size once done; 0 before.</summary>
        public extern int size { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>What went wrong, or null: the transport's message, or an HTTP status from 400 on.</summary>
        public extern string error { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The URL asked for.</summary>
        public extern string url { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The response; empty until the download is done.</summary>
        public extern byte[] bytes { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The response read as UTF-8; empty until the download is done.</summary>
        public string text
        {
            get { return Encoding.UTF8.GetString(bytes); }
        }

        /// <summary>
        /// The response headers by name (upper-case names; a repeated header keeps its last
        /// value), with the status line under "STATUS".
        /// </summary>
        public Dictionary<string, string> responseHeaders
        {
            get
            {
                var result = new Dictionary<string, string>();
                foreach (string line in responseHeadersString.Split(new[] { "\r\n", "\n" }, StringSplitOptions.None))
                {
                    int colon = line.IndexOf(':');
                    if (colon > 0)
                        result[line.Substring(0, colon).Trim().ToUpperInvariant()] = line.Substring(colon + 1).Trim();
                    else if (line.StartsWith("HTTP", StringComparison.Ordinal))
                        result["STATUS"] = line.Trim();
                }
                return result;
            }
        }

        /// <summary>
        /// A new texture holding the response's PNG or JPEG image (an empty texture while the
        /// download runs, the error picture when the image cannot be read).
        /// </summary>
        public Texture2D texture
        {
            get { return GetTexture(false); }
        }

        /// <summary>The same as <see cref="texture"/>, without a copy of the pixels kept readable.</summary>
        public Texture2D textureNonReadable
        {
            get { return GetTexture(true); }
        }

        /// <summary>Replaces the texture's pixels with the response's image once the download is done.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void LoadImageIntoTexture(Texture2D tex);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern Texture2D GetTexture(bool markNonReadable);

        /// <summary>A movie texture playing from the response while it arrives.</summary>
        public extern MovieTexture movie { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>
        /// The asset bundle the response carried (waiting for the download); null with an error
        /// in the log when the response is no bundle or the download failed.
        /// </summary>
        public extern AssetBundle assetBundle { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>A 3D clip of the response's sound, its kind from the URL's extension.</summary>
        public AudioClip audioClip
        {
            get { return GetAudioClip(true); }
        }

        /// <summary>A clip of the response's sound, its kind from the URL's extension.</summary>
        public AudioClip GetAudioClip(bool threeD)
        {
            return GetAudioClip(threeD, false);
        }

        /// <summary>A clip of the response's sound, streamed or not.</summary>
        public AudioClip GetAudioClip(bool threeD, bool stream)
        {
            return GetAudioClip(threeD, stream, AudioType.UNKNOWN);
        }

        /// <summary>
        /// A clip of the response's sound of the kind given (UNKNOWN: from the URL's extension);
        /// null, with an error, for a kind that cannot play. The clip is ready to play once the
        /// download is done.
        /// </summary>
        public AudioClip GetAudioClip(bool threeD, bool stream, AudioType audioType)
        {
            return GetAudioClipInternal(threeD, stream, false, audioType);
        }

        /// <summary>A clip of the response's sound that stays compressed in memory.</summary>
        public AudioClip GetAudioClipCompressed(bool threeD, AudioType audioType)
        {
            return GetAudioClipInternal(threeD, false, true, audioType);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern AudioClip GetAudioClipInternal(bool threeD, bool stream, bool compressed, AudioType audioType);

        /// <summary>The priority of the download's thread.</summary>
        public extern ThreadPriority threadPriority
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The response to a GET of the URL as text, waiting for it.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string GetURL(string url);

        /// <summary>Always false: the player has no cross-domain policy to enforce.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool enforceWebSecurityRestrictions();

        extern string responseHeadersString { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void InitWWW(string url, byte[] postData, string[] headers);

        [MethodImpl(MethodImplOptions.InternalCall)] extern void DestroyWWW(bool cancel);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_WWW(WWW self, string url, ref Hash128 hash, uint crc);
    }
}
