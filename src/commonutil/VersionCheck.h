#pragma once
// The version check: asks the maker's version service whether a newer
// release exists. Builds the encrypted request parameters, sends them with
// HttpClient, and reads the encrypted answer.
//
// Request parameter text, six items joined by "&":
//   time=<ms>&tool_version_code=<v>&conifg_version_code=<v>&unique_key=<u>
//   &auth_token_id=<t>&format_data_timestamp=<s>
// (the service spells "conifg"), AES-128-CBC/PKCS#7 under the settings
// ServerAesKey (key) and AuthTokenId (vector), as lower-case hexadecimal.
// Answer: hexadecimal of the same cipher over 8 ignored bytes + a JSON object
// {"code":0,"message":"...success...","data":{"tool_version_code":N}} (or
// "config_version_code").
//
// Thread: GUI thread (the request's callbacks run on its event loop).
// Ownership: keeps no state between checks. The key material is read from
// config.ini at each check and never logged.

#include <QObject>
#include <QString>

#include <functional>

class VersionCheck
{
public:
    enum class Result {
        NewerVersion,   // the service knows a higher code than ours
        NoNewerVersion, // a valid answer with a code not above ours
        CouldNotCheck,  // not configured, network failure, or an answer that is not valid
    };

    // The plain parameter text of one request made at nowMs (ms since the epoch).
    static QString parameterText(const QString& version, qint64 nowMs);
    // The encrypted parameters as hexadecimal; empty when the key or token
    // configured is not 16 bytes.
    static QString callerParameters(const QString& version);
    // Checks an answer body against our version code.
    static Result analyse(const QString& version, const QString& reply);

    // Runs one whole check against the configured address. `done` runs once,
    // later, on this thread, unless `context` is destroyed first.
    static void start(const QString& version, QObject* context, std::function<void(Result)> done,
                      int timeoutMs = 15000);

private:
    // Key and vector of the request and answer; false (with a log line) when
    // either is not 16 bytes.
    static bool serverKeyPair(QByteArray* key, QByteArray* iv);
};
