using System;
using KavriEngine;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    // Hears its game object's joints break, with the break force.
    public class JointBreakListener : MonoBehaviour
    {
        public static string heard = "";

        void OnJointBreak(float force) { heard += force + ";"; }
    }

    // Joints as scripts configure them.
    public static class JointTests
    {
        static string Degrees(float value) { return ((int)Math.Round(value)).ToString(); }

        // A unit-mass ball a metre along x from its hinge at the origin (axis z, tied to the world).
        static HingeJoint Pendulum(out GameObject bob)
        {
            bob = Scene.CreateGameObject("Bob");
            bob.transform.position = new Vector3(1, 0, 0);
            bob.AddComponent<SphereCollider>().radius = 0.1f;
            bob.AddComponent<Rigidbody>();
            HingeJoint hinge = bob.AddComponent<HingeJoint>();
            hinge.anchor = new Vector3(-1, 0, 0);
            hinge.axis = new Vector3(0, 0, 1);
            return hinge;
        }

        // Gravity swings the pendulum onto its limit; a motor then turns it at its target velocity.
        public static string HingeLimitsAndMotor()
        {
            GameObject bob;
            HingeJoint hinge = Pendulum(out bob);
            JointLimits limits = new JointLimits();
            limits.min = -30;
            limits.max = 20;
            hinge.limits = limits;
            hinge.useLimits = true;
            Scene.StepPhysics(150);
            string seen = Degrees(hinge.limits.min) + " " + Degrees(hinge.limits.max) + " " + hinge.useLimits + " " +
                          (Math.Abs(hinge.angle - 20) < 3);
            hinge.useLimits = false;
            JointMotor motor = new JointMotor();
            motor.targetVelocity = 90;
            motor.force = 1000;
            motor.freeSpin = true;
            hinge.motor = motor;
            seen += "|" + hinge.motor.freeSpin;
            // Without gravity and free spin the motor alone sets the speed.
            Physics.gravity = Vector3.zero;
            motor.freeSpin = false;
            hinge.motor = motor;
            hinge.useMotor = true;
            Scene.StepPhysics(50);
            seen += " " + hinge.useMotor + " " + Degrees(hinge.motor.targetVelocity) + " " + hinge.motor.freeSpin +
                    " " + (Math.Abs(hinge.velocity - 90) < 3);
            // The spring and the motor exclude each other: a motor given while the spring acts is refused.
            hinge.useMotor = false;
            JointSpring spring = new JointSpring();
            spring.spring = 5;
            spring.targetPosition = 10;
            hinge.spring = spring;
            hinge.useSpring = true;
            motor.targetVelocity = -45;
            hinge.motor = motor;
            seen += "|" + hinge.useSpring + " " + Degrees(hinge.spring.targetPosition) + " " +
                    Degrees(hinge.motor.targetVelocity);
            Object.DestroyImmediate(bob);
            return seen;
        }

        // Without a rigid body there is no kit joint: angle and velocity read 0.
        public static string HingeWithoutKitJoint()
        {
            GameObject lone = Scene.CreateGameObject("Lone");
            HingeJoint hinge = lone.AddComponent<HingeJoint>();
            string seen = Degrees(hinge.angle) + " " + Degrees(hinge.velocity);
            Object.DestroyImmediate(lone);
            return seen;
        }

        // The base's settings: the connection (world, a body, the joint's own body refused), the
        // anchors and the break values; a destroyed joint raises.
        public static string BaseSettings()
        {
            GameObject bob;
            HingeJoint hinge = Pendulum(out bob);
            GameObject other = Scene.CreateGameObject("Other");
            Rigidbody otherBody = other.AddComponent<Rigidbody>();
            otherBody.isKinematic = true;
            string seen = (hinge.connectedBody == null) + " " + Scene.Text(hinge.anchor) + " " + Scene.Text(hinge.axis);
            hinge.connectedBody = otherBody;
            seen += " " + (hinge.connectedBody == otherBody);
            hinge.connectedBody = bob.GetComponent<Rigidbody>();
            seen += " " + (hinge.connectedBody == otherBody);
            hinge.connectedBody = null;
            seen += " " + (hinge.connectedBody == null);
            hinge.breakForce = 12;
            hinge.breakTorque = 34;
            hinge.enableCollision = true;
            hinge.enablePreprocessing = false;
            hinge.autoConfigureConnectedAnchor = false;
            hinge.connectedAnchor = new Vector3(1, 2, 3);
            seen += "|" + hinge.breakForce + " " + hinge.breakTorque + " " + hinge.enableCollision + " " +
                    hinge.enablePreprocessing + " " + hinge.autoConfigureConnectedAnchor + " " +
                    Scene.Text(hinge.connectedAnchor);
            SpringJoint springJoint = other.AddComponent<SpringJoint>();
            springJoint.spring = 7;
            springJoint.damper = 0.5f;
            springJoint.minDistance = 1;
            springJoint.maxDistance = 2;
            seen += "|" + springJoint.spring + " " + springJoint.damper + " " + springJoint.minDistance + " " +
                    springJoint.maxDistance;
            Object.DestroyImmediate(bob);
            Object.DestroyImmediate(other);
            try
            {
                seen += " " + hinge.breakForce;
            }
            catch (NullReferenceException)
            {
                seen += " NullReferenceException";
            }
            return seen;
        }

        // A 10 kg body hanging from a fixed joint that breaks above 50 N: the script hears the
        // break force and the joint is gone.
        public static string BreakSendsOnJointBreak()
        {
            GameObject weight = Scene.CreateGameObject("Weight");
            weight.AddComponent<SphereCollider>().radius = 0.1f;
            weight.AddComponent<Rigidbody>().mass = 10;
            weight.AddComponent<JointBreakListener>();
            FixedJoint joint = weight.AddComponent<FixedJoint>();
            joint.breakForce = 50;
            JointBreakListener.heard = "";
            Scene.StepPhysics(3);
            string seen = JointBreakListener.heard + " " + (joint == null) + " " +
                          (weight.GetComponent<FixedJoint>() == null);
            Object.DestroyImmediate(weight);
            return seen;
        }

        // The character joint's records cross as they are; its setters clamp.
        public static string CharacterJointSettings()
        {
            GameObject limb = Scene.CreateGameObject("Limb");
            limb.AddComponent<Rigidbody>();
            CharacterJoint joint = limb.AddComponent<CharacterJoint>();
            SoftJointLimit limit = new SoftJointLimit();
            limit.limit = 200;
            limit.bounciness = 0.5f;
            limit.contactDistance = 3;
            joint.swing1Limit = limit;
            limit.limit = -30;
            joint.lowTwistLimit = limit;
            SoftJointLimitSpring spring = new SoftJointLimitSpring();
            spring.spring = -4;
            spring.damper = 2;
            joint.swingLimitSpring = spring;
            joint.projectionAngle = 200;
            joint.enableProjection = true;
            joint.swingAxis = new Vector3(0, 0, 1);
            string seen = Degrees(joint.swing1Limit.limit) + " " + joint.swing1Limit.bounciness + " " +
                          joint.swing1Limit.contactDistance + " " + Degrees(joint.lowTwistLimit.limit) + " " +
                          joint.swingLimitSpring.spring + " " + joint.swingLimitSpring.damper + " " +
                          Degrees(joint.projectionAngle) + " " + joint.enableProjection + " " +
                          Scene.Text(joint.swingAxis);
            Object.DestroyImmediate(limb);
            return seen;
        }

        // The configurable joint's motions, records and targets read back; a motion out of range is
        // refused and the axis keeps its motion.
        public static string ConfigurableJointSettings()
        {
            GameObject part = Scene.CreateGameObject("Part");
            part.AddComponent<Rigidbody>();
            ConfigurableJoint joint = part.AddComponent<ConfigurableJoint>();
            joint.xMotion = ConfigurableJointMotion.Locked;
            joint.angularYMotion = ConfigurableJointMotion.Limited;
            joint.zMotion = (ConfigurableJointMotion)7;
            JointDrive drive = new JointDrive();
            drive.mode = 3;
            drive.positionSpring = 10;
            drive.maximumForce = 5;
            joint.slerpDrive = drive;
            joint.rotationDriveMode = RotationDriveMode.Slerp;
            SoftJointLimit limit = new SoftJointLimit();
            limit.limit = 0.5f;
            joint.linearLimit = limit;
            joint.targetRotation = new Quaternion(0, 0, 0.6f, 0.8f);
            joint.targetVelocity = new Vector3(1, 2, 3);
            joint.secondaryAxis = new Vector3(0, 0, 1);
            joint.projectionMode = JointProjectionMode.PositionAndRotation;
            joint.swapBodies = true;
            string seen = joint.xMotion + " " + joint.angularYMotion + " " + joint.zMotion + " " +
                          joint.slerpDrive.mode + " " + joint.slerpDrive.positionSpring + " " +
                          joint.slerpDrive.maximumForce + " " + joint.rotationDriveMode + " " +
                          joint.linearLimit.limit + " " + Scene.Text(joint.targetRotation) + " " +
                          Scene.Text(joint.targetVelocity) + " " +
                          Scene.Text(joint.secondaryAxis) + " " + joint.projectionMode + " " + joint.swapBodies;
            Object.DestroyImmediate(part);
            return seen;
        }
    }
}
