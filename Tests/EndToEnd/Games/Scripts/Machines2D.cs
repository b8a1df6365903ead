using System;
using KavriEngine;

namespace PhysicsGames
{
    // Watches the workshop for a second of fixed steps: the arm turned by its hinge's motor and the
    // balloon pushed up by the fan's area effector; logs both and quits.
    public class Workshop2D : MonoBehaviour
    {
        int steps;

        void Awake()
        {
            Time.captureFramerate = 50;
        }

        void FixedUpdate()
        {
            // Scripts run before the 2D step: the 51st call sees 50 steps taken.
            if (++steps != 51)
                return;
            HingeJoint2D hinge = GameObject.Find("Arm").GetComponent<HingeJoint2D>();
            Rigidbody2D arm = hinge.GetComponent<Rigidbody2D>();
            Rigidbody2D balloon = GetComponent<Rigidbody2D>();
            AreaEffector2D fan = GameObject.Find("Fan").GetComponent<AreaEffector2D>();
            Debug.Log("[Machines2D] arm at " + (int)Math.Round(arm.rotation) + " degrees turning " +
                      (int)Math.Round(hinge.jointSpeed) + " a second, motor " + (int)hinge.motor.motorSpeed);
            Debug.Log("[Machines2D] balloon rising at " + (int)Math.Round(balloon.velocity.y * 100) + " cm/s across " +
                      (int)Math.Round(balloon.velocity.x * 100) + ", fan pushing " + (int)fan.forceMagnitude + " at " +
                      (int)fan.forceDirection);
            Application.Quit();
        }
    }
}
