// "The other program" of the end-to-end test: one text field in a window at a given place, driven through its
// standard input, one command a line:
//   state       answers "state <key presses> <button presses> <1 when active, else 0> <text as hexadecimal UTF-8>"
//   set <hex>   replaces the text (hexadecimal UTF-8) and answers "ok"
// It answers "ready" once its window is on the screen, and ends when its input closes.
#include <QApplication>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <unistd.h>

namespace {

// Counts what arrives at the window from the X server: one event per key or button press. A press also asks for
// the keyboard focus, as a click-to-focus desktop gives it: Qt asks only when it believes the window is not focused,
// and it learns of a lost focus only some time after the X server has moved it (it waits 400 ms for the focus to come
// back, and under load it may not even have read the focus events yet), so a click in that time would leave the focus
// where it was and the keys that follow would go elsewhere.
class InputCounter : public QObject {
public:
    int keys = 0;
    int buttons = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched->isWindowType() && event->spontaneous()) {
            if (event->type() == QEvent::KeyPress) {
                ++keys;
            } else if (event->type() == QEvent::MouseButtonPress) {
                ++buttons;
                static_cast<QWindow*>(watched)->requestActivate();
            }
        }
        return false;
    }
};

void answer(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: other_program x y width height\n");
        return 2;
    }
    InputCounter counter;
    app.installEventFilter(&counter);

    QPlainTextEdit field;
    field.setWindowTitle(QStringLiteral("The other program"));
    field.setGeometry(QString::fromLatin1(argv[1]).toInt(), QString::fromLatin1(argv[2]).toInt(),
                      QString::fromLatin1(argv[3]).toInt(), QString::fromLatin1(argv[4]).toInt());
    field.show();

    QTimer exposed;
    QObject::connect(&exposed, &QTimer::timeout, &app, [&] {
        if (field.windowHandle() && field.windowHandle()->isExposed()) {
            exposed.stop();
            answer("ready");
        }
    });
    exposed.start(10);

    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[4096];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) {
            QApplication::quit();
            return;
        }
        pending.append(buffer, static_cast<int>(count));
        int end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            if (line == "state") {
                const bool active = QGuiApplication::focusWindow() != nullptr;
                answer("state " + QByteArray::number(counter.keys) + ' ' + QByteArray::number(counter.buttons)
                       + (active ? " 1 " : " 0 ") + field.toPlainText().toUtf8().toHex());
            } else if (line.startsWith("set ")) {
                field.setPlainText(QString::fromUtf8(QByteArray::fromHex(line.mid(4))));
                answer("ok");
            }
        }
    });
    return QApplication::exec();
}
