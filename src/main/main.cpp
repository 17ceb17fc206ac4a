// Entry point of Solvane Studio.

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>

int main(int argc, char* argv[])
{
    // Name and version first: every standard location (settings, logs,
    // watermark) is derived from them, and Qt on Linux reads no version from
    // the executable.
    QCoreApplication::setApplicationName(QStringLiteral("SolvaneStudio"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.5.5.0"));

    QApplication app(argc, argv);
    qInfo() << "Solvane Studio" << QCoreApplication::applicationVersion()
            << "started; the main window is not part of this build yet.";
    return 0;
}
