// Generates the board-recognition fixtures of the development server: photos
// of known positions (tests/support/board_photo.h: our thumbnail painter with
// a camera look) and the table that maps each photo's difference hash to the
// reply the recogniser gives for it.
//
// Built with the tests (target make_board_photos); run from the build tree:
//   QT_QPA_PLATFORM=offscreen build/tests/support/make_board_photos tests/data/board_photos [--large]
// --large adds the 4000 x 3000 photos (not committed: tests draw their own).
// Output is deterministic (fixed seeds).

#include "board_photo.h"
#include "devserver/image_host_module.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

#include <nlohmann/json.hpp>

namespace {

struct Sample {
    const char* name;
    const char* board;
    const char* side;
    const char* form;  // "fen", "xfen" or "text": how the recogniser answers
    unsigned seed;
};

constexpr Sample kSamples[] = {
    {"start", "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR", "w", "fen", 11},
    {"middlegame", "r1bakab1r/9/1cn3nc1/p1p1p1p1p/9/6P2/P1P1P3P/1C2C1N2/9/RNBAKAB1R", "b", "xfen", 23},
    {"endgame", "3k5/4a4/9/9/9/9/9/4B4/4A4/2R1K4", "w", "text", 37},
};

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_board_photos <out dir> [--large]\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const bool large = argc > 2 && QByteArray(argv[2]) == "--large";
    QDir().mkpath(out.path());
    QList<QSize> sizes{QSize(1280, 720), QSize(2000, 1000)};
    if (large) sizes.append(QSize(4000, 3000));
    nlohmann::ordered_json table = nlohmann::ordered_json::array();
    for (const Sample& s : kSamples) {
        for (const QSize size : sizes) {
            const QImage photo = boardphoto::render(QString::fromLatin1(s.board) + " " + s.side, size, s.seed);
            const QString file = QStringLiteral("%1_%2x%3.jpg").arg(QLatin1String(s.name)).arg(size.width()).arg(size.height());
            QFile f(out.filePath(file));
            const QByteArray bytes = boardphoto::jpeg(photo);
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) < 0) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
                return 1;
            }
            // The hash of what a picker reads back: the committed JPEG.
            const quint64 hash = devserver::ImageHostModule::differenceHash(QImage::fromData(bytes));
            nlohmann::ordered_json row;
            row["file"] = file.toStdString();
            row["hash"] = QString::number(hash, 16).rightJustified(16, QLatin1Char('0')).toStdString();
            const std::string fen = std::string(s.board) + " " + s.side;
            if (std::string(s.form) == "fen") row["reply"] = {{"fen", fen + " - - 0 1"}};
            else if (std::string(s.form) == "xfen") row["reply"] = {{"xfen", fen}};
            else row["reply"] = fen;
            table.push_back(row);
            std::printf("%s %s\n", qPrintable(file), row["hash"].get<std::string>().c_str());
        }
    }
    QFile t(out.filePath(QStringLiteral("fixtures.json")));
    if (!t.open(QIODevice::WriteOnly)) return 1;
    t.write(QByteArray::fromStdString(table.dump(2) + "\n"));
    return 0;
}
