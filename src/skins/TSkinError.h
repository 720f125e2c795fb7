#pragma once

#include <QString>

#include <stdexcept>

// Why a skin cannot be applied; the callers turn it into their message box and the fall back.
class TSkinError : public std::runtime_error
{
public:
    explicit TSkinError(const QString& message) : std::runtime_error(message.toStdString()), FMessage(message)
    {
    }

    const QString& Message() const { return FMessage; }

private:
    QString FMessage;
};
