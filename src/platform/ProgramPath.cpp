#include "ProgramPath.h"

#include <QCoreApplication>

namespace {
std::string g_programFilePath;
}

std::string ProgramFilePath()
{
    if (g_programFilePath.empty())
        return QCoreApplication::applicationFilePath().toStdString();
    return g_programFilePath;
}

std::string ProgramFolder()
{
    const std::string path = ProgramFilePath();
    return path.substr(0, path.rfind('/') + 1);
}

void SetProgramFilePath(const std::string& path)
{
    g_programFilePath = path;
}
