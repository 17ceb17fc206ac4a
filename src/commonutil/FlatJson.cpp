/*
 * Scans the text once, tracking string state and nesting depth, and stops at the first bracket
 * that would nest content; it builds no tree.
 */
#include "FlatJson.h"

namespace {
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
} // namespace

bool FlatJson::isFlatObject(const QByteArray& text)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    bool seenObject = false;
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const char c = text.at(i);
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '{':
        case '[':
            // Only the first top-level brace opens the object. A top-level array, or a second
            // object after the first, is met at depth 0 and refused below.
            if (depth == 0 && c == '{' && !seenObject) {
                depth = 1;
                seenObject = true;
                break;
            }
            if (depth != 1)
                return false;
            {
                // An empty object or array as a value holds nothing that
                // could be lost, and a report may carry one.
                int j = i + 1;
                while (j < n && isSpace(text.at(j)))
                    ++j;
                // Only blanks may stand between the pair: {"a":[ ]} passes, {"a":[1]} does not.
                if (j >= n || text.at(j) != (c == '{' ? '}' : ']'))
                    return false;
                // Continues behind the closing bracket, which must not lower depth.
                i = j;
            }
            break;
        case '}':
        case ']':
            --depth;
            break;
        default:
            break;
        }
    }
    return seenObject;
}
