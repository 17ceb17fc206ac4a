#pragma once
// AES block cipher (FIPS-197) with the ECB, CBC, CFB and OFB modes and three
// paddings. Every user in the program builds it as AES-128 / CBC / PKCS#7.
//
// Thread: an object is not reentrant (a block operation keeps a pointer to the
// block it transforms); callers make a fresh local object per call.
// Ownership: keys and vectors are passed on every call and never kept; the
// expanded key is rebuilt by every encode/decode.
// Units: bytes. Keys longer than the key size are cut (only the first 16, 24
// or 32 bytes count); shorter keys are refused.
//
// Failures return an empty array and log one line (never the key material):
// a key shorter than the key size, an initialisation vector that is not 16
// bytes in a mode that needs one, and cipher text that is not a whole number
// of blocks.

#include <QByteArray>
#include <QObject>

class QAESEncryption : public QObject
{
    Q_OBJECT
public:
    enum KeySize { AES_128 = 0, AES_192 = 1, AES_256 = 2 };
    enum Mode { ECB = 0, CBC = 1, CFB = 2, OFB = 3 };
    enum Padding { ZERO = 0, PKCS7 = 1, ISO = 2 };
    Q_ENUM(KeySize)
    Q_ENUM(Mode)
    Q_ENUM(Padding)

    QAESEncryption(KeySize level, Mode mode, Padding padding = PKCS7);
    ~QAESEncryption() override;

    // Pads rawText by the object's padding and encrypts it in the object's mode.
    QByteArray encode(const QByteArray& rawText, const QByteArray& key, const QByteArray& iv = QByteArray());
    // Decrypts in the object's mode; the padding stays in place.
    QByteArray decode(const QByteArray& rawText, const QByteArray& key, const QByteArray& iv = QByteArray());
    // Strips the padding of decrypted data. Malformed padding leaves the data
    // unchanged (stored key-map files rely on that leniency); callers that must
    // reject it pass `ok`, which is set to false when the padding is not the
    // exact form the encoder writes.
    QByteArray removePadding(const QByteArray& rawText, bool* ok = nullptr) const;

private:
    static constexpr int kBlockLen = 16;

    QByteArray expandKey(const QByteArray& key) const;
    bool checkInputs(const QByteArray& key, const QByteArray& iv, const char* operation) const;
    QByteArray padded(const QByteArray& rawText) const;

    // One block, in place on m_state.
    void cipher(const QByteArray& expKey, quint8* block);
    void invCipher(const QByteArray& expKey, quint8* block);
    QByteArray encryptBlock(const QByteArray& expKey, const char* in);
    QByteArray decryptBlock(const QByteArray& expKey, const char* in);

    void addRoundKey(int round, const QByteArray& expKey);
    void subBytes();
    void invSubBytes();
    void shiftRows();
    void invShiftRows();
    void mixColumns();
    void invMixColumns();

    static quint8 xTime(quint8 x);
    static quint8 multiply(quint8 x, quint8 y);

    int m_nb = 4;
    int m_blocklen = kBlockLen;
    int m_level;
    int m_mode;
    int m_nk;
    int m_nr;
    int m_padding;
    quint8* m_state = nullptr;

    quint8 m_sbox[256];
    quint8 m_rsbox[256];
    quint8 m_rcon[14];
};
