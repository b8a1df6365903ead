using KavriEngine;

namespace MovieTests
{
    // Starts the movie texture its renderer's material shows, looping. Game time steps a fixed
    // 1/50 second a frame, which the movie's clock follows: the picture a frame shows then depends
    // on the frame's number, not on how long a loaded machine took to reach it.
    public class MovieStarter : MonoBehaviour
    {
        void Awake()
        {
            Time.captureFramerate = 50;
        }

        void Start()
        {
            MovieTexture movie = GetComponent<Renderer>().material.mainTexture as MovieTexture;
            if (movie == null)
            {
                Debug.LogError("[Movie] the material shows no movie texture");
                return;
            }
            movie.loop = true;
            movie.Play();
        }
    }
}
