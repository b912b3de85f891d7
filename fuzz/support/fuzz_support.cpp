/*
 * Gives the fuzz targets their common ground: a one-time process set-up, ways to cut input bytes
 * into text, and a failure report. A target calls setUp() before it uses Qt services, then takes
 * its input apart with split() or utf16Of(). When a check does not hold, fail() prints the place
 * and the message, which show() has made printable, and aborts so that the fuzzer records the
 * input.
 */
#include "support/fuzz_support.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "core/structured_logger.h"

namespace pelvaro::fuzz {

namespace {

void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtFatalMsg) return;
    std::fprintf(stderr, "Qt fatal: %s\n", message.toLocal8Bit().constData());
    std::abort();
}

}  // namespace

void fail(const char* file, int line, const std::string& what) {
    std::fprintf(stderr, "%s:%d: %s\n", file, line, what.c_str());
    std::fflush(stderr);
    std::abort();
}

void setUp() {
    // The static initialiser runs once per process, however many inputs follow. TZ is set first,
    // before anything here can ask for local time.
    static const bool done = [] {
        // Without TZ, every local-time conversion of a log line stats
        // /etc/localtime; a fixed zone also makes local times reproducible.
        qputenv("TZ", "UTC");
        // Settings, deep links and the WebSocket path want an application
        // object; none of them opens a window.
        static int argc = 1;
        // QCoreApplication keeps references to argc and argv, so they must live as long as it
        // does.
        static char name[] = "pelvaro-fuzz";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);  // lives until the process ends
        qInstallMessageHandler(quietMessages);
        setLogSink([](const QString&) {});
        return true;
    }();
    (void)done;
}

// Pairs are read low byte first: 00 D8 gives the unit 0xD800. An odd last byte is dropped.
QString utf16Of(std::string_view bytes) {
    QString out;
    out.reserve(static_cast<qsizetype>(bytes.size() / 2));
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        out.append(QChar(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                               (static_cast<unsigned char>(bytes[i + 1]) << 8))));
    return out;
}

// Empty pieces are kept, so n separators give n + 1 pieces. The views point into the caller's
// text, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == separator) {
            pieces.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return pieces;
}

// The limit counts input bytes; an escaped byte takes four characters, so the result can be longer
// than 400.
std::string show(std::string_view text) {
    std::string out = "\"";
    for (char c : text.substr(0, 400)) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7f && c != '"' && c != '\\') {
            out += c;
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", u);
            out += buf;
        }
    }
    if (text.size() > 400) out += "...";
    return out + "\"";
}

std::string show(const QString& text) { return show(text.toStdString()); }

}  // namespace pelvaro::fuzz
