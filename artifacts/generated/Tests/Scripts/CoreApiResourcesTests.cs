using System;
using KavriEngine;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    // Resources over the container the native test filled: game objects named after their paths
    // ("textures/wood", "textures/stone/a", "textures", "texturesextra/x", and "prefab" twice).
    public static class CoreApiResourcesTests
    {
        static string Names(Object[] objects)
        {
            if (objects == null)
                return "null";
            string text = "";
            foreach (Object found in objects)
                text += (found == null ? "null" : found.name) + ",";
            return text.TrimEnd(',');
        }

        static string NameOf(Object found)
        {
            return found == null ? "null" : found.GetType().Name + ":" + found.name;
        }

        public static string LoadByPathIgnoresAsciiCase()
        {
            return NameOf(Resources.Load("Textures/Wood", typeof(GameObject))) + " " +
                   NameOf(Resources.Load("textures/WOOD")) + " " + NameOf(Resources.Load("Textures/Nothing"));
        }

        // A component type finds the component of the game object stored at the path; of two
        // objects at one path the first that matches wins.
        public static string LoadOfAComponentType()
        {
            return NameOf(Resources.Load("prefab", typeof(Transform))) + " " +
                   NameOf(Resources.Load("prefab", typeof(GameObject)));
        }

        public static string LoadAllTakesTheFolderAndBelow()
        {
            return Names(Resources.LoadAll("Textures", typeof(GameObject))) + " | " +
                   Names(Resources.LoadAll("", typeof(GameObject))).Split(',').Length + " | " +
                   Names(Resources.LoadAll("textures/", typeof(GameObject))) + " | " +
                   Names(Resources.LoadAll("nothing"));
        }

        // The typed forms find what the untyped ones find and give it as the asked type; a type
        // nothing at the path has gives null (or nothing in the list).
        public static string TypedLoadsGiveTheTypeOrNothing()
        {
            GameObject wood = Resources.Load<GameObject>("Textures/Wood");
            Transform prefab = Resources.Load<Transform>("prefab");
            GameObject[] folder = Resources.LoadAll<GameObject>("textures");
            Transform[] transforms = Resources.LoadAll<Transform>("textures/stone");
            return NameOf(wood) + " " + NameOf(prefab) + " " + NameOf(Resources.Load<Camera>("textures/wood")) + " " +
                   NameOf(Resources.Load<GameObject>("nothing")) + " | " + folder.GetType().Name + " " + Names(folder) +
                   " | " + transforms.GetType().Name + " " + Names(transforms) + " | " +
                   Resources.LoadAll<Camera>("textures").Length + " " +
                   (Resources.FindObjectsOfTypeAll<GameObject>().Length >= 6) + " " +
                   NameOf(Resources.GetBuiltinResource<Mesh>("no such mesh"));
        }

        public static string ANullTypeIsRefused()
        {
            string text = "";
            foreach (Func<object> call in new Func<object>[] {
                () => Resources.Load("textures/wood", null), () => Resources.LoadAll("textures", null),
                () => Resources.GetBuiltinResource(null, "x"),
                () => Resources.GetBuiltinResource(typeof(GameObject), "") })
            {
                try
                {
                    call();
                    text += "no exception;";
                }
                catch (Exception exception)
                {
                    text += exception.GetType().FullName + ": " + exception.Message + ";";
                }
            }
            return text;
        }

        public static string FindObjectsOfTypeAllSeesEveryResource()
        {
            return (Resources.FindObjectsOfTypeAll(typeof(GameObject)).Length >= 6) + " " +
                   (Resources.FindObjectsOfTypeAll(null) == null);
        }

        // A path without entries: the request is done at once, with its path and type kept.
        public static string LoadAsyncKeepsItsPathAndType()
        {
            ResourceRequest request = Resources.LoadAsync("Nothing/Here", typeof(GameObject));
            const System.Reflection.BindingFlags field =
                System.Reflection.BindingFlags.Instance | System.Reflection.BindingFlags.NonPublic;
            object path = typeof(ResourceRequest).GetField("m_Path", field).GetValue(request);
            Type type = (Type)typeof(ResourceRequest).GetField("m_Type", field).GetValue(request);
            return (request != null) + " " + path + " " + type.Name + " " + request.isDone + " " + request.progress;
        }
    }
}
