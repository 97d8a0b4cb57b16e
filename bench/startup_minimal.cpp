// The yardstick of the start-up benchmark: a minimal Qt Widgets program showing one empty 841 x 515 window.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Minimal"));
    window.setFixedSize(841, 515);
    window.show();
    return QApplication::exec();
}
