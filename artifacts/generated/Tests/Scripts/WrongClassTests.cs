using System;
using KavriEngine;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    // Engine calls reached with an object of another class than the one they are declared on,
    // and the transform of a component whose game object lists something else first.
    public static class WrongClassTests
    {
        // What the call raised, as "ExceptionType: message", or "none".
        static string Outcome(Action call)
        {
            try
            {
                call();
                return "none";
            }
            catch (Exception e)
            {
                return e.GetType().FullName + ": " + e.Message;
            }
        }

        public static string CallsOnObjectsOfAnotherClass()
        {
            GameObject gameObject = Scene.CreateGameObject("Host");
            Transform transform = Scene.TransformOf(gameObject);
            Needed script = gameObject.AddComponent<Needed>();
            Action[] calls = {
                () => Scene.AsTransform(script).localRotation = Quaternion.identity,
                () => { Vector3 ignored = Scene.AsTransform(gameObject).position; },
                () => { GameObject ignored = Scene.AsComponent(gameObject).gameObject; },
                () => Scene.AsBehaviour(transform).enabled = false,
                () => Scene.AsMonoBehaviour(transform).CancelInvoke(),
                () => Scene.AsGameObject(transform).SetActive(false),
                () => { string ignored = Scene.AsTextAsset(script).text; },
                () => transform.SetParent(Scene.AsTransform(script)),
                // Objects of a derived class pass as their base class.
                () => Scene.AsBehaviour(script).enabled = true,
                () => { GameObject ignored = Scene.AsComponent(script).gameObject; },
            };
            string seen = "";
            foreach (Action call in calls)
                seen += (seen.Length == 0 ? "" : "|") + Outcome(call);
            seen += "|" + (transform.parent == null) + " " + gameObject.activeSelf + " " + script.enabled;
            Object.DestroyImmediate(gameObject);
            return seen;
        }

        public static string TransformOfAComponentListedFirst()
        {
            GameObject gameObject = Scene.CreateGameObject("Listed");
            Transform transform = Scene.TransformOf(gameObject);
            Needed script = gameObject.AddComponent<Needed>();
            Scene.PutFirst(script);
            string seen = (script.transform == transform) + " " + (transform.transform == transform) + " " +
                          (gameObject.transform == transform);
            Scene.RemoveTransform(gameObject);
            seen += "|" + ((object)script.transform == null) + " " + ((object)gameObject.transform == null);
            Object.DestroyImmediate(gameObject);
            return seen;
        }
    }
}
