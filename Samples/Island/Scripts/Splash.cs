using KavriEngine;

namespace Island
{
    // The spray thrown where the walker falls into the sea: a burst of drops that gravity pulls
    // back down. Throw moves it to the place and plays it; the first frame with drops in the air
    // says how many.
    public class Splash : MonoBehaviour
    {
        private ParticleSystem drops;
        private bool watching;

        void Start()
        {
            drops = GetComponent<ParticleSystem>();
        }

        public void Throw(Vector3 where)
        {
            transform.position = new Vector3(where.x, 0.0f, where.z);
            drops.Play();
            watching = true;
        }

        void Update()
        {
            if (!watching || drops.particleCount == 0)
                return;
            watching = false;
            Log.Line("sea", "a splash of " + drops.particleCount + " drops");
        }
    }
}
