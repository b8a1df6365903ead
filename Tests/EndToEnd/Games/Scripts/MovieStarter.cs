using KavriEngine;

namespace MovieTests
{
    // Starts the movie texture its renderer's material shows, looping.
    public class MovieStarter : MonoBehaviour
    {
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
