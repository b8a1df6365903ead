using KavriEngine;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    // GameObject.Find over a small scene: a holder with a nested "FindRoot" (made first, so it
    // comes first in the active lists), a root "FindRoot" with "Child/Leaf" and an inactive
    // child "Off", and an inactive root "FindAsleep".
    public static class GameObjectFindTests
    {
        static string Name(GameObject found)
        {
            if (found == null)
                return "null";
            Transform parent = found.transform.parent;
            return (parent != null ? parent.name + "/" : "/") + found.name;
        }

        public static string Paths()
        {
            Transform holder = Scene.Create("FindHolder");
            Scene.Create("FindRoot", holder);
            Transform root = Scene.Create("FindRoot");
            Transform child = Scene.Create("Child", root);
            Scene.Create("Leaf", child);
            Scene.Create("Below", Scene.Create("Off", root)).parent.gameObject.SetActive(false);
            GameObject asleep = Scene.Create("FindAsleep").gameObject;
            asleep.SetActive(false);

            string text = "";
            foreach (string path in new string[] {
                "FindRoot", "/FindRoot", "FindRoot/Child", "/FindRoot/Child/Leaf", "FindHolder/FindRoot",
                "/FindHolder/FindRoot", "FindRoot/Off", "FindRoot/Off/Below", "Off", "FindAsleep", "FindRootX/Child",
                "FindRoo", "Find", "", "/", null })
                text += Name(GameObject.Find(path)) + " ";

            Object.DestroyImmediate(holder.gameObject);
            Object.DestroyImmediate(root.gameObject);
            Object.DestroyImmediate(asleep);
            return text.Trim() + "|" + Name(GameObject.Find("FindRoot"));
        }
    }
}
