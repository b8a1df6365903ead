using System;
using System.Globalization;
using System.Text;
using KavriEngine;

namespace KavriBindingTests
{
    // Receives animation events by name and writes what each received, prefixed by its label.
    public class AnimationEventReceiver : MonoBehaviour
    {
        public static StringBuilder Log = new StringBuilder();
        public string label = "";

        void Write(string text)
        {
            Log.Append(label).Append(" ").Append(text).Append(" | ");
        }

        void OnFloat(float value) { Write("float " + AnimationEventTests.F(value)); }
        void OnInt(int value) { Write("int " + value); }
        void OnString(string value) { Write("string " + value); }
        void OnMode(PlayMode mode) { Write("mode " + mode); }
        void OnTransform(Transform transform) { Write("transform " + (transform == null ? "null" : transform.name)); }
        void OnNothing() { Write("nothing"); }
        void OnTwo(int first, int second) { Write("two"); }

        void OnEvent(AnimationEvent evt)
        {
            Write("event " + AnimationEventTests.F(evt.time) + " " + evt.functionName + " " +
                  evt.stringParameter + " " + evt.isFiredByLegacy + " " + evt.isFiredByAnimator + " " +
                  evt.animationState.name);
        }
    }

    // Clip events from scripts: adding, replacing and reading them, and the events a playing legacy
    // state fires with the argument each method asks for; the clip's and the component's bounds.
    public static class AnimationEventTests
    {
        static GameObject s_Rig;

        public static string F(float value)
        {
            return value.ToString("G6", CultureInfo.InvariantCulture);
        }

        static AnimationEvent Event(float time, string function)
        {
            var evt = new AnimationEvent();
            evt.time = time;
            evt.functionName = function;
            return evt;
        }

        static string Names(AnimationEvent[] events)
        {
            var text = new StringBuilder();
            foreach (AnimationEvent evt in events)
                text.Append(evt.functionName).Append(F(evt.time)).Append(" ");
            return text.ToString().TrimEnd();
        }

        public static string ClipEventsKeepTimeOrder()
        {
            var clip = new AnimationClip();
            var text = new StringBuilder();
            clip.AddEvent(Event(1, "a"));
            clip.AddEvent(Event(2, "b"));
            clip.AddEvent(Event(1, "c"));
            text.Append(Names(clip.events)).Append(" | ");

            clip.events = new[] { Event(2, "x"), Event(1, "y"), Event(1, "z") };
            text.Append(Names(clip.events)).Append(" | ");

            // Every stored field crosses both ways; what is read is a copy.
            AnimationEvent full = Event(0.5f, "full");
            full.stringParameter = "text";
            full.floatParameter = 2.5f;
            full.intParameter = -3;
            full.objectReferenceParameter = clip;
            full.messageOptions = SendMessageOptions.DontRequireReceiver;
            clip.AddEvent(full);
            AnimationEvent read = clip.events[0];
            text.Append(read.functionName).Append(" ").Append(read.stringParameter).Append(" ");
            text.Append(F(read.floatParameter)).Append(" ").Append(read.intParameter).Append(" ");
            text.Append(read.objectReferenceParameter == clip).Append(" ").Append(read.messageOptions).Append(" ");
            text.Append(read.isFiredByLegacy).Append(" ").Append(read.animationState == null).Append(" ");
            read.time = 9;
            text.Append(F(clip.events[0].time)).Append(" | ");

            // A null element changes nothing; a null array clears the events.
            try
            {
                clip.events = new[] { Event(3, "kept"), null };
            }
            catch (NullReferenceException e)
            {
                text.Append(e.Message).Append(" ").Append(clip.events.Length).Append(" ");
            }
            clip.events = null;
            text.Append(clip.events.Length).Append(" | ");

            clip.localBounds = new Bounds(new Vector3(1, 2, 3), new Vector3(2, 4, 6));
            Bounds bounds = clip.localBounds;
            text.Append(F(bounds.center.z)).Append(" ").Append(F(bounds.extents.y));
            KavriEngine.Object.DestroyImmediate(clip);
            return text.ToString();
        }

        public static string ComponentCullingAndBounds()
        {
            var holder = new GameObject("Culled");
            var animation = holder.AddComponent<Animation>();
            var text = new StringBuilder();
            text.Append(animation.animateOnlyIfVisible).Append(" ");
            animation.animateOnlyIfVisible = true;
            text.Append(animation.cullingType).Append(" ");
            animation.cullingType = (AnimationCullingType)3;
            text.Append((int)animation.cullingType).Append(" ").Append(animation.animateOnlyIfVisible).Append(" ");
            animation.animateOnlyIfVisible = false;
            text.Append(animation.cullingType).Append(" | ");
            animation.localBounds = new Bounds(new Vector3(1, 1, 1), new Vector3(4, 4, 4));
            Bounds bounds = animation.localBounds;
            text.Append(F(bounds.center.x)).Append(" ").Append(F(bounds.extents.x));
            KavriEngine.Object.DestroyImmediate(holder);
            return text.ToString();
        }

        // A rig playing "Walk" (held at time 0 by speed 0) with two receivers, A then B, and events
        // for every kind of argument; returns the component's instance ID for the native side to
        // advance it.
        public static string PlayEventRig()
        {
            AnimationEventReceiver.Log.Length = 0;
            var rig = new GameObject("EventRig");
            var arm = new GameObject("Arm");
            arm.transform.parent = rig.transform;
            var animation = rig.AddComponent<Animation>();
            rig.AddComponent<AnimationEventReceiver>().label = "A";
            rig.AddComponent<AnimationEventReceiver>().label = "B";

            var clip = new AnimationClip();
            clip.name = "Walk";
            clip.legacy = true;
            clip.SetCurve("Arm", typeof(Transform), "localPosition.x",
                          new AnimationCurve(new Keyframe(0, 0), new Keyframe(1, 10)));
            AnimationEvent floatEvent = Event(0.1f, "OnFloat");
            floatEvent.floatParameter = 1.5f;
            AnimationEvent intEvent = Event(0.2f, "OnInt");
            intEvent.intParameter = 7;
            AnimationEvent stringEvent = Event(0.3f, "OnString");
            stringEvent.stringParameter = "hello";
            AnimationEvent wholeEvent = Event(0.4f, "OnEvent");
            wholeEvent.stringParameter = "payload";
            AnimationEvent enumEvent = Event(0.5f, "OnMode");
            enumEvent.intParameter = 4;
            AnimationEvent transformEvent = Event(0.6f, "OnTransform");
            transformEvent.objectReferenceParameter = arm.transform;
            AnimationEvent wrongObjectEvent = Event(0.65f, "OnTransform");
            wrongObjectEvent.objectReferenceParameter = arm;
            // Given out of order: the clip sorts them.
            clip.events = new[] { Event(0.8f, "OnNothing"), floatEvent, intEvent, stringEvent, wholeEvent, enumEvent,
                                  transformEvent, wrongObjectEvent, Event(0.7f, "OnTwo"), Event(0.75f, "OnMissing"),
                                  Event(0.95f, "OnNothing") };
            animation.AddClip(clip, "Walk");
            animation.Play("Walk");
            animation["Walk"].speed = 0;
            s_Rig = rig;
            return animation.GetInstanceID().ToString(CultureInfo.InvariantCulture);
        }

        public static string ReadEventRig()
        {
            string log = AnimationEventReceiver.Log.ToString();
            KavriEngine.Object.DestroyImmediate(s_Rig);
            s_Rig = null;
            return log;
        }

        // The rig's game object goes inactive: its events call nothing.
        public static string DeactivateEventRig()
        {
            AnimationEventReceiver.Log.Length = 0;
            s_Rig.SetActive(false);
            return "";
        }
    }
}
