/*
 * Catches exceptions that escape event handlers and shows them: RunHandler passes a
 * std::exception's message, or "Unknown error" for any other throw, to ShowExceptionDialog. That
 * function hands the message to the test reporter when one is set, and otherwise to a modal
 * critical box over the active window.
 */
#include "HandlerGuard.h"

#include <QApplication>
#include <QMessageBox>

namespace {
std::function<void(const std::string&)> g_reporter;
}

void ShowExceptionDialog(const std::string& message)
{
    if (g_reporter) {
        g_reporter(message);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), QString::fromStdString(message),
                    QMessageBox::Ok, QApplication::activeWindow());
    // Plain text, so markup in an exception message is shown as written.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void SetExceptionReporter(std::function<void(const std::string& message)> reporter)
{
    g_reporter = std::move(reporter);
}

bool RunHandler(const std::function<void()>& handler)
{
    try {
        handler();
        return true;
    } catch (const std::exception& e) {
        ShowExceptionDialog(e.what());
    } catch (...) {
        ShowExceptionDialog("Unknown error");
    }
    return false;
}
