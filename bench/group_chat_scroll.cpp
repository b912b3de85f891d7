// Scrolls a group chat of 5,000 messages from the newest to the oldest, one
// frame per step, painting the list into an image; prints the median and
// worst frame (the target is a median under 8 ms).
//   group_chat_scroll [--messages N] [--step PX]
#include "social/groups/group_chat_screen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>

using namespace pelvaro;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int count = 5000, step = 120;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--messages") count = args[i + 1].toInt();
        if (args[i] == "--step") step = args[i + 1].toInt();
    }
    QList<GroupMessage> messages;
    // The first three lines are for text messages, one of them long. The fourth, with two user
    // mentions, is for system messages.
    const QStringList lines = {"Chào cả nhà!", "Có ai làm một ván cờ nhanh không? Mình đang rảnh cả buổi tối nay nên chơi được nhiều ván",
                               "gg", "@[An](user:u1) đã mời @[Bình](user:u2) vào nhóm"};
    // Messages are ten seconds apart, which puts the last one ten seconds before now.
    const QDateTime start = QDateTime::currentDateTime().addSecs(-count * 10);
    for (int i = 0; i < count; ++i) {
        GroupMessage m;
        m.id = QString::number(i);
        // Three messages in a row share a sender, and seven senders take turns: i = 18 to 20
        // belong to u6, and i = 21 is u0 again.
        m.fromUserId = QStringLiteral("u%1").arg((i / 3) % 7);
        m.fromUsername = QStringLiteral("Người chơi %1").arg((i / 3) % 7);
        // One message in 25 is a system message, 200 of the default 5,000.
        m.type = i % 25 == 3 ? GroupMessageType::system : GroupMessageType::text;
        m.text = lines[m.type == GroupMessageType::system ? 3 : i % 3];
        m.createdAt = start.addSecs(i * 10);
        messages << m;
    }
    GroupMessageList list;
    list.resize(720, 900);
    list.show();
    QElapsedTimer layout;
    layout.start();
    // Timed apart from the frames, as the one-off cost of taking in the whole list. The id "u3" is
    // one of the seven senders made above.
    list.setMessages(messages, false, "u3");
    const double layoutMs = layout.nsecsElapsed() / 1e6;
    QImage image(list.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> frames;
    QScrollBar* bar = list.verticalScrollBar();
    // Starts at the bottom, where the newest message is. The last step can stop short of the top:
    // a maximum of 1000 with steps of 120 ends at 40. A list too short to scroll still gives one
    // frame, so the median has a value to read.
    for (int v = bar->maximum(); v >= 0; v -= step) {
        bar->setValue(v);
        QElapsedTimer t;
        // Started after the scroll bar has moved, so a frame counts only the rendering of the
        // viewport.
        t.start();
        list.viewport()->render(&image);
        frames.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(frames.begin(), frames.end());
    std::printf("messages %d, layout %.1f ms, frames %zu, median %.2f ms, worst %.2f ms\n", count, layoutMs, frames.size(),
                frames[frames.size() / 2], frames.back());
    return frames[frames.size() / 2] < 8.0 ? 0 : 1;
}
