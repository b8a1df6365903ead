using KavriEngine;

namespace PhysicsGames
{
    // Walks its character controller along +x, 4 cm and 5 cm down a step: up a low step, down
    // again and into a slope too steep to climb. Logs climbing the step, the slopes and walls it
    // hits, and where it stops; then quits (or after 600 steps without stopping).
    public class Walker : MonoBehaviour
    {
        CharacterController controller;
        float groundY;
        bool climbed;
        float lastX;
        int stillSteps;
        int steps;
        string hits = "";

        void Awake()
        {
            Time.captureFramerate = 50;
        }

        void Start()
        {
            controller = GetComponent<CharacterController>();
        }

        static string Centimetres(float value)
        {
            return ((int)Mathf.Round(value * 100)).ToString();
        }

        void FixedUpdate()
        {
            ++steps;
            CollisionFlags flags = controller.Move(new Vector3(0.04f, -0.05f, 0));
            Vector3 at = transform.position;
            if (steps == 10)
            {
                groundY = at.y;
                Debug.Log("[Walker] landed: " + flags + " grounded " + controller.isGrounded + " y " +
                          Centimetres(at.y));
            }
            if (steps > 10 && !climbed && at.y > groundY + 0.2f)
            {
                climbed = true;
                Debug.Log("[Walker] climbed the step: x " + Centimetres(at.x) + " rise " + Centimetres(at.y - groundY));
            }
            stillSteps = at.x - lastX < 0.001f ? stillSteps + 1 : 0;
            lastX = at.x;
            if (stillSteps == 25)
            {
                Debug.Log("[Walker] stopped: x " + Centimetres(at.x) + " rise " + Centimetres(at.y - groundY) + " " +
                          flags + " grounded " + controller.isGrounded);
                Application.Quit();
            }
            else if (steps == 600)
            {
                Debug.Log("[Walker] still walking after 600 steps at x " + Centimetres(at.x));
                Application.Quit();
            }
        }

        void OnControllerColliderHit(ControllerColliderHit hit)
        {
            if (hit.normal.y > 0.99f || hits.Contains(hit.collider.name))
                return;
            hits += hit.collider.name + " ";
            Debug.Log("[Walker] hit " + hit.collider.name + ": normal " + Centimetres(hit.normal.x) + " " +
                      Centimetres(hit.normal.y));
        }
    }

    // Drops onto the ground by SimpleMove (gravity of its own) and logs when it is grounded.
    public class Dropper : MonoBehaviour
    {
        bool reported;

        void Update()
        {
            bool grounded = GetComponent<CharacterController>().SimpleMove(Vector3.zero);
            if (grounded && !reported)
            {
                reported = true;
                Debug.Log("[Walker] " + name + " grounded by SimpleMove at y " +
                          ((int)Mathf.Round(transform.position.y * 100)));
            }
        }
    }
}
