// fakeadb: a stand-in for the device-bridge tool, for the tests only.
//
// Every call appends one line to the file named by FAKEADB_LOG:
//   {"argv":["-s","S1","reverse",...],"pid":1234,"time":"2026-12-19T03:50:00.123Z"}
// (argv is everything after the program name, kept exactly, blanks included).
//
// It then answers from the JSON scenario named by FAKEADB_SCENARIO, read anew
// on every call so a test can change the answers between commands:
//
//   { "rules": [ RULE, ... ], "default": RULE }
//
// The first rule whose "command" matches wins; "default" (or exit 0 with no
// output) answers when none does. A RULE holds:
//   "command"       words the command must start with, e.g. "shell am start".
//                   The call's argv, without a leading "-s SERIAL", is joined
//                   with blanks and its white space simplified (as the phone's
//                   shell would see it) before the word-wise prefix compare.
//                   "" or missing matches every call.
//   "contains"      optional word that must appear anywhere in that line
//                   (e.g. "app_process").
//   "serial"        optional: the "-s" serial the call must carry.
//   "stdout"        text written to standard output.
//   "stderr"        text written to standard error.
//   "chunks"        [{"stream":"stdout"|"stderr","text":"...","delayMs":N}]
//                   written in order after stdout/stderr, each after a pause
//                   of delayMs and flushed on its own, so the reader gets
//                   separate pipe reads.
//   "startPhone"    a TCP port on 127.0.0.1: the fake connects to it, writes
//                   its argv as one JSON array line and closes; the fake phone
//                   (FakePhone) listens there and starts its connections.
//   "delayMs"       pause before the end below.
//   "crash"         true: raise SIGSEGV (the caller sees a crash exit).
//   "runUntilKilled" true: sleep until a signal ends the process.
//   "exit"          exit code (default 0).
//
// Order of work: log, startPhone, stdout, stderr, chunks, delayMs, then crash /
// runUntilKilled / the tunnel state (below) / exit. A scenario that cannot be
// read or parsed makes the fake write "fakeadb: bad scenario" to standard
// error and exit with 97, so a broken test setup never passes as a silent
// success.
//
// Tunnel state: with "tunnels": "<file>" at the top of the scenario the fake
// keeps the phone's reverse and forward tunnels in that JSON file, as the
// real bridge keeps them on the phone and the PC. A call that its rule lets
// succeed (exit 0, no crash, not running until killed) then acts on it, at
// its very end, so a rule's delayMs delays the effect too:
//   reverse [--no-rebind] REMOTE LOCAL   adds (or replaces) the serial's REMOTE
//   reverse --remove REMOTE              removes it; missing: "error: listener
//                                        'REMOTE' not found", exit 1
//   reverse --remove-all, reverse --list ("SERIAL REMOTE LOCAL" lines of
//                                        the call's serial)
//   forward [--no-rebind] LOCAL REMOTE, forward --remove LOCAL,
//   forward --remove-all, forward --list  the same, keyed by LOCAL
// --no-rebind on an existing tunnel: "error: cannot rebind existing socket",
// exit 1. Parallel calls take turns on the file (flock).

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTcpSocket>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <sys/file.h>
#include <unistd.h>

namespace {

QStringList argvOf(int argc, char** argv)
{
    QStringList out;
    for (int i = 1; i < argc; ++i) {
        out << QString::fromLocal8Bit(argv[i]);
    }
    return out;
}

void appendLog(const QStringList& args)
{
    const QByteArray logPath = qgetenv("FAKEADB_LOG");
    if (logPath.isEmpty()) {
        return;
    }
    QJsonObject rec;
    rec["argv"] = QJsonArray::fromStringList(args);
    rec["pid"] = static_cast<qint64>(::getpid());
    rec["time"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    QByteArray line = QJsonDocument(rec).toJson(QJsonDocument::Compact);
    line.append('\n');
    QFile f(QString::fromLocal8Bit(logPath));
    if (f.open(QIODevice::WriteOnly | QIODevice::Append)) {
        // One write of the whole line: O_APPEND keeps parallel calls apart.
        f.write(line);
    }
}

bool wordPrefix(const QStringList& line, const QStringList& prefix)
{
    if (prefix.size() > line.size()) {
        return false;
    }
    for (int i = 0; i < prefix.size(); ++i) {
        if (line.at(i) != prefix.at(i)) {
            return false;
        }
    }
    return true;
}

bool matches(const QJsonObject& rule, const QString& serial, const QStringList& words)
{
    const QStringList want = rule.value("command").toString().simplified().split(' ', Qt::SkipEmptyParts);
    if (!wordPrefix(words, want)) {
        return false;
    }
    if (rule.contains("contains") && !words.contains(rule.value("contains").toString())) {
        return false;
    }
    if (rule.contains("serial") && rule.value("serial").toString() != serial) {
        return false;
    }
    return true;
}

void writeAll(FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    if (!bytes.isEmpty()) {
        fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    }
    fflush(stream);
}

void startPhone(int port, const QStringList& args)
{
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
    if (!s.waitForConnected(3000)) {
        fprintf(stderr, "fakeadb: phone trigger port %d not reachable\n", port);
        return;
    }
    QByteArray line = QJsonDocument(QJsonArray::fromStringList(args)).toJson(QJsonDocument::Compact);
    line.append('\n');
    s.write(line);
    s.waitForBytesWritten(3000);
    s.disconnectFromHost();
    if (s.state() != QAbstractSocket::UnconnectedState) {
        s.waitForDisconnected(1000);
    }
}

struct TunnelOutcome {
    bool handled = false; // the call was a tunnel command
    int exitCode = 0;
    QString out;
    QString err;
};

// Applies a reverse or forward command to the state file; see the top.
TunnelOutcome applyTunnelCommand(const QString& statePath, const QString& serial, const QStringList& words)
{
    TunnelOutcome o;
    if (words.isEmpty() || (words.at(0) != QLatin1String("reverse") && words.at(0) != QLatin1String("forward"))) {
        return o;
    }
    o.handled = true;
    const QString kind = words.at(0);
    // Reverse tunnels are named by their phone end, forward ones by their PC end.
    const QString keyName = kind == QLatin1String("reverse") ? QStringLiteral("remote") : QStringLiteral("local");
    const QString otherName = kind == QLatin1String("reverse") ? QStringLiteral("local") : QStringLiteral("remote");

    QFile f(statePath);
    if (!f.open(QIODevice::ReadWrite)) {
        o.exitCode = 1;
        o.err = QStringLiteral("fakeadb: tunnel state not writable\n");
        return o;
    }
    ::flock(f.handle(), LOCK_EX);
    QJsonObject state = QJsonDocument::fromJson(f.readAll()).object();
    QJsonArray list = state.value(kind).toArray();
    auto find = [&](const QString& key) {
        for (int i = 0; i < list.size(); ++i) {
            const QJsonObject t = list.at(i).toObject();
            if (t.value("serial").toString() == serial && t.value(keyName).toString() == key) {
                return i;
            }
        }
        return -1;
    };

    const QStringList rest = words.mid(1);
    bool changed = false;
    if (rest == QStringList{QStringLiteral("--list")}) {
        for (const QJsonValue& v : list) {
            const QJsonObject t = v.toObject();
            if (t.value("serial").toString() != serial) {
                continue;
            }
            o.out += QStringLiteral("%1 %2 %3\n").arg(t.value("serial").toString(), t.value(keyName).toString(),
                                                     t.value(otherName).toString());
        }
    } else if (rest == QStringList{QStringLiteral("--remove-all")}) {
        QJsonArray kept;
        for (const QJsonValue& v : list) {
            if (v.toObject().value("serial").toString() != serial) {
                kept.append(v);
            }
        }
        list = kept;
        changed = true;
    } else if (rest.size() == 2 && rest.at(0) == QLatin1String("--remove")) {
        const int at = find(rest.at(1));
        if (at < 0) {
            o.exitCode = 1;
            o.err = QStringLiteral("error: listener '%1' not found\n").arg(rest.at(1));
        } else {
            list.removeAt(at);
            changed = true;
        }
    } else {
        QStringList ends = rest;
        const bool noRebind = !ends.isEmpty() && ends.first() == QLatin1String("--no-rebind");
        if (noRebind) {
            ends.removeFirst();
        }
        if (ends.size() != 2) {
            o.exitCode = 1;
            o.err = QStringLiteral("error: bad %1 command\n").arg(kind);
        } else {
            const int at = find(ends.at(0));
            if (at >= 0 && noRebind) {
                o.exitCode = 1;
                o.err = QStringLiteral("error: cannot rebind existing socket\n");
            } else {
                QJsonObject t;
                t["serial"] = serial;
                t[keyName] = ends.at(0);
                t[otherName] = ends.at(1);
                if (at >= 0) {
                    list.replace(at, t);
                } else {
                    list.append(t);
                }
                changed = true;
            }
        }
    }
    if (changed) {
        state[kind] = list;
        f.seek(0);
        f.resize(0);
        f.write(QJsonDocument(state).toJson(QJsonDocument::Compact));
        f.flush();
    }
    ::flock(f.handle(), LOCK_UN);
    return o;
}

} // namespace

int main(int argc, char** argv)
{
    const QStringList args = argvOf(argc, argv);
    // The application object is made from the program name alone, so Qt never
    // looks at (or strips) one of the bridge arguments.
    int appArgc = 1;
    QCoreApplication app(appArgc, argv);
    appendLog(args);

    QString serial;
    QStringList command = args;
    if (command.size() >= 2 && command.at(0) == QLatin1String("-s")) {
        serial = command.at(1);
        command = command.mid(2);
    }
    const QStringList words = command.join(' ').simplified().split(' ', Qt::SkipEmptyParts);

    QJsonObject rule;
    QString tunnelStatePath;
    const QByteArray scenarioPath = qgetenv("FAKEADB_SCENARIO");
    if (!scenarioPath.isEmpty()) {
        QFile f(QString::fromLocal8Bit(scenarioPath));
        QJsonParseError err{};
        QJsonDocument doc;
        if (f.open(QIODevice::ReadOnly)) {
            doc = QJsonDocument::fromJson(f.readAll(), &err);
        }
        if (!f.isOpen() || err.error != QJsonParseError::NoError || !doc.isObject()) {
            writeAll(stderr, QStringLiteral("fakeadb: bad scenario\n"));
            return 97;
        }
        const QJsonObject root = doc.object();
        tunnelStatePath = root.value("tunnels").toString();
        bool found = false;
        for (const QJsonValue& v : root.value("rules").toArray()) {
            if (matches(v.toObject(), serial, words)) {
                rule = v.toObject();
                found = true;
                break;
            }
        }
        if (!found) {
            rule = root.value("default").toObject();
        }
    }

    if (rule.contains("startPhone")) {
        startPhone(rule.value("startPhone").toInt(), args);
    }
    writeAll(stdout, rule.value("stdout").toString());
    writeAll(stderr, rule.value("stderr").toString());
    for (const QJsonValue& v : rule.value("chunks").toArray()) {
        const QJsonObject c = v.toObject();
        const int pause = c.value("delayMs").toInt();
        if (pause > 0) {
            QThread::msleep(static_cast<unsigned long>(pause));
        }
        writeAll(c.value("stream").toString() == QLatin1String("stderr") ? stderr : stdout,
                 c.value("text").toString());
    }
    const int delay = rule.value("delayMs").toInt();
    if (delay > 0) {
        QThread::msleep(static_cast<unsigned long>(delay));
    }
    if (rule.value("crash").toBool()) {
        std::signal(SIGSEGV, SIG_DFL);
        std::raise(SIGSEGV);
    }
    if (rule.value("runUntilKilled").toBool()) {
        for (;;) {
            ::pause();
        }
    }
    const int exitCode = rule.value("exit").toInt(0);
    if (exitCode == 0 && !tunnelStatePath.isEmpty()) {
        const TunnelOutcome t = applyTunnelCommand(tunnelStatePath, serial, words);
        if (t.handled) {
            writeAll(stdout, t.out);
            writeAll(stderr, t.err);
            return t.exitCode;
        }
    }
    return exitCode;
}
