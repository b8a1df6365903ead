using KavriEngine;

namespace PhysicsGames
{
    // A coin that is picked up: the first collider that enters its trigger takes it, and it
    // destroys itself there and then.
    public class Coin : MonoBehaviour
    {
        void OnTriggerEnter(Collider other)
        {
            Debug.Log("[Coin] " + name + " picked up by " + other.name);
            Destroy(gameObject);
        }

        void OnTriggerStay(Collider other)
        {
            Debug.Log("[Coin] " + name + " still touched by " + other.name);
        }
    }

    // The ball that falls through the coin: logs what it hears of triggers, and 30 steps after
    // the pickup whether the coin is gone; then quits (or quits after 300 steps without a pickup).
    public class Collector : MonoBehaviour
    {
        int steps;
        int stepsAfterPickup = -1;

        void Awake()
        {
            Time.captureFramerate = 50;
        }

        void OnTriggerEnter(Collider other)
        {
            Debug.Log("[Coin] " + name + " entered " + other.name);
            stepsAfterPickup = 0;
        }

        void OnTriggerStay(Collider other)
        {
            Debug.Log("[Coin] " + name + " stays in " + other.name);
        }

        void FixedUpdate()
        {
            ++steps;
            if (stepsAfterPickup >= 0 && ++stepsAfterPickup == 30)
            {
                Debug.Log("[Coin] 30 steps after the pickup: " +
                          (GameObject.Find("Coin") == null ? "the coin is gone" : "the coin is still there"));
                Application.Quit();
            }
            else if (steps == 300)
            {
                Debug.Log("[Coin] no pickup in 300 steps");
                Application.Quit();
            }
        }
    }
}
