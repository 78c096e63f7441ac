/*
 * Measures how deeply a JSON text nests in one pass over its characters, tracking string state so
 * that brackets inside strings are skipped.
 */
#include "server/JsonDepth.h"

namespace server {

std::size_t JsonDepth(std::string_view text, std::size_t stopAbove) {
    std::size_t depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            // A backslash escapes only the next character, so "\"" keeps the string open and "\\"
            // closes it at the quote that follows.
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
            case '[':
            case '{':
                if (++depth > deepest) deepest = depth;
                // The count stops as soon as it passes the bound, so a refused text costs at most
                // a scan up to that point and returns stopAbove + 1.
                if (deepest > stopAbove) return deepest;
                break;
            case ']':
            case '}':
                // Extra closers never take the depth below zero; the text is not checked for
                // balance, which is left to the parser.
                if (depth > 0) --depth;
                break;
            default:
                break;
        }
    }
    return deepest;
}

}  // namespace server
