#pragma once

// A status line of an online game kept as what it means, so every view words
// it in the language in force when it draws, not the one of the moment it was
// set. Words that read the same in both languages (a server's own reason) are
// kept as they are.

#include <QString>

namespace pelvaro {

class StatusText {
public:
    enum class Kind { plain, reconnecting, resumeTimeout, roomNotFound, socketDown, reconnectFailed };

    StatusText() = default;
    // Kept as given, in every language.
    StatusText(QString plain) : detail_(std::move(plain)) {}
    StatusText(const char* plain) : detail_(QString::fromUtf8(plain)) {}
    // `detail` is what the line adds after its own words (reconnectFailed: the reason).
    static StatusText of(Kind kind, QString detail = {});

    Kind kind() const { return kind_; }
    const QString& detail() const { return detail_; }
    // In the language in force now.
    QString text() const;
    QString text(bool vietnamese) const;
    // Read as a text, it is worded at that moment.
    operator QString() const { return text(); }

    bool operator==(const StatusText& other) const = default;
    friend bool operator==(const StatusText& status, const QString& words) { return status.text() == words; }
    QString toString() const { return text(); }
    size_t hash() const;

private:
    Kind kind_ = Kind::plain;
    QString detail_;
};

}  // namespace pelvaro
