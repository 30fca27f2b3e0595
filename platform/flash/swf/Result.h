// Error values of the SWF reader: a reason code with a short text, and Result<T> that holds
// either a value or such an error.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace platform::swf {

enum class ErrorCode {
    BadSignature, // not "FWS" or "CWS" (LZMA "ZWS" is reported as unsupported)
    UnsupportedCompression,
    TruncatedHeader, // fewer bytes than the fixed header needs
    LengthMismatch, // FileLength disagrees with the bytes present or inflated
    BadZlibStream, // the CWS body does not inflate
    TooLarge, // over the size or work limits of the reader
    TagPastEnd, // a tag header or body runs past the end of the data
    MalformedTag, // a tag body is shorter than its fields
    FileUnreadable, // the file could not be opened or read
};

// The name of a code, for logs and test output.
[[nodiscard]] const char* to_string(ErrorCode code);

struct Error {
    ErrorCode code;
    std::string detail;
};

// Either a value or an Error. Test with has_value() (or operator bool) before value().
template<typename T>
class [[nodiscard]] Result {
public:
    Result(T value)
        : m_state(std::move(value))
    {
    }
    Result(Error error)
        : m_state(std::move(error))
    {
    }

    bool has_value() const { return std::holds_alternative<T>(m_state); }
    explicit operator bool() const { return has_value(); }
    T& value() { return std::get<T>(m_state); }
    const T& value() const { return std::get<T>(m_state); }
    T release_value() { return std::move(std::get<T>(m_state)); }
    const Error& error() const { return std::get<Error>(m_state); }

private:
    std::variant<T, Error> m_state;
};

} // namespace platform::swf
