#pragma once
// The phone's JSON reports are flat objects whose values are texts. A report
// that nests objects or arrays is refused before it is parsed: Qt 5.15's
// parser leaks the earlier value when an object repeats a key holding an
// object or array, so a phone repeating such keys could grow the PC's memory
// message after message.
//
// Thread: any. Pure.

#include <QByteArray>

class FlatJson
{
public:
    // True when the text is one JSON object with no non-empty object or
    // array inside it (brackets inside strings do not count). Says nothing
    // of the rest of the syntax, which the parser checks.
    static bool isFlatObject(const QByteArray& text);
};
