using System;
using System.Collections;
using System.Globalization;
using System.Reflection;
using System.Text;

namespace KavriEngine
{
    // Writes an object's serialized fields (JsonFieldRules) as JSON text. Numbers are written so
    // that they read back exactly (NaN and the infinities, which JSON has no numbers for, as the
    // strings "NaN", "Infinity" and "-Infinity"); enums as their numbers; a null string as "", a
    // null array or list as [] and a null nested class as a new instance's fields, as the engine
    // stores them. Pretty text puts each member and element on a line of its own, indented by four
    // spaces a level.
    internal sealed class JsonTextWriter
    {
        readonly StringBuilder m_Text = new StringBuilder();
        readonly bool m_Pretty;
        int m_Indent;

        JsonTextWriter(bool pretty)
        {
            m_Pretty = pretty;
        }

        internal static string Write(object instance, bool pretty)
        {
            JsonTextWriter writer = new JsonTextWriter(pretty);
            writer.WriteFields(instance, 0);
            return writer.m_Text.ToString();
        }

        void WriteFields(object instance, int depth)
        {
            ISerializationCallbackReceiver receiver = instance as ISerializationCallbackReceiver;
            if (receiver != null)
                receiver.OnBeforeSerialize();
            m_Text.Append('{');
            bool first = true;
            foreach (FieldInfo field in JsonFieldRules.FieldsOf(instance.GetType(), depth))
            {
                NextEntry(ref first);
                WriteString(field.Name);
                m_Text.Append(m_Pretty ? ": " : ":");
                WriteValue(field.GetValue(instance), field.FieldType, depth);
            }
            Close(first, '}');
        }

        void WriteValue(object value, Type type, int depth)
        {
            if (JsonFieldRules.IsScalar(type))
            {
                WriteScalar(value, type);
                return;
            }
            Type element = JsonFieldRules.ElementOf(type);
            if (element != null)
            {
                m_Text.Append('[');
                bool first = true;
                if (value != null)
                {
                    foreach (object item in (IEnumerable)value)
                    {
                        NextEntry(ref first);
                        WriteValue(item, element, depth);
                    }
                }
                Close(first, ']');
                return;
            }
            WriteFields(value ?? JsonValueReader.NewInstance(type), depth + 1);
        }

        void WriteScalar(object value, Type type)
        {
            if (type == typeof(string) || type == typeof(char))
                WriteString(value == null ? "" : value.ToString());
            else if (type == typeof(bool))
                m_Text.Append((bool)value ? "true" : "false");
            else if (type == typeof(float))
                WriteReal((float)value, ((float)value).ToString("R", CultureInfo.InvariantCulture));
            else if (type == typeof(double))
                WriteReal((double)value, ((double)value).ToString("R", CultureInfo.InvariantCulture));
            else if (type.IsEnum)
                m_Text.Append(Convert.ToInt64(value, CultureInfo.InvariantCulture)
                                  .ToString(CultureInfo.InvariantCulture));
            else
                m_Text.Append(Convert.ToString(value, CultureInfo.InvariantCulture));
        }

        void WriteReal(double value, string digits)
        {
            if (double.IsNaN(value))
                WriteString("NaN");
            else if (double.IsInfinity(value))
                WriteString(value > 0 ? "Infinity" : "-Infinity");
            else if (value == 0 && double.IsNegativeInfinity(1 / value))
                m_Text.Append("-0");
            else
                m_Text.Append(digits);
        }

        void WriteString(string text)
        {
            m_Text.Append('"');
            foreach (char c in text)
            {
                switch (c)
                {
                case '"':
                    m_Text.Append("\\\"");
                    break;
                case '\\':
                    m_Text.Append("\\\\");
                    break;
                case '\n':
                    m_Text.Append("\\n");
                    break;
                case '\r':
                    m_Text.Append("\\r");
                    break;
                case '\t':
                    m_Text.Append("\\t");
                    break;
                default:
                    if (c < ' ')
                        m_Text.Append("\\u").Append(((int)c).ToString("x4", CultureInfo.InvariantCulture));
                    else
                        m_Text.Append(c);
                    break;
                }
            }
            m_Text.Append('"');
        }

        // Before a member or an element: the comma after the one before, and in pretty text the
        // line break and indentation (one level deeper for the first).
        void NextEntry(ref bool first)
        {
            if (first)
                ++m_Indent;
            else
                m_Text.Append(',');
            first = false;
            NewLine();
        }

        // Closes an object or array: empty ones stay "{}" and "[]".
        void Close(bool empty, char closer)
        {
            if (!empty)
            {
                --m_Indent;
                NewLine();
            }
            m_Text.Append(closer);
        }

        void NewLine()
        {
            if (m_Pretty)
                m_Text.Append('\n').Append(' ', 4 * m_Indent);
        }
    }
}
