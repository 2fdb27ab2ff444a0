#pragma once

#include <stdexcept>

namespace palcut::cli {

// A command that cannot do its work; what() is the message shown after "palcut-cli: ".
class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace palcut::cli
