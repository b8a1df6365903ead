using System.Collections.Generic;

namespace KavriEngine
{
    // One value of parsed JSON text, with where it starts in the text (for messages). Strings hold
    // their unescaped text, numbers the text as written; objects keep their members in order
    // (a repeated name keeps every occurrence; readers take the last).
    internal sealed class JsonNode
    {
        internal enum Kind
        {
            Object,
            Array,
            String,
            Number,
            True,
            False,
            Null,
        }

        internal readonly Kind kind;
        internal readonly int line;
        internal readonly int column;
        internal string text;
        internal List<KeyValuePair<string, JsonNode>> members;
        internal List<JsonNode> items;

        internal JsonNode(Kind kind, int line, int column)
        {
            this.kind = kind;
            this.line = line;
            this.column = column;
        }

        // The last member of the name, or null.
        internal JsonNode Member(string name)
        {
            for (int i = members.Count - 1; i >= 0; --i)
            {
                if (members[i].Key == name)
                    return members[i].Value;
            }
            return null;
        }

        internal string Where()
        {
            return "line " + line + ", column " + column;
        }

        internal string Describe()
        {
            switch (kind)
            {
            case Kind.Object:
                return "an object";
            case Kind.Array:
                return "an array";
            case Kind.String:
                return "a string";
            case Kind.Number:
                return "the number " + text;
            case Kind.Null:
                return "null";
            default:
                return kind == Kind.True ? "true" : "false";
            }
        }
    }
}
