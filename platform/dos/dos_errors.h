// Error numbers of the emulated DOS and of the programs' run time.
#pragma once

#include <cstdint>

namespace dos {

// DOS function error codes, as the handle calls return them (0 = success).
constexpr uint16_t kOk = 0;
constexpr uint16_t kErrFileNotFound = 2;
constexpr uint16_t kErrPathNotFound = 3;
constexpr uint16_t kErrTooManyOpenFiles = 4;
constexpr uint16_t kErrAccessDenied = 5;
constexpr uint16_t kErrInvalidHandle = 6;
constexpr uint16_t kErrInsufficientMemory = 8;
constexpr uint16_t kErrInvalidAccessCode = 12;
constexpr uint16_t kErrInvalidDrive = 15;
constexpr uint16_t kErrNotSameDevice = 17;
constexpr uint16_t kErrNoMoreFiles = 18;
constexpr uint16_t kErrWriteFault = 29;  // the host refused to store the bytes
constexpr uint16_t kErrReadFault = 30;   // the host could not deliver the bytes
constexpr uint16_t kErrNegativeSeek = 131;

// The Pascal run time's own error numbers.
constexpr uint16_t kRtlReadPastEnd = 100;  // "disk read error": fewer bytes than records asked
constexpr uint16_t kRtlDiskWrite = 101;    // "disk write error": the disk took fewer bytes
constexpr uint16_t kRtlNotAssigned = 102;
constexpr uint16_t kRtlNotOpen = 103;
constexpr uint16_t kRtlNotOpenForInput = 104;
constexpr uint16_t kRtlNotOpenForOutput = 105;
constexpr uint16_t kRtlInvalidNumeric = 106;
constexpr uint16_t kRtlHeapOverflow = 203;
constexpr uint16_t kRtlInvalidPointer = 204;

// The run-time error a failed DOS call becomes: critical errors (19..31, which DOS hands to
// its critical-error handler) appear as 150..162, everything else keeps its DOS code.
constexpr uint16_t runtimeErrorOf(uint16_t dosError) {
    return dosError >= 19 && dosError <= 31 ? static_cast<uint16_t>(dosError + 131) : dosError;
}

}  // namespace dos
