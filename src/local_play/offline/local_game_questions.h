#pragma once

// The questions a local game asks before its moves are thrown away: leaving
// a game in progress, and resetting it.

#include <functional>

class QString;
class QWidget;

namespace pelvaro {

// A centred question on the app's popup kit (a tap beside it is a no);
// `onYes` runs on the yes button only, `onNo` on every other answer, each
// only while `page` is still there.
void askLocalGameQuestion(QWidget* page, const QString& titleKey, const QString& messageKey, const QString& noKey,
                          const QString& yesKey, std::function<void()> onYes, std::function<void()> onNo = {});
// "Rời ván đấu?" with "Ở lại" and "Rời đi"; `stay` after "Ở lại" or a tap beside it.
void askBeforeLeavingGame(QWidget* page, std::function<void()> leave, std::function<void()> stay = {});
// "Khởi động lại ván cờ" with "Hủy" and "Có, khởi động lại".
void askBeforeResettingGame(QWidget* page, std::function<void()> reset);

}  // namespace pelvaro
