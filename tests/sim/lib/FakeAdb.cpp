/*
 * Turns a list of canned answers into the JSON scenario a fake bridge process reads, and turns the
 * log and tunnel files that process leaves behind back into Qt values. The object itself keeps
 * only three paths and one flag, so every query reads the disk afresh and shows whatever stands
 * there at that moment. A test exports the environment and writes its rules before the program
 * starts the fake; afterwards it reads the calls and tunnels back.
 */
#include "FakeAdb.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

QJsonObject FakeAdbRule::toJson() const
{
    QJsonObject o;
    if (!command.isEmpty()) o["command"] = command;
    if (!contains.isEmpty()) o["contains"] = contains;
    if (!serial.isEmpty()) o["serial"] = serial;
    if (exitCode != 0) o["exit"] = exitCode;
    if (!stdoutText.isEmpty()) o["stdout"] = stdoutText;
    if (!stderrText.isEmpty()) o["stderr"] = stderrText;
    // A chunk writes its three keys even when they are empty or zero, unlike the rule around it,
    // and the array keeps the list's order.
    if (!chunks.isEmpty()) {
        QJsonArray a;
        for (const Chunk& c : chunks) {
            QJsonObject co;
            co["stream"] = c.toStderr ? QStringLiteral("stderr") : QStringLiteral("stdout");
            co["text"] = c.text;
            co["delayMs"] = c.delayMs;
            a.append(co);
        }
        o["chunks"] = a;
    }
    if (delayMs > 0) o["delayMs"] = delayMs;
    if (crash) o["crash"] = true;
    if (runUntilKilled) o["runUntilKilled"] = true;
    if (startPhonePort > 0) o["startPhone"] = startPhonePort;
    return o;
}

FakeAdb::FakeAdb(const QString& dir)
    : m_scenario(QDir(dir).filePath(QStringLiteral("fakeadb-scenario.json")))
    , m_log(QDir(dir).filePath(QStringLiteral("fakeadb-calls.log")))
    , m_tunnels(QDir(dir).filePath(QStringLiteral("fakeadb-tunnels.json")))
{
    QDir().mkpath(dir);
}

QString FakeAdb::executablePath()
{
    return QStringLiteral(QVX_FAKEADB_PATH);
}

void FakeAdb::exportEnvironment(bool setAdbPath) const
{
    qputenv("FAKEADB_SCENARIO", QFile::encodeName(m_scenario));
    qputenv("FAKEADB_LOG", QFile::encodeName(m_log));
    // With setAdbPath false an existing QVX_ADB_PATH is left as it was, not unset.
    if (setAdbPath) {
        qputenv("QVX_ADB_PATH", QFile::encodeName(executablePath()));
    }
}

bool FakeAdb::setRules(const QList<FakeAdbRule>& rules, const FakeAdbRule& fallback)
{
    QJsonArray a;
    for (const FakeAdbRule& r : rules) {
        a.append(r.toJson());
    }
    QJsonObject root;
    root["rules"] = a;
    root["default"] = fallback.toJson();
    // The flag only takes effect here: without the key in a rewritten scenario the fake is given
    // no tunnel file.
    if (m_keepTunnels) {
        root["tunnels"] = m_tunnels;
    }
    // Written whole and renamed into place, so a call running meanwhile never
    // reads half a scenario.
    QSaveFile f(m_scenario);
    if (!f.open(QIODevice::WriteOnly)) {
        return false;
    }
    f.write(QJsonDocument(root).toJson());
    // Earlier write errors surface here too: commit() then returns false and the old scenario
    // stays in place.
    return f.commit();
}

QList<FakeAdbCall> FakeAdb::calls() const
{
    QList<FakeAdbCall> out;
    QFile f(m_log);
    if (!f.open(QIODevice::ReadOnly)) {
        return out;
    }
    for (const QByteArray& line : f.readAll().split('\n')) {
        // The log holds one JSON object per line, so splitting after the final newline leaves an
        // empty piece to skip.
        if (line.trimmed().isEmpty()) {
            continue;
        }
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        FakeAdbCall c;
        for (const QJsonValue& v : o.value("argv").toArray()) {
            c.argv << v.toString();
        }
        // JSON numbers are doubles; integers up to 2^53 pass through exactly.
        c.pid = static_cast<qint64>(o.value("pid").toDouble());
        c.time = o.value("time").toString();
        out << c;
    }
    return out;
}

QList<QStringList> FakeAdb::argvs() const
{
    QList<QStringList> out;
    for (const FakeAdbCall& c : calls()) {
        out << c.argv;
    }
    return out;
}

void FakeAdb::clearLog() const
{
    QFile::remove(m_log);
}

void FakeAdb::keepTunnelState(bool keep)
{
    m_keepTunnels = keep;
}

QStringList FakeAdb::tunnels() const
{
    QStringList out;
    QFile f(m_tunnels);
    if (!f.open(QIODevice::ReadOnly)) {
        return out;
    }
    const QJsonObject state = QJsonDocument::fromJson(f.readAll()).object();
    for (const QJsonValue& v : state.value("reverse").toArray()) {
        const QJsonObject t = v.toObject();
        // The three-argument arg() fills all places in one pass, so a percent sign inside a value
        // is not taken for a place marker.
        out << QStringLiteral("%1 reverse %2 %3")
                   .arg(t.value("serial").toString(), t.value("remote").toString(), t.value("local").toString());
    }
    for (const QJsonValue& v : state.value("forward").toArray()) {
        const QJsonObject t = v.toObject();
        out << QStringLiteral("%1 forward %2 %3")
                   .arg(t.value("serial").toString(), t.value("local").toString(), t.value("remote").toString());
    }
    return out;
}

void FakeAdb::clearTunnels() const
{
    QFile::remove(m_tunnels);
}
