/*
 * Guards each read and write of a pad file: the check asks for the current state of the pad folder
 * at the program folder's path and, from that state and whether the file is read or written, lets
 * the call pass, takes the folder lock first, or throws EInOutError naming the file. Both public
 * checks share one routine that differs only in the use it passes. FillPadMemo runs the read check
 * before a memo is filled and reports a refusal in the error dialog. LoadedPadFilePath points a
 * file name into the held folder while one is held.
 */
#include "PadFolder.h"

#include "HandlerGuard.h"
#include "PadFile.h"
#include "PadMemo.h"
#include "ProgramLock.h"

#include <string_view>

#include <sys/stat.h>

namespace {

enum class Use { Read, Write };

/// True when a pad (or a pad's complete new text) stands in the folder now at the pad folder's path.
bool holdsPads(const std::string& programFolder)
{
    // Both pad names are tried, each with its done path too. lstat does not follow a link, so a
    // link standing at either name counts as a pad even when it points nowhere.
    for (const char* pad : {SendPadFileName, ReceivePadFileName}) {
        const std::string path = programFolder + pad;
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0 || ::lstat(PadDonePath(path).c_str(), &info) == 0)
            return true;
    }
    return false;
}

void check(const std::string& programFolder, const char* fileName, Use use)
{
    const std::string refused =
        std::string(use == Use::Write ? "Cannot write file \"" : "Cannot read file \"") + programFolder + fileName
        + "\": ";
    std::string reason;
    switch (PadFolderStateNow(programFolder, reason)) {
    case PadFolderState::Held:
        return;
    case PadFolderState::Missing:
        // A missing folder passes a read: the read itself reports the missing file.
        if (use == Use::Read)
            return;
        throw EInOutError(refused + "its folder " + PadFolderDisplayName(programFolder)
                          + " cannot be used: " + reason);
    case PadFolderState::Removed:
        // The pads the program holds exist nowhere else now; a new folder without pads takes nothing from anyone.
        if (use == Use::Write && !holdsPads(programFolder))
            break;
        [[fallthrough]];
    case PadFolderState::Moved:
        throw EInOutError(refused + "the pad folder " + PadFolderDisplayName(programFolder)
                          + " is not the folder OTP Encryption loaded its pads from (it was moved or replaced while "
                            "the program ran). Put that folder back in its place, or restart OTP Encryption.");
    case PadFolderState::NotLocked:
        break;
    }
    std::string message;
    // Reached for NotLocked and for a write into a new folder without pads; the write goes ahead
    // only once the lock is taken.
    if (LockPadFolder(programFolder, message) != ProgramLockResult::Locked)
        throw EInOutError(refused + message);
}

} // namespace

void CheckPadFolderWrite(const std::string& programFolder, const char* fileName)
{
    check(programFolder, fileName, Use::Write);
}

void CheckPadFolderRead(const std::string& programFolder, const char* fileName)
{
    check(programFolder, fileName, Use::Read);
}

bool FillPadMemo(TPadMemo& memo, const std::string& programFolder, const char* fileName)
{
    try {
        CheckPadFolderRead(programFolder, fileName);
    } catch (const EInOutError& e) {
        // The memo no longer holds its file's text, so it is not later saved over a file it never
        // read.
        memo.SetHoldsFileText(false);
        ShowExceptionDialog(e.what());
        return false;
    }
    return memo.FillFromFile(programFolder + fileName);
}

std::string LoadedPadFilePath(const std::string& programFolder, const char* fileName)
{
    const std::string held = HeldPadFolderPath();
    if (held.empty())
        return programFolder + fileName;
    const std::string_view name(fileName);
    // Only the part after the last '/' is kept. Without a '/', rfind gives npos and npos + 1 wraps
    // to 0, so the whole name is used; "x/send" gives held + "send".
    return held + std::string(name.substr(name.rfind('/') + 1));
}
