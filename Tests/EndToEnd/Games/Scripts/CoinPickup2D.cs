using KavriEngine;

namespace PhysicsGames
{
    // A 2D coin that is picked up: the first collider that enters its trigger takes it, and it
    // destroys itself there and then.
    public class Coin2D : MonoBehaviour
    {
        void OnTriggerEnter2D(Collider2D other)
        {
            Debug.Log("[Coin2D] " + name + " picked up by " + other.name);
            Destroy(gameObject);
        }

        void OnTriggerStay2D(Collider2D other)
        {
            Debug.Log("[Coin2D] " + name + " still touched by " + other.name);
        }
    }

    // The ball that falls through the 2D coin onto the ground: logs the triggers it hears, and 30
    // steps after the pickup whether the coin is gone and where it rests; then quits (or quits
    // after 300 steps without a pickup).
    public class Collector2D : MonoBehaviour
    {
        int steps;
        int stepsAfterPickup = -1;

        void Awake()
        {
            Time.captureFramerate = 50;
        }

        void OnTriggerEnter2D(Collider2D other)
        {
            Debug.Log("[Coin2D] " + name + " entered " + other.name);
            stepsAfterPickup = 0;
        }

        void OnTriggerStay2D(Collider2D other)
        {
            Debug.Log("[Coin2D] " + name + " stays in " + other.name);
        }

        void OnTriggerExit2D(Collider2D other)
        {
            Debug.Log("[Coin2D] " + name + " left " + (other != null ? other.name : "a destroyed collider"));
        }

        void FixedUpdate()
        {
            ++steps;
            if (stepsAfterPickup >= 0 && ++stepsAfterPickup == 30)
            {
                Debug.Log("[Coin2D] 30 steps after the pickup: " +
                          (GameObject.Find("Coin") == null ? "the coin is gone" : "the coin is still there") +
                          ", touching the ground " + GetComponent<Collider2D>().IsTouchingLayers());
                Application.Quit();
            }
            else if (steps == 300)
            {
                Debug.Log("[Coin2D] no pickup in 300 steps");
                Application.Quit();
            }
        }
    }
}
