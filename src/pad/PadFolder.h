#pragma once

#include <string>

class TPadMemo;

// The pad files are read and written only in the pad folder the program holds locked: the folder it loaded its
// pads from. When another folder has taken the path (the folder was moved, replaced or linked elsewhere while the
// program ran), or another program holds the folder, nothing is read or written there.

/// Before a pad file (fileName relative to the program folder) is written, by a save or a pad creation: throws
/// EInOutError naming the file and the pad folder unless the folder at the path is the one the program holds
/// locked. A program without a pad-folder lock (it started without the folder) takes it first. A program whose
/// folder was deleted takes the new folder at the path, but only while that holds no pad: a pad it never loaded
/// is never written over.
void CheckPadFolderWrite(const std::string& programFolder, const char* fileName);

/// Before a pad file is read: as CheckPadFolderWrite, except that a missing folder passes (the read reports it)
/// and that the folder at the path is never taken in place of one that was deleted.
void CheckPadFolderRead(const std::string& programFolder, const char* fileName);

/// Fills the memo from its pad file (TPadMemo::FillFromFile) once CheckPadFolderRead passes; its failure is
/// reported as a failed read. Returns whether the read succeeded.
bool FillPadMemo(TPadMemo& memo, const std::string& programFolder, const char* fileName);

/// Where the pad file (fileName relative to the program folder) of the pads the program loaded is now: in the pad
/// folder it holds locked, even when that folder has left its path since; the path itself while it holds none.
std::string LoadedPadFilePath(const std::string& programFolder, const char* fileName);
