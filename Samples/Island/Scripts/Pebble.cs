using KavriEngine;

namespace Island
{
    // A falling pebble of the tide pool: caught when it touches the paddle, lost below lostBelow.
    // Either way it tells the game (the "Pool" object's script) once and leaves the screen.
    public class Pebble : MonoBehaviour
    {
        public float lostBelow = -6.0f;

        private Tidepool pool;

        void Start()
        {
            pool = GameObject.Find("Pool").GetComponent<Tidepool>();
        }

        void OnCollisionEnter2D(Collision2D collision)
        {
            if (collision.gameObject.name != "Paddle")
                return;
            pool.Caught(gameObject);
            gameObject.SetActive(false);
        }

        void Update()
        {
            if (transform.position.y >= lostBelow)
                return;
            pool.Lost(gameObject);
            gameObject.SetActive(false);
        }
    }
}
