using System;
using System.Collections.Generic;
using System.Text;

namespace KavriEngine
{
    // Parses JSON text (RFC 8259: one value, whitespace around it) into JsonNodes. Anything else
    // raises ArgumentException "JSON parse error: <what> at line L, column C."; nesting deeper
    // than MaximumDepth arrays and objects is refused the same way, so hostile text cannot
    // exhaust the stack.
    internal sealed class JsonTextParser
    {
        internal const int MaximumDepth = 64;

        readonly string m_Text;
        int m_At;
        int m_Line = 1;
        int m_LineStart;

        JsonTextParser(string text)
        {
            m_Text = text;
        }

        internal static JsonNode Parse(string text)
        {
            JsonTextParser parser = new JsonTextParser(text);
            parser.SkipWhitespace();
            JsonNode value = parser.ParseValue(0);
            parser.SkipWhitespace();
            if (parser.m_At < text.Length)
                throw parser.Error("unexpected text after the value");
            return value;
        }

        JsonNode ParseValue(int depth)
        {
            if (m_At >= m_Text.Length)
                throw Error("the text ends where a value was expected");
            char next = m_Text[m_At];
            if (next == '{' || next == '[')
            {
                if (depth >= MaximumDepth)
                    throw Error("arrays and objects nest deeper than " + MaximumDepth + " levels");
                return next == '{' ? ParseObject(depth + 1) : ParseArray(depth + 1);
            }
            if (next == '"')
            {
                JsonNode text = NewNode(JsonNode.Kind.String);
                text.text = ParseString();
                return text;
            }
            if (next == '-' || (next >= '0' && next <= '9'))
                return ParseNumber();
            if (Word("true"))
                return Consume(JsonNode.Kind.True, 4);
            if (Word("false"))
                return Consume(JsonNode.Kind.False, 5);
            if (Word("null"))
                return Consume(JsonNode.Kind.Null, 4);
            throw Error("unexpected character '" + Printable(next) + "'");
        }

        JsonNode ParseObject(int depth)
        {
            JsonNode node = NewNode(JsonNode.Kind.Object);
            node.members = new List<KeyValuePair<string, JsonNode>>();
            ++m_At;
            SkipWhitespace();
            if (Take('}'))
                return node;
            while (true)
            {
                SkipWhitespace();
                if (m_At >= m_Text.Length || m_Text[m_At] != '"')
                    throw Error("a member name in quotes was expected");
                string name = ParseString();
                SkipWhitespace();
                if (!Take(':'))
                    throw Error("':' was expected after the member name");
                SkipWhitespace();
                node.members.Add(new KeyValuePair<string, JsonNode>(name, ParseValue(depth)));
                SkipWhitespace();
                if (Take('}'))
                    return node;
                if (!Take(','))
                    throw Error("',' or '}' was expected");
            }
        }

        JsonNode ParseArray(int depth)
        {
            JsonNode node = NewNode(JsonNode.Kind.Array);
            node.items = new List<JsonNode>();
            ++m_At;
            SkipWhitespace();
            if (Take(']'))
                return node;
            while (true)
            {
                SkipWhitespace();
                node.items.Add(ParseValue(depth));
                SkipWhitespace();
                if (Take(']'))
                    return node;
                if (!Take(','))
                    throw Error("',' or ']' was expected");
            }
        }

        // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?, kept as written.
        JsonNode ParseNumber()
        {
            JsonNode node = NewNode(JsonNode.Kind.Number);
            int start = m_At;
            Take('-');
            if (!Take('0') && !Digits())
                throw Error("a digit was expected in the number");
            if (Take('.') && !Digits())
                throw Error("a digit was expected after the decimal point");
            if (Take('e') || Take('E'))
            {
                if (!Take('+'))
                    Take('-');
                if (!Digits())
                    throw Error("a digit was expected in the exponent");
            }
            node.text = m_Text.Substring(start, m_At - start);
            return node;
        }

        string ParseString()
        {
            ++m_At;
            StringBuilder text = new StringBuilder();
            while (true)
            {
                if (m_At >= m_Text.Length)
                    throw Error("the text ends inside a string");
                char c = m_Text[m_At];
                if (c == '"')
                {
                    ++m_At;
                    return text.ToString();
                }
                if (c < ' ')
                    throw Error("a control character inside a string must be escaped");
                ++m_At;
                if (c != '\\')
                {
                    text.Append(c);
                    continue;
                }
                if (m_At >= m_Text.Length)
                    throw Error("the text ends inside a string");
                char escaped = m_Text[m_At++];
                switch (escaped)
                {
                case '"':
                case '\\':
                case '/':
                    text.Append(escaped);
                    break;
                case 'b':
                    text.Append('\b');
                    break;
                case 'f':
                    text.Append('\f');
                    break;
                case 'n':
                    text.Append('\n');
                    break;
                case 'r':
                    text.Append('\r');
                    break;
                case 't':
                    text.Append('\t');
                    break;
                case 'u':
                    text.Append(HexCharacter());
                    break;
                default:
                    --m_At;
                    throw Error("unknown escape '\\" + Printable(escaped) + "'");
                }
            }
        }

        char HexCharacter()
        {
            int value = 0;
            for (int i = 0; i < 4; ++i, ++m_At)
            {
                int digit = m_At < m_Text.Length ? HexDigit(m_Text[m_At]) : -1;
                if (digit < 0)
                    throw Error("four hexadecimal digits were expected after \\u");
                value = value * 16 + digit;
            }
            return (char)value;
        }

        static int HexDigit(char c)
        {
            if (c >= '0' && c <= '9')
                return c - '0';
            if (c >= 'a' && c <= 'f')
                return c - 'a' + 10;
            if (c >= 'A' && c <= 'F')
                return c - 'A' + 10;
            return -1;
        }

        bool Digits()
        {
            int start = m_At;
            while (m_At < m_Text.Length && m_Text[m_At] >= '0' && m_Text[m_At] <= '9')
                ++m_At;
            return m_At > start;
        }

        bool Take(char expected)
        {
            if (m_At < m_Text.Length && m_Text[m_At] == expected)
            {
                ++m_At;
                return true;
            }
            return false;
        }

        bool Word(string word)
        {
            return string.CompareOrdinal(m_Text, m_At, word, 0, word.Length) == 0;
        }

        JsonNode Consume(JsonNode.Kind kind, int length)
        {
            JsonNode node = NewNode(kind);
            m_At += length;
            return node;
        }

        void SkipWhitespace()
        {
            while (m_At < m_Text.Length)
            {
                char c = m_Text[m_At];
                if (c == '\n')
                {
                    ++m_Line;
                    m_LineStart = m_At + 1;
                }
                else if (c != ' ' && c != '\t' && c != '\r')
                    return;
                ++m_At;
            }
        }

        JsonNode NewNode(JsonNode.Kind kind)
        {
            return new JsonNode(kind, m_Line, m_At - m_LineStart + 1);
        }

        ArgumentException Error(string what)
        {
            return new ArgumentException("JSON parse error: " + what + " at line " + m_Line + ", column " +
                                         (m_At - m_LineStart + 1) + ".");
        }

        static string Printable(char c)
        {
            return c < ' ' || c > '~' ? "\\u" + ((int)c).ToString("x4") : c.ToString();
        }
    }
}
