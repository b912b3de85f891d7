#pragma once

class QWidget;

namespace pelvaro {

// The height `content` wants laid out `width` wide, counting in whole what
// its scroll areas hold and the tallest page of a stack (so a tab switch
// keeps the height): what a dialog or sheet fitted to its content takes
// before its cap, so a tall window leaves no empty band inside it.
int contentHeight(const QWidget* content, int width);

}  // namespace pelvaro
