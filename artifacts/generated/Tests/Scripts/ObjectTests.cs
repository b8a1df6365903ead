using System;
using KavriEngine;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    public static class ObjectTests
    {
        static GameObject s_Doomed;
        static GameObject s_Survivor;

        public static string Names()
        {
            GameObject go = Scene.CreateGameObject("Alpha");
            string seen = go.name;
            go.name = "Grüße ☃ 名前";
            seen += "|" + go.name;
            go.name = null;
            seen += "|[" + go.name + "]";
            go.name = new string('x', 300);
            seen += "|" + go.name.Length + (go.name == new string('x', 300) ? " same" : " different");
            go.name = "before\0after";
            seen += "|" + go.name;
            Object.DestroyImmediate(go);
            return seen;
        }

        public static string ToStringAndHideFlags()
        {
            GameObject go = Scene.CreateGameObject("Beta");
            go.hideFlags = HideFlags.DontSave;
            string seen = go.ToString() + "|" + Scene.TransformOf(go).ToString() + "|" + go.hideFlags;
            Object.DestroyImmediate(go);
            return seen + "|" + go.ToString() + "|" + (go == null);
        }

        public static string Instantiate()
        {
            Transform root = Scene.Create("Root");
            Scene.Create("Leaf", root);
            root.position = new Vector3(1, 2, 3);
            GameObject copy = (GameObject)Object.Instantiate(Scene.GameObjectOf(root));
            Transform copyTransform = Scene.TransformOf(copy);
            string seen = copy.name + " " + copyTransform.childCount + " " + copyTransform.GetChild(0).name + " " +
                          Scene.Text(copyTransform.position) + " " + (copy != Scene.GameObjectOf(root));
            GameObject placed = (GameObject)Object.Instantiate(Scene.GameObjectOf(root), new Vector3(5, 0, 0),
                                                               new Quaternion(0, 0, 0, 1));
            seen += "|" + Scene.Text(Scene.TransformOf(placed).position);
            Object.DestroyImmediate(copy);
            Object.DestroyImmediate(placed);
            Object.DestroyImmediate(Scene.GameObjectOf(root));
            return seen;
        }

        public static string InstantiateNull()
        {
            Object.Instantiate(null);
            return "no exception";
        }

        public static string InstantiateDestroyed()
        {
            GameObject go = Scene.CreateGameObject("Gone");
            Object.DestroyImmediate(go);
            Object.Instantiate(go);
            return "no exception";
        }

        // Destroy takes effect at the end of the frame: the next method sees the result.
        public static string DestroyLater()
        {
            s_Doomed = Scene.CreateGameObject("Doomed");
            s_Survivor = Scene.CreateGameObject("Survivor");
            Object.Destroy(s_Doomed);
            Object.Destroy(null);
            Object.DestroyImmediate(null);
            Object.DontDestroyOnLoad(null);
            return (s_Doomed != null) + " " + s_Doomed.name;
        }

        public static string DestroyLaterResult()
        {
            string seen = (s_Doomed == null) + " " + (s_Survivor == null) + " " + s_Doomed.GetInstanceID();
            Object.DestroyImmediate(s_Survivor);
            return seen;
        }

        public static string DestroyedName()
        {
            return s_Doomed.name;
        }

        public static string FindObjectsOfType()
        {
            GameObject go = Scene.CreateGameObject("Findable");
            int before = Count(Object.FindObjectsOfType(typeof(GameObject)), "Findable");
            int withAssets = Count(Object.FindObjectsOfTypeIncludingAssets(typeof(GameObject)), "Findable");
            Object.DestroyImmediate(go);
            int after = Count(Object.FindSceneObjectsOfType(typeof(GameObject)), "Findable");
            Object[] none = Object.FindObjectsOfType(null);
            return before + " " + withAssets + " " + after + " " + (none == null);
        }

        // The existence test is internal to the engine assembly; reflection reaches it.
        public static string ObjectExistence()
        {
            System.Reflection.MethodInfo exists = typeof(Object).GetMethod(
                "DoesObjectWithInstanceIDExist",
                System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Static);
            GameObject go = Scene.CreateGameObject("Existing");
            int id = go.GetInstanceID();
            string seen = exists.Invoke(null, new object[] { id }) + " " + exists.Invoke(null, new object[] { 0 });
            Object.DestroyImmediate(go);
            return seen + " " + exists.Invoke(null, new object[] { id });
        }

        // Needs no test-only internal call, so the command-line host can run it too.
        public static string CountTransforms()
        {
            return Object.FindObjectsOfType(typeof(Transform)).Length.ToString();
        }

        static int Count(Object[] found, string name)
        {
            int count = 0;
            foreach (Object o in found)
            {
                if (o.name == name)
                    ++count;
            }
            return count;
        }
    }
}
