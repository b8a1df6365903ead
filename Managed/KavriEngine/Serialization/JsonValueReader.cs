using System;
using System.Collections;
using System.Globalization;
using System.Reflection;
using KavriEngine.Serialization;

namespace KavriEngine
{
    // Fills an object's serialized fields (JsonFieldRules) from parsed JSON. A member names its
    // field by the field's name or one of its FormerlySerializedAs names; members that name no
    // field are ignored and fields without a member keep their values. A value that does not suit
    // its field (a string for a number, a fraction or a number out of range for an integer, a
    // number too large for a float) raises ArgumentException naming the field and where the value
    // is in the text. The strings "NaN", "Infinity" and "-Infinity" read into floats and doubles;
    // enums take their numbers or their names; null empties a string, array, list or class field.
    internal static class JsonValueReader
    {
        // Fills the instance (a boxed struct is filled in place) and returns it.
        internal static object ReadFields(JsonNode node, object instance, int depth, string path)
        {
            if (node.kind != JsonNode.Kind.Object)
                throw Mismatch(node, path, instance.GetType());
            foreach (FieldInfo field in JsonFieldRules.FieldsOf(instance.GetType(), depth))
            {
                JsonNode member = MemberFor(node, field);
                if (member != null)
                {
                    string fieldPath = path.Length == 0 ? field.Name : path + "." + field.Name;
                    field.SetValue(instance, ReadValue(member, field.FieldType, field.GetValue(instance), depth,
                                                       fieldPath));
                }
            }
            ISerializationCallbackReceiver receiver = instance as ISerializationCallbackReceiver;
            if (receiver != null)
                receiver.OnAfterDeserialize();
            return instance;
        }

        // A new instance of a class or struct through its constructor without parameters.
        internal static object NewInstance(Type type)
        {
            try
            {
                return Activator.CreateInstance(type, true);
            }
            catch (MemberAccessException)
            {
                throw new ArgumentException("JsonUtility cannot make a " + type.FullName +
                                            ": it has no constructor without parameters.");
            }
        }

        static JsonNode MemberFor(JsonNode node, FieldInfo field)
        {
            JsonNode member = node.Member(field.Name);
            if (member != null)
                return member;
            foreach (FormerlySerializedAsAttribute former in
                     field.GetCustomAttributes(typeof(FormerlySerializedAsAttribute), false))
            {
                member = node.Member(former.oldName);
                if (member != null)
                    return member;
            }
            return null;
        }

        static object ReadValue(JsonNode node, Type type, object current, int depth, string path)
        {
            if (node.kind == JsonNode.Kind.Null && !type.IsValueType)
                return null;
            if (JsonFieldRules.IsScalar(type))
                return ReadScalar(node, type, path);
            Type element = JsonFieldRules.ElementOf(type);
            if (element != null)
                return ReadCollection(node, type, element, depth, path);
            return ReadFields(node, current ?? NewInstance(type), depth + 1, path);
        }

        static object ReadCollection(JsonNode node, Type type, Type element, int depth, string path)
        {
            if (node.kind != JsonNode.Kind.Array)
                throw Mismatch(node, path, type);
            int count = node.items.Count;
            IList values = type.IsArray ? (IList)Array.CreateInstance(element, count) : (IList)NewInstance(type);
            for (int i = 0; i < count; ++i)
            {
                object value = ReadValue(node.items[i], element, null, depth, path + "[" + i + "]");
                if (type.IsArray)
                    values[i] = value;
                else
                    values.Add(value);
            }
            return values;
        }

        static object ReadScalar(JsonNode node, Type type, string path)
        {
            if (type == typeof(string))
            {
                if (node.kind != JsonNode.Kind.String)
                    throw Mismatch(node, path, type);
                return node.text;
            }
            if (type == typeof(bool))
            {
                if (node.kind != JsonNode.Kind.True && node.kind != JsonNode.Kind.False)
                    throw Mismatch(node, path, type);
                return node.kind == JsonNode.Kind.True;
            }
            if (type == typeof(float) || type == typeof(double))
                return ReadReal(node, type, path);
            if (type == typeof(char))
            {
                if (node.kind != JsonNode.Kind.String || node.text.Length != 1)
                    throw Mismatch(node, path, type);
                return node.text[0];
            }
            if (type.IsEnum)
                return ReadEnum(node, type, path);
            return Convert.ChangeType(ReadInteger(node, type, path), type, CultureInfo.InvariantCulture);
        }

        static object ReadReal(JsonNode node, Type type, string path)
        {
            double value;
            if (node.kind == JsonNode.Kind.String && node.text == "NaN")
                value = double.NaN;
            else if (node.kind == JsonNode.Kind.String && node.text == "Infinity")
                value = double.PositiveInfinity;
            else if (node.kind == JsonNode.Kind.String && node.text == "-Infinity")
                value = double.NegativeInfinity;
            else if (node.kind != JsonNode.Kind.Number)
                throw Mismatch(node, path, type);
            else
            {
                try
                {
                    value = double.Parse(node.text, NumberStyles.Float, CultureInfo.InvariantCulture);
                }
                catch (OverflowException)
                {
                    throw OutOfRange(node, path, type);
                }
                // Rounding to a float may reach float.MaxValue from just above it; only a number
                // that rounds to infinity is out of range.
                if (double.IsInfinity(value) || (type == typeof(float) && float.IsInfinity((float)value)))
                    throw OutOfRange(node, path, type);
                if (value == 0 && node.text[0] == '-')
                    value = -0.0;
            }
            if (type == typeof(float))
                return (float)value;
            return value;
        }

        // The number as a whole value within the range of the integer type (or an enum's
        // underlying type).
        static decimal ReadInteger(JsonNode node, Type type, string path)
        {
            if (node.kind != JsonNode.Kind.Number)
                throw Mismatch(node, path, type);
            decimal value;
            try
            {
                value = decimal.Parse(node.text, NumberStyles.Float, CultureInfo.InvariantCulture);
            }
            catch (OverflowException)
            {
                throw OutOfRange(node, path, type);
            }
            if (value != decimal.Truncate(value))
                throw new ArgumentException("JSON value at " + node.Where() + ": the field '" + path + "' (" +
                                            type.Name + ") takes whole numbers, not " + node.text + ".");
            Type integer = type.IsEnum ? Enum.GetUnderlyingType(type) : type;
            CultureInfo invariant = CultureInfo.InvariantCulture;
            decimal lowest = Convert.ToDecimal(integer.GetField("MinValue").GetValue(null), invariant);
            decimal highest = Convert.ToDecimal(integer.GetField("MaxValue").GetValue(null), invariant);
            if (value < lowest || value > highest)
                throw OutOfRange(node, path, type);
            return value;
        }

        static object ReadEnum(JsonNode node, Type type, string path)
        {
            if (node.kind == JsonNode.Kind.String)
            {
                foreach (string name in Enum.GetNames(type))
                {
                    if (name == node.text)
                        return Enum.Parse(type, name);
                }
                throw new ArgumentException("JSON value at " + node.Where() + ": the field '" + path + "' (" +
                                            type.Name + ") has no value named \"" + node.text + "\".");
            }
            decimal number = ReadInteger(node, type, path);
            Type underlying = Enum.GetUnderlyingType(type);
            return Enum.ToObject(type, Convert.ChangeType(number, underlying, CultureInfo.InvariantCulture));
        }

        static ArgumentException Mismatch(JsonNode node, string path, Type type)
        {
            string field = path.Length == 0 ? "the object" : "the field '" + path + "'";
            return new ArgumentException("JSON value at " + node.Where() + ": " + field + " (" + type.Name +
                                         ") cannot take " + node.Describe() + ".");
        }

        static ArgumentException OutOfRange(JsonNode node, string path, Type type)
        {
            return new ArgumentException("JSON value at " + node.Where() + ": " + node.text +
                                         " is out of range for the field '" + path + "' (" + type.Name + ").");
        }
    }
}
