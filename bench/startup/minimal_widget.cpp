// The baseline of the start-up benchmark: the least a Qt widget program does
// before its window shows.
#include <QApplication>
#include <QWidget>

#ifndef MINIMAL_TITLE
#define MINIMAL_TITLE "Minimal Qt Widget"
#endif

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral(MINIMAL_TITLE));
    window.resize(960, 540);
    window.show();
    return app.exec();
}
