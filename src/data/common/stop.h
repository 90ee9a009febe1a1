#pragma once

#include "data/common/apperror.h"

#include <functional>

// Long work asks now and then whether to go on (the window serves its events and reads its stop
// button there); false stops it with Stopped, everything it had begun undone.
using KeepGoing = std::function<bool()>;

class Stopped : public AppError {
public:
    using AppError::AppError;
};
