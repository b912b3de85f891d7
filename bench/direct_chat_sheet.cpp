// Rebuilds a direct chat of 500 stored and 50 live messages, 20 of them
// 1280 x 960 pictures, after each new live message; prints the median and
// worst rebuild (the target is a median under 8 ms).
//   direct_chat_sheet [--rounds N]
#include "account/current_user.h"
#include "core/container_scope.h"
#include "services/network_providers.h"
#include "social/friends/chat/chat_state.h"
#include "social/friends/chat/direct_chat_sheet.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>

#include <nlohmann/json.hpp>

using namespace pelvaro;

namespace {

// Draws a gradient and returns it as base64 text of a JPEG, the form in which the frames below
// carry a picture in message_text.
QString picture() {
    QImage img(1280, 960, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 1280, 960);
    g.setColorAt(0, QColor(0xD4, 0xA8, 0x43));
    g.setColorAt(1, QColor(0x3A, 0x5F, 0x8B));
    p.fillRect(img.rect(), g);
    // Painting must be finished before the image is saved.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "JPEG", 80);
    return QString::fromLatin1(bytes.toBase64());
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int rounds = 40;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args[i] == "--rounds") rounds = args[i + 1].toInt();
    ApiClientOptions options;
    // A loopback address, so requests made through this client stay on the machine.
    options.baseUrl = QStringLiteral("http://127.0.0.1:9");
    auto api = std::make_shared<ApiClient>(options);
    ChatWiring wiring;
    // There is no live socket: the bench hands its frames straight to the repository. The cast
    // gives the lambda a WsRepo pointer as its return type.
    wiring.ws = [] { return static_cast<WsRepo*>(nullptr); };
    ProviderContainer c({apiClientProvider.overrideWithValue(api),
                         chatWiringProvider.overrideWithValue(std::make_shared<ChatWiring>(wiring))});
    setDefaultContainer(&c);
    CurrentUser me;
    me.id = QStringLiteral("me");
    me.username = QStringLiteral("An");
    // The id "me" is the one the frames use for this side of the chat, and it is set before the
    // sheet is built.
    c.notifier(currentUserProvider).setUser(me);
    QWidget window;
    attachContainer(&window, c);
    window.resize(900, 800);
    window.show();
    // The window owns the sheet. It is declared after the container, so both widgets are gone
    // before the container is destroyed.
    auto* sheet = new DirectChatSheet(c, QStringLiteral("friend"), QStringLiteral("Bình"), QString(), &window);
    sheet->resize(900, 640);
    sheet->show();
    auto repo = c.read(friendRepositoryProvider);
    // Encoded once, so that the cost of making the JPEG stays out of the timed rounds.
    const QString pic = picture();
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-10000);
    auto frame = [&](int i) {
        const bool mine = i % 3 == 0;
        // Picks i = 5, 32, 59 and so on up to 518, which is 20 pictures; the limit of 540 shuts
        // out 545. Each of these leaves 2 when divided by 3, so the pictures all come from the
        // friend.
        const bool image = i % 27 == 5 && i < 540;
        Json data{{"message_id", QStringLiteral("m%1").arg(i).toStdString()},
                  {"from_user_id", mine ? "me" : "friend"},
                  {"to_user_id", mine ? "friend" : "me"},
                  {"message_text", image ? pic.toStdString() : QStringLiteral("Tin nhắn số %1, làm một ván nhé?").arg(i).toStdString()},
                  {"type", image ? "image" : "text"},
                  {"is_read", true},
                  {"message_index", i + 1},
                  {"created_at", start.addSecs(i * 5).toString(Qt::ISODateWithMs).toStdString()}};
        return Json{{"event", "message_received"}, {"data", data}};
    };
    // The stored and live messages enter by the same call as the timed ones. The event pass after
    // the loop settles pending work before the first round.
    for (int i = 0; i < 550; ++i) repo->handle(frame(i));
    QApplication::processEvents();
    std::vector<double> times, assembleMs;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        // Numbers from 550 on are always text messages. Building the frame falls inside the
        // measured time.
        repo->handle(frame(550 + r));
        // Taken before the event loop runs, so it covers the repository's work and whatever the
        // sheet does directly in response. The second reading below is cumulative: it adds the
        // deferred layout and painting to this one.
        assembleMs.push_back(t.nsecsElapsed() / 1e6);
        QApplication::processEvents();
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    std::sort(assembleMs.begin(), assembleMs.end());
    std::printf("merge and rows alone: median %.2f ms\n", assembleMs[assembleMs.size() / 2]);
    std::printf("messages %d, pictures decoded %d, rounds %d, median %.2f ms, worst %.2f ms\n",
                int(sheet->shownMessages().size()), sheet->decodedPictures(), rounds, times[times.size() / 2], times.back());
    // The container is a local variable, so the global pointer to it is cleared before it goes
    // away.
    setDefaultContainer(nullptr);
    return times[times.size() / 2] < 8.0 ? 0 : 1;
}
