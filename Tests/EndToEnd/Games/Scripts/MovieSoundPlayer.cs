using KavriEngine;

namespace MovieTests
{
    // Plays the movie texture "Movies/Tone" (Art/ToneMovie.ogv: a second of pictures with a
    // 441 Hz sine of amplitude 0.5 as its Vorbis sound) with its sound clip on this object's
    // audio source, and quits after 1.5 seconds of game time. Game time steps a fixed 1/50 second
    // a frame.
    public class MovieSoundPlayer : MonoBehaviour
    {
        void Awake()
        {
            Time.captureFramerate = 50;
        }

        void Start()
        {
            MovieTexture movie = Resources.Load("Movies/Tone") as MovieTexture;
            if (movie == null || movie.audioClip == null)
            {
                Debug.LogError("[MovieSound] the movie or its sound clip is missing");
                return;
            }
            AudioSource source = GetComponent<AudioSource>();
            source.clip = movie.audioClip;
            movie.Play();
            source.Play();
            Debug.Log("[MovieSound] playing '" + movie.audioClip.name + "'");
        }

        void Update()
        {
            if (Time.time >= 1.5f)
                Application.Quit();
        }
    }
}
