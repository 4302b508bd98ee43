// SPDX-License-Identifier: GPL-2.0-or-later
// The help and maker pages: plain text files shown line by line, and the
// text-file operations they are read with.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

constexpr int kPageLineLength = 80;

// Shows the page and returns after Esc. The file is looked for afresh at
// every call (FindPageFile) and read from its first line.
void ShowTextPage(std::string_view fileName, int16_t fileNumber);

// Where a page file is read from: each of the host's page directories in
// turn (HostPageDirectories), in each the exact name, else a name equal to
// it regardless of letter case. The first candidate that exists wins,
// readable or not; a directory that cannot be searched holds none. When
// none exists the name itself is returned, so that opening it reports the
// missing file.
std::string FindPageFile(std::string_view fileName);

// Text files, known by a number 1..255 while open (error 52 for a number
// outside that range or one that is not open; CloseTextFile ignores both).
// A page file is read in code page 437: a line ends at CR (a LF right behind
// it belongs to the line end), a LF alone and a CR right behind such a LF
// stay in the text, NUL bytes are dropped, and the file ends at its
// physical end or at the first Ctrl-Z.
//
// Opens the file for reading from its start: error 53 when it does not
// exist, 75 when it is not a regular file or access is denied, 70 when
// another program holds a conflicting lock on it. A number that is still
// open is closed first. The subject says what the file is to the user
// ("page hilfe.dat"); an error of the file carries it with the path tried
// and the reason.
void OpenTextFile(std::string_view fileName, int16_t fileNumber, std::string_view subject = {});
// Fills the text with the next line, cut after 80 characters or padded with
// blanks to 80; the rest of an overlong line is skipped, never held. Error
// 62 when nothing is left to read.
void ReadTextLine(int16_t fileNumber, std::string& line);
// True when the next read would meet the end of the file or a Ctrl-Z (NUL
// bytes before it do not count: they are dropped). Consumes nothing.
bool AtEndOfFile(int16_t fileNumber);
// A number that is not open is ignored.
void CloseTextFile(int16_t fileNumber);
// Closes every open text file (the program's end, and a reset of the
// machine between programs run in one process).
void CloseAllTextFiles();
