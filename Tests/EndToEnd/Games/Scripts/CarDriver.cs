using KavriEngine;

namespace VehicleTests
{
    // Drives its car with the input axes: "Vertical" turns the rear wheels, "Horizontal" steers
    // the front ones. Logs one "car:" line when the car has gone forwards and one when it has
    // turned to the right.
    public class CarDriver : MonoBehaviour
    {
        WheelCollider[] front = new WheelCollider[2];
        WheelCollider[] rear = new WheelCollider[2];
        Vector3 start;
        bool reportedReady, reportedForward, reportedTurn;

        void Start()
        {
            front[0] = transform.FindChild("FrontLeft").GetComponent<WheelCollider>();
            front[1] = transform.FindChild("FrontRight").GetComponent<WheelCollider>();
            rear[0] = transform.FindChild("RearLeft").GetComponent<WheelCollider>();
            rear[1] = transform.FindChild("RearRight").GetComponent<WheelCollider>();
            start = transform.position;
        }

        void FixedUpdate()
        {
            float throttle = Input.GetAxis("Vertical");
            float steering = Input.GetAxis("Horizontal");
            foreach (WheelCollider wheel in rear)
                wheel.motorTorque = throttle * 600;
            foreach (WheelCollider wheel in front)
                wheel.steerAngle = steering * 25;
        }

        void Update()
        {
            if (!reportedReady && front[0].isGrounded && rear[1].isGrounded)
            {
                reportedReady = true;
                Debug.Log("car: on its wheels");
            }
            if (!reportedForward && transform.position.z > start.z + 2)
            {
                reportedForward = true;
                Debug.Log("car: moved forward");
            }
            if (!reportedTurn && transform.forward.x > 0.3f)
            {
                reportedTurn = true;
                Debug.Log("car: turned right");
            }
        }
    }
}
