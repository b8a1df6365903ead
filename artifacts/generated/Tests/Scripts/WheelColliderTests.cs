using System;
using KavriEngine;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    // Wheel colliders as scripts set them up and drive them.
    public static class WheelColliderTests
    {
        static string Rounded(float value) { return ((int)Math.Round(value)).ToString(); }

        static string Centimetres(float value) { return ((int)Math.Round(value * 100)).ToString(); }

        // A 1000 kg car on four wheels of radius 0.4 above a wide ground; front wheels first.
        static GameObject Car(out WheelCollider[] wheels, out GameObject ground)
        {
            ground = Scene.CreateGameObject("Ground");
            ground.transform.position = new Vector3(0, -0.5f, 0);
            ground.AddComponent<BoxCollider>().size = new Vector3(400, 1, 400);
            GameObject car = Scene.CreateGameObject("Car");
            car.transform.position = new Vector3(0, 0.6f, 0);
            car.AddComponent<BoxCollider>().size = new Vector3(2, 0.5f, 4);
            car.AddComponent<Rigidbody>().mass = 1000;
            Vector3[] corners = { new Vector3(-0.9f, 0, 1.5f), new Vector3(0.9f, 0, 1.5f),
                                  new Vector3(-0.9f, 0, -1.5f), new Vector3(0.9f, 0, -1.5f) };
            wheels = new WheelCollider[4];
            for (int i = 0; i < 4; ++i)
            {
                GameObject wheel = Scene.CreateGameObject("Wheel" + i);
                wheel.transform.parent = car.transform;
                wheel.transform.localPosition = corners[i];
                wheels[i] = wheel.AddComponent<WheelCollider>();
                wheels[i].radius = 0.4f;
            }
            return car;
        }

        // The stored settings and their records as scripts read them back.
        public static string Settings()
        {
            GameObject ground;
            WheelCollider[] wheels;
            GameObject car = Car(out wheels, out ground);
            WheelCollider wheel = wheels[0];
            JointSpring spring = wheel.suspensionSpring;
            WheelFrictionCurve forward = wheel.forwardFriction;
            WheelFrictionCurve sideways = wheel.sidewaysFriction;
            string seen = Rounded(spring.spring) + " " + Rounded(spring.damper) + " " +
                          Centimetres(spring.targetPosition) + " " + Centimetres(forward.extremumSlip) + " " +
                          Centimetres(forward.asymptoteValue) + " " + Centimetres(sideways.extremumSlip) + " " +
                          Centimetres(sideways.asymptoteValue) + " " + Centimetres(wheel.suspensionDistance) + " " +
                          Rounded(wheel.mass) + " " + Centimetres(wheel.wheelDampingRate);
            spring.spring = 20000;
            wheel.suspensionSpring = spring;
            sideways.stiffness = 2;
            wheel.sidewaysFriction = sideways;
            wheel.center = new Vector3(0, 0.1f, 0);
            wheel.mass = 0;
            wheel.steerAngle = 30;
            seen += "|" + Rounded(wheel.suspensionSpring.spring) + " " + Rounded(wheel.sidewaysFriction.stiffness) +
                    " " + Centimetres(wheel.center.y) + " " + (wheel.mass > 0) + " " + Rounded(wheel.steerAngle) +
                    " " + Rounded(wheel.sprungMass);
            Object.DestroyImmediate(car);
            Object.DestroyImmediate(ground);
            return seen;
        }

        // The car settles, drives off under rear-wheel torque, reports its ground hits and poses,
        // and a destroyed wheel raises.
        public static string Drive()
        {
            GameObject ground;
            WheelCollider[] wheels;
            GameObject car = Car(out wheels, out ground);
            Scene.StepPhysics(50);
            WheelHit hit;
            bool touching = wheels[0].GetGroundHit(out hit);
            string seen = wheels[0].isGrounded + " " + touching + " " + hit.collider.name + " " +
                          Rounded(hit.normal.y) + " " + (hit.force > 2000);
            wheels[2].motorTorque = 400;
            wheels[3].motorTorque = 400;
            Scene.StepPhysics(100);
            Vector3 position;
            Quaternion rotation;
            wheels[1].GetWorldPose(out position, out rotation);
            seen += "|" + (car.transform.position.z > 1.5f) + " " + (wheels[2].rpm > 0) + " " +
                    Rounded(wheels[2].motorTorque) + " " + Centimetres(position.x) + " " +
                    (Math.Abs(position.z - car.transform.position.z - 1.5f) < 0.05f);
            wheels[0].ConfigureVehicleSubsteps(0, 1, 1);
            WheelCollider gone = wheels[3];
            Object.DestroyImmediate(gone);
            try
            {
                seen += "|" + gone.rpm;
            }
            catch (Exception e)
            {
                seen += "|" + e.GetType().Name;
            }
            Object.DestroyImmediate(car);
            Object.DestroyImmediate(ground);
            return seen;
        }
    }
}
