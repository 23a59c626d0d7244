// The ErrorCodes that the editor and its layers return: 0 for success, a negative value for
// each kind of failure. They cross the editor's interface unchanged.
#pragma once

#include <cstdint>

namespace wf {

enum ErrorCode : std::int32_t {
    ErrOk = 0,
    ErrNoMemory = -1,
    ErrSeek = -2,
    ErrSaveFile = -3,
    ErrInit = -4,
    ErrCopy = -5,
    ErrSearch = -6,
    ErrTooManyDocuments = -7,
    ErrOpenFile = -8,
    ErrCreateBrush = -9,
    ErrCreatePen = -10,
    ErrRegisterClass = -11,
    ErrNoArgument = -20,
    ErrBadValue = -21,
    ErrBadIndex = -22,
    ErrNotFound = -23,
};

} // namespace wf
