/*
 * Opens a local file with the desktop's handler, unless a test has installed its own opener, which
 * then receives the path instead.
 */
#include "HelpOpener.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include <utility>

namespace {
std::function<void(const std::string&)> g_opener;
}

void OpenDocument(const std::string& path)
{
    if (g_opener) {
        g_opener(path);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

void SetDocumentOpener(std::function<void(const std::string& path)> opener)
{
    g_opener = std::move(opener);
}
