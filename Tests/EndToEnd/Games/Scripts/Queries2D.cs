using System;
using KavriEngine;

namespace PhysicsGames
{
    // Once the crate sleeps on the ground, probes the scene with the 2D queries and logs what they
    // find (positions in centimetres), then quits.
    public class Prober2D : MonoBehaviour
    {
        int steps;

        static int Cm(float value)
        {
            return (int)Math.Round(value * 100);
        }

        void Awake()
        {
            Time.captureFramerate = 50;
        }

        void FixedUpdate()
        {
            ++steps;
            if (GetComponent<Rigidbody2D>().IsSleeping())
            {
                string text = "[Queries2D] down:";
                foreach (RaycastHit2D hit in Physics2D.RaycastAll(new Vector2(3, 5), Vector2.down))
                    text += " " + hit.collider.name + " " + Cm(hit.point.y);
                RaycastHit2D low = Physics2D.Raycast(new Vector2(10, 0.5f), Vector2.left);
                RaycastHit2D high = Physics2D.Raycast(new Vector2(10, 1.5f), Vector2.left);
                text += " | left: " + low.collider.name + " " + Cm(low.point.x) + " " + Cm(low.distance) + ", " +
                        high.collider.name + " " + Cm(high.point.x) + " " + Cm(high.distance);
                Collider2D inNotch = Physics2D.OverlapPoint(new Vector2(7.5f, 1.5f));
                text += " | notch " + (inNotch == null ? "empty" : inNotch.name) + ", corner " +
                        Physics2D.OverlapPoint(new Vector2(6.5f, 1.5f)).name;
                Debug.Log(text);
                Application.Quit();
            }
            else if (steps == 400)
            {
                Debug.Log("[Queries2D] the crate never slept");
                Application.Quit();
            }
        }
    }
}
