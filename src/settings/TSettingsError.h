#pragma once

#include <QString>

#include <stdexcept>

// The one error of the settings layer; carries the system's own text for the caller to show.
class TSettingsError : public std::runtime_error
{
public:
    explicit TSettingsError(const QString& message)
        : std::runtime_error(message.toStdString()), FMessage(message)
    {
    }

    const QString& Message() const { return FMessage; }

private:
    QString FMessage;
};
