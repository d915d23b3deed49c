#pragma once
// The exception of every data layer of the program: the dataset layer raises
// it directly, the table engine through its own subclass with a code.

#include <stdexcept>
#include <string>

class EDatabaseError : public std::runtime_error {
public:
    explicit EDatabaseError(const std::string &utf8Message) : std::runtime_error(utf8Message) {}
};
