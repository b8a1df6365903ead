using System;

namespace KavriEngine
{
    /// <summary>
    /// Objects to JSON text and back, by the fields the engine stores for scripts: public fields and
    /// fields marked <see cref="SerializeField"/> (not static, readonly or [NonSerialized]) of
    /// numbers, strings, bools, enums, nested [Serializable] classes and structs, vectors,
    /// quaternions, colours and matrices, and one-dimensional arrays and lists of those. Fields of
    /// other types (dictionaries, properties, references to engine objects, arrays of arrays) are
    /// left out. A script (<see cref="MonoBehaviour"/>, <see cref="ScriptableObject"/>) goes by its
    /// own fields; its engine state is not included.
    /// </summary>
    public static class JsonUtility
    {
        /// <summary>
        /// The object's serialized fields as compact JSON text; "" for null. Throws
        /// <see cref="ArgumentException"/> for an object that has no fields to write (a number,
        /// string, array or list, a core library type, an engine object other than a script).
        /// </summary>
        public static string ToJson(object obj)
        {
            return ToJson(obj, false);
        }

        /// <summary>
        /// The object's serialized fields as JSON text, with each member and element on a line of
        /// its own, indented by four spaces a level, when <paramref name="prettyPrint"/> is true
        /// (see <see cref="ToJson(object)"/>).
        /// </summary>
        public static string ToJson(object obj, bool prettyPrint)
        {
            if (obj == null)
                return "";
            CheckTopLevelType(obj.GetType(), "ToJson");
            return JsonTextWriter.Write(obj, prettyPrint);
        }

        /// <summary>
        /// A new <typeparamref name="T"/> made with its constructor without parameters and filled
        /// from the JSON object in <paramref name="json"/> (see
        /// <see cref="FromJsonOverwrite(string, object)"/> for how fields are matched); the default
        /// of <typeparamref name="T"/> for null or empty text. Throws
        /// <see cref="ArgumentException"/> for text that is not JSON, a value that does not suit
        /// its field, or a type JSON cannot make (scripts: use
        /// <see cref="FromJsonOverwrite(string, object)"/>).
        /// </summary>
        public static T FromJson<T>(string json)
        {
            object made = FromJson(json, typeof(T));
            return made == null ? default(T) : (T)made;
        }

        /// <summary>As <see cref="FromJson{T}(string)"/>, for a type known at run time.</summary>
        public static object FromJson(string json, Type type)
        {
            if (type == null)
                throw new ArgumentNullException("type");
            CheckTopLevelType(type, "FromJson");
            if (typeof(Object).IsAssignableFrom(type))
                throw new ArgumentException("JsonUtility.FromJson cannot make a " + type.FullName +
                                            ": make it with AddComponent or ScriptableObject.CreateInstance, " +
                                            "then fill it with JsonUtility.FromJsonOverwrite.");
            if (string.IsNullOrEmpty(json))
                return null;
            JsonNode root = JsonTextParser.Parse(json);
            return JsonValueReader.ReadFields(root, JsonValueReader.NewInstance(type), 0, "");
        }

        /// <summary>
        /// Fills the fields of <paramref name="objectToOverwrite"/> (a script included) from the
        /// JSON object in <paramref name="json"/>: a member sets the field of its name (or of a
        /// <see cref="KavriEngine.Serialization.FormerlySerializedAsAttribute"/> name), other
        /// members are ignored and fields without a member keep their values. Null or empty text
        /// changes nothing. Throws <see cref="ArgumentNullException"/> for a null object and
        /// <see cref="ArgumentException"/> as <see cref="FromJson{T}(string)"/> does; fields
        /// filled before the fault keep their new values. A struct is filled in its box.
        /// </summary>
        public static void FromJsonOverwrite(string json, object objectToOverwrite)
        {
            if (objectToOverwrite == null)
                throw new ArgumentNullException("objectToOverwrite");
            CheckTopLevelType(objectToOverwrite.GetType(), "FromJsonOverwrite");
            if (string.IsNullOrEmpty(json))
                return;
            JsonValueReader.ReadFields(JsonTextParser.Parse(json), objectToOverwrite, 0, "");
        }

        static void CheckTopLevelType(Type type, string call)
        {
            if (!JsonFieldRules.IsTopLevelType(type))
                throw new ArgumentException("JsonUtility." + call + " works on scripts and on classes and structs " +
                                            "with fields; a " + type.FullName + " has none to read or write.");
        }
    }
}
