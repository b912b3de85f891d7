#pragma once

// The question a local game in progress asks before its page is left: the
// moves played are lost with it.

#include <functional>

class QWidget;

namespace pelvaro {

// "Rời ván đấu?" with "Ở lại" and "Rời đi" on the app's popup kit; `leave`
// runs on "Rời đi" only, and only while `page` is still there.
void askBeforeLeavingGame(QWidget* page, std::function<void()> leave);

}  // namespace pelvaro
