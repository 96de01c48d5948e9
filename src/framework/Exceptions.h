#pragma once

#include <QString>

#include <exception>
#include <string>

namespace framework {

// Base of every error the components raise. The message is the text the
// error box shows (the box adds the full stop).
class Exception : public std::exception {
public:
    explicit Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toStdString()) {}
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    std::string m_utf8;
};

// An operating-system service could not be used.
class EOSError : public Exception {
    using Exception::Exception;
};
// A property was given a value it cannot take.
class EPropertyError : public Exception {
    using Exception::Exception;
};
// An operation that is not allowed in the object's state.
class EInvalidOperation : public Exception {
    using Exception::Exception;
};
// A data-transfer or object-model call failed.
class EOleError : public Exception {
    using Exception::Exception;
};
// An internal consistency check failed.
class EAssertionFailed : public Exception {
    using Exception::Exception;
};

// A list was asked for an entry it does not have.
class EListError : public Exception {
    using Exception::Exception;
};
// A string list refused an operation, such as placing an entry at a chosen
// position in a sorted list.
class EStringListError : public Exception {
    using Exception::Exception;
};

}  // namespace framework
