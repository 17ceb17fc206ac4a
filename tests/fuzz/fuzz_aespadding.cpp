// The padding removal of decrypted data (the version-check answer and the
// key-map files go through it). The first byte picks the padding (zero,
// PKCS#7, ISO), the rest is the decrypted text.

#include "QAESEncryption.h"

#include <QByteArray>

#include <cstdio>
#include <cstdlib>

namespace {

void fail(const char* what, int padding, int size)
{
    std::fprintf(stderr, "padding %d, %d bytes: %s\n", padding, size, what);
    std::abort();
}

// A key and vector for the round trip only.
const QByteArray kKey("fuzz-padding-key");
const QByteArray kIv("fuzz-padding-iv.");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int padding = data[0] % 3;
    const QByteArray text(reinterpret_cast<const char*>(data + 1), int(size - 1));
    QAESEncryption aes(QAESEncryption::AES_128, QAESEncryption::CBC, QAESEncryption::Padding(padding));

    bool ok = false;
    const QByteArray stripped = aes.removePadding(text, &ok);
    if (aes.removePadding(text) != stripped)
        fail("the result depends on whether the caller asks about the padding", padding, text.size());
    if (!text.startsWith(stripped))
        fail("the result is not a front part of the text", padding, text.size());
    // Exact PKCS#7 padding of whole blocks is what the encoder writes for
    // the stripped text, and nothing else.
    if (padding == QAESEncryption::PKCS7 && ok && text.size() % 16 == 0
        && aes.decode(aes.encode(stripped, kKey, kIv), kKey, kIv) != text)
        fail("accepted padding the encoder does not write", padding, text.size());
    // Any text comes back from its own encryption.
    bool roundTripOk = false;
    const QByteArray back = aes.removePadding(aes.decode(aes.encode(text, kKey, kIv), kKey, kIv), &roundTripOk);
    if (padding == QAESEncryption::PKCS7 && (!roundTripOk || back != text))
        fail("an encrypted text does not come back", padding, text.size());
    return 0;
}
