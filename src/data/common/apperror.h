#pragma once

#include <QString>
#include <exception>

// The one exception type of the store and source layers: it carries the engine's or
// driver's own text, which the error display shows unchanged.
class AppError : public std::exception {
public:
    explicit AppError(QString text) : m_text(std::move(text)), m_utf8(m_text.toUtf8()) {}
    const QString& text() const noexcept { return m_text; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_text;
    QByteArray m_utf8;
};
