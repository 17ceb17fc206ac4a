// Key-map files: the encrypted hexadecimal file (presets that come with the
// program, the user's own maps, maps copied in from elsewhere) and the JSON
// key map inside it. The first byte picks the form of the input: even, the
// rest is a file's content, decoded and loaded; odd, the rest is the JSON
// text, encrypted with the file format's encoder first, so the fuzzer
// reaches the loader behind the cipher.

#include "FuzzSupport.h"
#include "KeyMap.h"
#include "KeyMapFile.h"
#include "SettingConfig.h"

#include <cstdio>
#include <cstdlib>

namespace {

void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::initApplication();
    // Notices go to a dialog in the program; nothing is shown here.
    KeyMap::setNoticeHook([](const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), int(size - 1));
    QByteArray content = rest;
    if (data[0] & 1) {
        content = KeyMapFile::encode(rest);
        if (content.isEmpty())
            fail("the encoder refused a text");
    }
    QByteArray json;
    QString why;
    if (!KeyMapFile::decode(content, &json, &why)) {
        if (data[0] & 1)
            fail("a file the encoder wrote does not decode");
        return 0;
    }
    if ((data[0] & 1) && json != rest)
        fail("a file the encoder wrote decodes to another text");

    // Both middle-button states: the switch key depends on it.
    SettingConfig::getInstance()->isMiddleButtonUsed = (data[0] & 2) != 0;
    KeyMap map;
    if (!map.loadKeyMap(QString::fromUtf8(json)))
        return 0;
    // What a save writes loads again to the same map.
    const QByteArray saved = map.toJson(false);
    KeyMap again;
    if (!again.loadKeyMap(QString::fromUtf8(saved)))
        fail("a saved map does not load");
    if (again.toJson(false) != saved)
        fail("a saved map loads to another map");
    return 0;
}
