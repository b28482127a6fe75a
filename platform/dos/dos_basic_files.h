// The BASIC run time's sequential input files, for the first series of examples: OPEN FOR
// INPUT, INPUT # (items), LINE INPUT #, EOF and CLOSE, with BASIC's error numbers. Every error
// ends the program through platform::runError with that number (the examples use no error
// trapping). Texts are code page 437 bytes.
#pragma once

#include "platform/core/runtime.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace dos::basic {

using Where = platform::SourceLocation;

constexpr uint16_t kStringTooLong = 15;
constexpr uint16_t kBadFileNumber = 52;
constexpr uint16_t kFileNotFound = 53;
constexpr uint16_t kFileAlreadyOpen = 55;
constexpr uint16_t kDeviceIoError = 57;
constexpr uint16_t kInputPastEnd = 62;
constexpr uint16_t kTooManyFiles = 67;
constexpr uint16_t kPathFileAccessError = 75;
constexpr uint16_t kPathNotFound = 76;

constexpr size_t kMaxString = 32767;  // longer items and lines are error 15

// OPEN name FOR INPUT AS #fileNumber (1..255).
void openInput(int fileNumber, std::string_view name, Where where = Where::current());

// INPUT #n, item$: leading blanks (and line feeds, tabs) are skipped; an item ends at a comma
// (consumed) or a carriage return (consumed with a following line feed); line feeds and tabs
// inside it are dropped; a Ctrl-Z ends it (consumed); an item that starts with a double quote
// runs to the next double quote, and what follows up to the comma or line end is skipped.
// Error 62 when no character is left to read.
std::string input(int fileNumber, Where where = Where::current());

// LINE INPUT #n, line$: everything up to the carriage return, which is consumed together with
// a directly following line feed; a lone line feed stays in the line; a Ctrl-Z ends the line
// (consumed). Error 62 when no character is left to read.
std::string lineInput(int fileNumber, Where where = Where::current());

// EOF(n): no character left to read.
bool eof(int fileNumber, Where where = Where::current());

// CLOSE #n (a number that is not open is no error), and CLOSE.
void close(int fileNumber);
void closeAll();

}  // namespace dos::basic
