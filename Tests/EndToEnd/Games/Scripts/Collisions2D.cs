using System;
using KavriEngine;

namespace PhysicsGames
{
    // Logs the 2D collision messages its game object hears: the other party, each contact point in
    // centimetres with its normal in hundredths, and the relative velocity's vertical sign.
    public class CollisionLog2D : MonoBehaviour
    {
        int stays;

        static string Rounded(Vector2 v, float scale)
        {
            return "(" + (int)Math.Round(v.x * scale) + " " + (int)Math.Round(v.y * scale) + ")";
        }

        void Log(string message, Collision2D collision)
        {
            string text = "[Collisions2D] " + name + " " + message + " " + collision.gameObject.name;
            foreach (ContactPoint2D contact in collision.contacts)
                text += " at " + Rounded(contact.point, 100) + " normal " + Rounded(contact.normal, 100);
            Debug.Log(text + " moving " + Math.Sign(Math.Round(collision.relativeVelocity.y, 1)));
        }

        void OnCollisionEnter2D(Collision2D collision) { Log("enter", collision); }

        void OnCollisionStay2D(Collision2D collision)
        {
            if (++stays == 10)
                Debug.Log("[Collisions2D] " + name + " stayed 10 steps on " + collision.gameObject.name);
        }

        void OnCollisionExit2D(Collision2D collision) { Log("exit", collision); }
    }

    // Drops the crate, waits until it sleeps, throws it up, and quits once it has left the ground.
    public class Thrower2D : MonoBehaviour
    {
        int steps;
        int thrownAt = -1;

        void Awake()
        {
            Time.captureFramerate = 50;
        }

        void FixedUpdate()
        {
            ++steps;
            Rigidbody2D body = GetComponent<Rigidbody2D>();
            if (thrownAt < 0 && body.IsSleeping())
            {
                Debug.Log("[Collisions2D] " + name + " asleep at y " + (int)Math.Round(body.position.y * 100));
                body.AddForce(new Vector2(0, 8), ForceMode2D.Impulse);
                thrownAt = steps;
            }
            else if (thrownAt >= 0 && steps == thrownAt + 20)
            {
                Debug.Log("[Collisions2D] " + name + " thrown up to y " + (int)Math.Round(body.position.y * 100));
                Application.Quit();
            }
            else if (steps == 400)
            {
                Debug.Log("[Collisions2D] " + name + " never slept");
                Application.Quit();
            }
        }
    }
}
