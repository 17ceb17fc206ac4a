/*
 * Encrypts and decrypts byte arrays with AES in ECB, CBC, CFB or OFB mode. encode() checks key and
 * vector, expands the key once, pads the text and chains the blocks through encryptBlock().
 * decode() mirrors it for whole blocks, using decryptBlock() in ECB and CBC but encryptBlock() in
 * CFB and OFB. It leaves the padding in place, so removePadding() is a separate call on an object
 * with the same padding setting. The round steps share one member pointer, m_state, so one object
 * must not serve two threads at once.
 */
#include "QAESEncryption.h"
#include "FoundationLog.h"

#include <QDebug>

#include <cstring>
#include <utility>

namespace {

const quint8 kSbox[256] = {
    0x63, 0x7c, 0x77, 0x7b, 0xf2, 0x6b, 0x6f, 0xc5, 0x30, 0x01, 0x67, 0x2b, 0xfe, 0xd7, 0xab, 0x76,
    0xca, 0x82, 0xc9, 0x7d, 0xfa, 0x59, 0x47, 0xf0, 0xad, 0xd4, 0xa2, 0xaf, 0x9c, 0xa4, 0x72, 0xc0,
    0xb7, 0xfd, 0x93, 0x26, 0x36, 0x3f, 0xf7, 0xcc, 0x34, 0xa5, 0xe5, 0xf1, 0x71, 0xd8, 0x31, 0x15,
    0x04, 0xc7, 0x23, 0xc3, 0x18, 0x96, 0x05, 0x9a, 0x07, 0x12, 0x80, 0xe2, 0xeb, 0x27, 0xb2, 0x75,
    0x09, 0x83, 0x2c, 0x1a, 0x1b, 0x6e, 0x5a, 0xa0, 0x52, 0x3b, 0xd6, 0xb3, 0x29, 0xe3, 0x2f, 0x84,
    0x53, 0xd1, 0x00, 0xed, 0x20, 0xfc, 0xb1, 0x5b, 0x6a, 0xcb, 0xbe, 0x39, 0x4a, 0x4c, 0x58, 0xcf,
    0xd0, 0xef, 0xaa, 0xfb, 0x43, 0x4d, 0x33, 0x85, 0x45, 0xf9, 0x02, 0x7f, 0x50, 0x3c, 0x9f, 0xa8,
    0x51, 0xa3, 0x40, 0x8f, 0x92, 0x9d, 0x38, 0xf5, 0xbc, 0xb6, 0xda, 0x21, 0x10, 0xff, 0xf3, 0xd2,
    0xcd, 0x0c, 0x13, 0xec, 0x5f, 0x97, 0x44, 0x17, 0xc4, 0xa7, 0x7e, 0x3d, 0x64, 0x5d, 0x19, 0x73,
    0x60, 0x81, 0x4f, 0xdc, 0x22, 0x2a, 0x90, 0x88, 0x46, 0xee, 0xb8, 0x14, 0xde, 0x5e, 0x0b, 0xdb,
    0xe0, 0x32, 0x3a, 0x0a, 0x49, 0x06, 0x24, 0x5c, 0xc2, 0xd3, 0xac, 0x62, 0x91, 0x95, 0xe4, 0x79,
    0xe7, 0xc8, 0x37, 0x6d, 0x8d, 0xd5, 0x4e, 0xa9, 0x6c, 0x56, 0xf4, 0xea, 0x65, 0x7a, 0xae, 0x08,
    0xba, 0x78, 0x25, 0x2e, 0x1c, 0xa6, 0xb4, 0xc6, 0xe8, 0xdd, 0x74, 0x1f, 0x4b, 0xbd, 0x8b, 0x8a,
    0x70, 0x3e, 0xb5, 0x66, 0x48, 0x03, 0xf6, 0x0e, 0x61, 0x35, 0x57, 0xb9, 0x86, 0xc1, 0x1d, 0x9e,
    0xe1, 0xf8, 0x98, 0x11, 0x69, 0xd9, 0x8e, 0x94, 0x9b, 0x1e, 0x87, 0xe9, 0xce, 0x55, 0x28, 0xdf,
    0x8c, 0xa1, 0x89, 0x0d, 0xbf, 0xe6, 0x42, 0x68, 0x41, 0x99, 0x2d, 0x0f, 0xb0, 0x54, 0xbb, 0x16};

// Must stay the exact inverse of kSbox, or decryptBlock() no longer undoes encryptBlock():
// kSbox[0x00] is 0x63 and kRsbox[0x63] is 0x00.
const quint8 kRsbox[256] = {
    0x52, 0x09, 0x6a, 0xd5, 0x30, 0x36, 0xa5, 0x38, 0xbf, 0x40, 0xa3, 0x9e, 0x81, 0xf3, 0xd7, 0xfb,
    0x7c, 0xe3, 0x39, 0x82, 0x9b, 0x2f, 0xff, 0x87, 0x34, 0x8e, 0x43, 0x44, 0xc4, 0xde, 0xe9, 0xcb,
    0x54, 0x7b, 0x94, 0x32, 0xa6, 0xc2, 0x23, 0x3d, 0xee, 0x4c, 0x95, 0x0b, 0x42, 0xfa, 0xc3, 0x4e,
    0x08, 0x2e, 0xa1, 0x66, 0x28, 0xd9, 0x24, 0xb2, 0x76, 0x5b, 0xa2, 0x49, 0x6d, 0x8b, 0xd1, 0x25,
    0x72, 0xf8, 0xf6, 0x64, 0x86, 0x68, 0x98, 0x16, 0xd4, 0xa4, 0x5c, 0xcc, 0x5d, 0x65, 0xb6, 0x92,
    0x6c, 0x70, 0x48, 0x50, 0xfd, 0xed, 0xb9, 0xda, 0x5e, 0x15, 0x46, 0x57, 0xa7, 0x8d, 0x9d, 0x84,
    0x90, 0xd8, 0xab, 0x00, 0x8c, 0xbc, 0xd3, 0x0a, 0xf7, 0xe4, 0x58, 0x05, 0xb8, 0xb3, 0x45, 0x06,
    0xd0, 0x2c, 0x1e, 0x8f, 0xca, 0x3f, 0x0f, 0x02, 0xc1, 0xaf, 0xbd, 0x03, 0x01, 0x13, 0x8a, 0x6b,
    0x3a, 0x91, 0x11, 0x41, 0x4f, 0x67, 0xdc, 0xea, 0x97, 0xf2, 0xcf, 0xce, 0xf0, 0xb4, 0xe6, 0x73,
    0x96, 0xac, 0x74, 0x22, 0xe7, 0xad, 0x35, 0x85, 0xe2, 0xf9, 0x37, 0xe8, 0x1c, 0x75, 0xdf, 0x6e,
    0x47, 0xf1, 0x1a, 0x71, 0x1d, 0x29, 0xc5, 0x89, 0x6f, 0xb7, 0x62, 0x0e, 0xaa, 0x18, 0xbe, 0x1b,
    0xfc, 0x56, 0x3e, 0x4b, 0xc6, 0xd2, 0x79, 0x20, 0x9a, 0xdb, 0xc0, 0xfe, 0x78, 0xcd, 0x5a, 0xf4,
    0x1f, 0xdd, 0xa8, 0x33, 0x88, 0x07, 0xc7, 0x31, 0xb1, 0x12, 0x10, 0x59, 0x27, 0x80, 0xec, 0x5f,
    0x60, 0x51, 0x7f, 0xa9, 0x19, 0xb5, 0x4a, 0x0d, 0x2d, 0xe5, 0x7a, 0x9f, 0x93, 0xc9, 0x9c, 0xef,
    0xa0, 0xe0, 0x3b, 0x4d, 0xae, 0x2a, 0xf5, 0xb0, 0xc8, 0xeb, 0xbb, 0x3c, 0x83, 0x53, 0x99, 0x61,
    0x17, 0x2b, 0x04, 0x7e, 0xba, 0x77, 0xd6, 0x26, 0xe1, 0x69, 0x14, 0x63, 0x55, 0x21, 0x0c, 0x7d};

// Entry j serves expanded-key word j x (key words); entry 0 is never used.
const quint8 kRcon[14] = {0x8d, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x1b, 0x36, 0x6c, 0xd8, 0xab};

// Both pointers must have len readable bytes. The result may start uninitialised because the loop
// writes every byte.
QByteArray xorBlocks(const char* a, const char* b, int len)
{
    QByteArray out(len, Qt::Uninitialized);
    for (int i = 0; i < len; ++i)
        out[i] = char(a[i] ^ b[i]);
    return out;
}

} // namespace

// Derives the two sizes the rest depends on: m_nk, the key length in 4-byte words, and m_nr, the
// number of rounds. AES_256 gives 8 and 14, hence a 32-byte key.
QAESEncryption::QAESEncryption(KeySize level, Mode mode, Padding padding)
    : m_level(level), m_mode(mode), m_padding(padding)
{
    std::memcpy(m_sbox, kSbox, sizeof m_sbox);
    std::memcpy(m_rsbox, kRsbox, sizeof m_rsbox);
    std::memcpy(m_rcon, kRcon, sizeof m_rcon);
    switch (level) {
    case AES_192:
        m_nk = 6;
        m_nr = 12;
        break;
    case AES_256:
        m_nk = 8;
        m_nr = 14;
        break;
    default: // any other value is sized as AES-128
        m_nk = 4;
        m_nr = 10;
        break;
    }
}

QAESEncryption::~QAESEncryption() = default;

// Builds one round key for the start and one per round. The first m_nk words are the key itself;
// each later word is the word m_nk places back XORed with the previous word, which is transformed
// first at certain positions. AES-128 yields 44 words, or 176 bytes.
QByteArray QAESEncryption::expandKey(const QByteArray& key) const
{
    const int total = 4 * m_nb * (m_nr + 1);
    // Bytes beyond the needed length are ignored. A shorter key would make the reads below run
    // past the end, which is why checkInputs() comes first.
    QByteArray exp = key.left(4 * m_nk);
    exp.reserve(total);
    quint8 temp[4];
    for (int i = m_nk; i < m_nb * (m_nr + 1); ++i) {
        for (int k = 0; k < 4; ++k)
            temp[k] = quint8(exp.at((i - 1) * 4 + k));
        // At each multiple of m_nk the previous word is rotated left by one byte, substituted and
        // mixed with a round constant. With AES-128 the last such word is 40, so m_rcon is read up
        // to entry 10.
        if (i % m_nk == 0) {
            // Kept because temp[0] is overwritten before temp[3] needs its old value.
            const quint8 first = temp[0];
            temp[0] = m_sbox[temp[1]];
            temp[1] = m_sbox[temp[2]];
            temp[2] = m_sbox[temp[3]];
            temp[3] = m_sbox[first];
            temp[0] ^= m_rcon[i / m_nk];
        }
        // The 8-word key gets an extra substitution halfway through each group, without rotation
        // or constant: words 12, 20, 28 and so on.
        if (m_level == AES_256 && i % m_nk == 4) {
            for (quint8& t : temp)
                t = m_sbox[t];
        }
        for (int k = 0; k < 4; ++k)
            exp.append(char(quint8(exp.at((i - m_nk) * 4 + k)) ^ temp[k]));
    }
    return exp;
}

// A longer key is accepted, but the vector must be exactly one block. ECB does not use a vector,
// so there its size is not checked.
bool QAESEncryption::checkInputs(const QByteArray& key, const QByteArray& iv, const char* operation) const
{
    if (key.size() < 4 * m_nk) {
        qCWarning(lcFoundation, "QAESEncryption %s refused: the key has %d bytes, %d needed", operation, int(key.size()), 4 * m_nk);
        return false;
    }
    if (m_mode != ECB && iv.size() != kBlockLen) {
        qCWarning(lcFoundation, "QAESEncryption %s refused: the initialisation vector has %d bytes, %d needed", operation,
                 int(iv.size()), kBlockLen);
        return false;
    }
    return true;
}

QByteArray QAESEncryption::padded(const QByteArray& rawText) const
{
    // Bytes missing up to the next block boundary. The outer modulo turns a full block into 0: 20
    // bytes give 12, 32 bytes give 0.
    const int p = (kBlockLen - rawText.size() % kBlockLen) % kBlockLen;
    switch (m_padding) {
    case PKCS7:
        // Text that already fits gets a whole extra block, so the last byte always tells how much
        // to remove. Five bytes of text instead get eleven bytes of value 11.
        if (p == 0)
            return rawText + QByteArray(kBlockLen, char(kBlockLen));
        return rawText + QByteArray(p, char(p));
    case ISO:
        if (p == 0)
            return rawText;
        return rawText + char(0x80) + QByteArray(p - 1, '\0');
    default:
        return rawText + QByteArray(p, '\0');
    }
}

QByteArray QAESEncryption::encode(const QByteArray& rawText, const QByteArray& key, const QByteArray& iv)
{
    if (!checkInputs(key, iv, "encode"))
        return QByteArray();
    const QByteArray expKey = expandKey(key);
    const QByteArray text = padded(rawText);
    QByteArray out;
    out.reserve(text.size());

    switch (m_mode) {
    case ECB:
        for (int i = 0; i < text.size(); i += kBlockLen)
            out.append(encryptBlock(expKey, text.constData() + i));
        break;
    case CBC: {
        QByteArray vector = iv;
        for (int i = 0; i < text.size(); i += kBlockLen) {
            // Each text block is XORed with the previous encrypted block, or the vector for the
            // first, before it is encrypted. Blocks must therefore be processed in order.
            vector = encryptBlock(expKey, xorBlocks(text.constData() + i, vector.constData(), kBlockLen).constData());
            out.append(vector);
        }
        break;
    }
    case CFB: {
        QByteArray feedback = iv;
        for (int i = 0; i < text.size(); i += kBlockLen) {
            // Here the previous output is encrypted and the text only XORed onto the result.
            // Decoding can rebuild the same mask, so it needs no inverse cipher.
            feedback = xorBlocks(text.constData() + i, encryptBlock(expKey, feedback.constData()).constData(),
                                 kBlockLen);
            out.append(feedback);
        }
        break;
    }
    case OFB: {
        QByteArray stream = iv;
        for (int i = 0; i < text.size(); i += kBlockLen) {
            // The stream depends on key and vector alone, never on the text, so decode() runs the
            // same loop to undo this one.
            stream = encryptBlock(expKey, stream.constData());
            out.append(xorBlocks(text.constData() + i, stream.constData(), kBlockLen));
        }
        break;
    }
    default:
        break;
    }
    return out;
}

// An empty input counts as zero whole blocks and gives an empty result. A refused call also
// returns an empty array, so the two look alike to the caller.
QByteArray QAESEncryption::decode(const QByteArray& rawText, const QByteArray& key, const QByteArray& iv)
{
    if (!checkInputs(key, iv, "decode"))
        return QByteArray();
    // Encode always writes whole blocks; anything else is truncated or forged.
    if (rawText.size() % kBlockLen != 0) {
        qCWarning(lcFoundation, "QAESEncryption decode refused: %d bytes is not a whole number of blocks", int(rawText.size()));
        return QByteArray();
    }
    const QByteArray expKey = expandKey(key);
    QByteArray out;
    out.reserve(rawText.size());
    const char* in = rawText.constData();

    switch (m_mode) {
    case ECB:
        for (int i = 0; i < rawText.size(); i += kBlockLen)
            out.append(decryptBlock(expKey, in + i));
        break;
    case CBC: {
        // Points first into iv and then into rawText. Both stay unchanged during the loop, so no
        // block needs copying.
        const char* vector = iv.constData();
        for (int i = 0; i < rawText.size(); i += kBlockLen) {
            out.append(xorBlocks(decryptBlock(expKey, in + i).constData(), vector, kBlockLen));
            // The chain continues with the encrypted block, as in encode(), not with the text just
            // recovered.
            vector = in + i;
        }
        break;
    }
    case CFB: {
        const char* feedback = iv.constData();
        for (int i = 0; i < rawText.size(); i += kBlockLen) {
            // encryptBlock() is deliberate in this direction too: it recreates the mask that
            // encode() XORed onto the text.
            out.append(xorBlocks(in + i, encryptBlock(expKey, feedback).constData(), kBlockLen));
            feedback = in + i;
        }
        break;
    }
    case OFB: {
        QByteArray stream = iv;
        for (int i = 0; i < rawText.size(); i += kBlockLen) {
            stream = encryptBlock(expKey, stream.constData());
            out.append(xorBlocks(in + i, stream.constData(), kBlockLen));
        }
        break;
    }
    default:
        break;
    }
    return out;
}

// Cuts the padding according to m_padding. ok reports on the padding only for PKCS7; for the other
// kinds it stays true.
QByteArray QAESEncryption::removePadding(const QByteArray& rawText, bool* ok) const
{
    if (ok)
        *ok = true;
    if (rawText.isEmpty()) {
        if (ok && m_padding == PKCS7)
            *ok = false; // the encoder always writes at least one padding byte
        return rawText;
    }
    switch (m_padding) {
    case ZERO: {
        int end = rawText.size();
        // Zeros that belong to the text itself go too, since nothing marks where the padding
        // began. Input of zeros alone becomes empty.
        while (end > 0 && rawText.at(end - 1) == '\0')
            --end;
        return rawText.left(end);
    }
    case PKCS7: {
        const int size = rawText.size();
        // Read as signed, so a last byte of 0x80 or more becomes negative and fails the range
        // tests below.
        const int v = int(qint8(rawText.at(size - 1)));
        if (ok) {
            // The strict test: a count from 1 to one block, with all counted bytes holding that
            // value. Checking v against size first keeps the loop from starting at a negative
            // index.
            bool exact = v >= 1 && v <= kBlockLen && v <= size;
            for (int i = size - v; exact && i < size; ++i)
                exact = quint8(rawText.at(i)) == quint8(v);
            *ok = exact;
        }
        // Cuts more leniently than ok judges: 32 bytes ending in 20 come back as 12 bytes with ok
        // false. A caller that needs valid padding has to test ok.
        if (v >= 1 && v <= size)
            return rawText.left(size - v);
        return rawText;
    }
    case ISO: {
        int marker = rawText.size() - 1;
        while (marker >= 0 && rawText.at(marker) == '\0')
            --marker;
        // Without a marker the input is returned whole, because padded() adds none to text that
        // already fills its blocks.
        if (marker >= 0 && quint8(rawText.at(marker)) == 0x80)
            return rawText.left(marker);
        return rawText;
    }
    default:
        return rawText;
    }
}

// Works on a copy, as cipher() changes its block in place and the caller's input must stay as it
// is. in must have a whole block readable.
QByteArray QAESEncryption::encryptBlock(const QByteArray& expKey, const char* in)
{
    QByteArray block(in, kBlockLen);
    cipher(expKey, reinterpret_cast<quint8*>(block.data()));
    return block;
}

QByteArray QAESEncryption::decryptBlock(const QByteArray& expKey, const char* in)
{
    QByteArray block(in, kBlockLen);
    invCipher(expKey, reinterpret_cast<quint8*>(block.data()));
    return block;
}

void QAESEncryption::cipher(const QByteArray& expKey, quint8* block)
{
    // Every round step works through this pointer, so it must be set before the first one. It is
    // meaningful only during the call.
    m_state = block;
    addRoundKey(0, expKey);
    for (int round = 1; round < m_nr; ++round) {
        subBytes();
        shiftRows();
        mixColumns();
        addRoundKey(round, expKey);
    }
    // The last round leaves out mixColumns(); invCipher() relies on that by starting without its
    // inverse.
    subBytes();
    shiftRows();
    addRoundKey(m_nr, expKey);
}

// Undoes cipher() step by step from the last round key to the first.
void QAESEncryption::invCipher(const QByteArray& expKey, quint8* block)
{
    m_state = block;
    addRoundKey(m_nr, expKey);
    for (int round = m_nr - 1; round > 0; --round) {
        invShiftRows();
        invSubBytes();
        // The key comes off before the columns are unmixed, because cipher() mixed the columns
        // first and added the key afterwards. Swapping these two lines would need differently
        // prepared round keys.
        addRoundKey(round, expKey);
        invMixColumns();
    }
    invShiftRows();
    invSubBytes();
    addRoundKey(0, expKey);
}

// State byte i is row i mod 4 of column i / 4.
void QAESEncryption::addRoundKey(int round, const QByteArray& expKey)
{
    // Round 3 uses bytes 48 to 63 of the expanded key. XOR undoes itself, so both directions share
    // this method.
    const char* roundKey = expKey.constData() + round * m_blocklen;
    for (int i = 0; i < m_blocklen; ++i)
        m_state[i] ^= quint8(roundKey[i]);
}

void QAESEncryption::subBytes()
{
    for (int i = 0; i < m_blocklen; ++i)
        m_state[i] = m_sbox[m_state[i]];
}

void QAESEncryption::invSubBytes()
{
    for (int i = 0; i < m_blocklen; ++i)
        m_state[i] = m_rsbox[m_state[i]];
}

// Row r holds bytes r, r+4, r+8 and r+12, so the moves step by four. Row 0 stays in place.
void QAESEncryption::shiftRows()
{
    quint8 t = m_state[1]; // row 1: left by one
    m_state[1] = m_state[5];
    m_state[5] = m_state[9];
    m_state[9] = m_state[13];
    m_state[13] = t;
    std::swap(m_state[2], m_state[10]); // row 2: left by two
    std::swap(m_state[6], m_state[14]);
    // Left by three equals right by one in a row of four, so a single saved byte is enough.
    t = m_state[3]; // row 3: left by three
    m_state[3] = m_state[15];
    m_state[15] = m_state[11];
    m_state[11] = m_state[7];
    m_state[7] = t;
}

// Row 1 moves right by one and row 3 left by one. Row 2 repeats the same swaps, as moving by two
// twice restores it.
void QAESEncryption::invShiftRows()
{
    quint8 t = m_state[13];
    m_state[13] = m_state[9];
    m_state[9] = m_state[5];
    m_state[5] = m_state[1];
    m_state[1] = t;
    std::swap(m_state[2], m_state[10]);
    std::swap(m_state[6], m_state[14]);
    t = m_state[3];
    m_state[3] = m_state[7];
    m_state[7] = m_state[11];
    m_state[11] = m_state[15];
    m_state[15] = t;
}

// Doubles a byte in the AES field: shift left, then XOR 0x1b if the top bit fell out. 0x57 gives
// 0xae, and 0xae gives 0x47.
quint8 QAESEncryption::xTime(quint8 x)
{
    return quint8((x << 1) ^ (((x >> 7) & 1) * 0x1b));
}

// Adds, by XOR, the doublings of x selected by the bits of y. For x 0x57 and y 3 that is 0x57 ^
// 0xae, or 0xf9.
quint8 QAESEncryption::multiply(quint8 x, quint8 y)
{
    quint8 result = 0;
    while (y) {
        if (y & 1)
            result ^= x;
        x = xTime(x);
        y >>= 1;
    }
    return result;
}

void QAESEncryption::mixColumns()
{
    for (int c = 0; c < 4; ++c) {
        quint8* col = m_state + 4 * c;
        // Copied first, since each new byte depends on old values that the assignments below
        // overwrite.
        const quint8 a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
        const quint8 all = a0 ^ a1 ^ a2 ^ a3;
        // a0 ^ all leaves the other three bytes, and the doubled pair adds the factors 2 and 3
        // without a general multiplication. The column db 13 53 45 becomes 8e 4d a1 bc.
        col[0] = a0 ^ all ^ xTime(a0 ^ a1);
        col[1] = a1 ^ all ^ xTime(a1 ^ a2);
        col[2] = a2 ^ all ^ xTime(a2 ^ a3);
        col[3] = a3 ^ all ^ xTime(a3 ^ a0);
    }
}

void QAESEncryption::invMixColumns()
{
    for (int c = 0; c < 4; ++c) {
        quint8* col = m_state + 4 * c;
        const quint8 a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
        // The same four factors move one place right in each following line. They undo
        // mixColumns(), turning 8e 4d a1 bc back into db 13 53 45.
        col[0] = multiply(a0, 0x0e) ^ multiply(a1, 0x0b) ^ multiply(a2, 0x0d) ^ multiply(a3, 0x09);
        col[1] = multiply(a0, 0x09) ^ multiply(a1, 0x0e) ^ multiply(a2, 0x0b) ^ multiply(a3, 0x0d);
        col[2] = multiply(a0, 0x0d) ^ multiply(a1, 0x09) ^ multiply(a2, 0x0e) ^ multiply(a3, 0x0b);
        col[3] = multiply(a0, 0x0b) ^ multiply(a1, 0x0d) ^ multiply(a2, 0x09) ^ multiply(a3, 0x0e);
    }
}
