#pragma once

class QWidget;

namespace pelvaro {

// Which pages of a stack a height counts: the tallest keeps a surface's height
// across a tab switch, the current one fits the tab in view.
enum class StackPages { tallest, current };

// The height `content` wants laid out `width` wide, counting in whole what
// its scroll areas hold and the tallest page of a stack (so a tab switch
// keeps the height): what a dialog or sheet fitted to its content takes
// before its cap, so a tall window leaves no empty band inside it.
int contentHeight(const QWidget* content, int width, StackPages pages = StackPages::tallest);

// What a surface fitted to its content takes `width` wide: its content's
// height, never more than `tallest` (what is taller scrolls inside). A surface
// sized by a share of the window instead leaves an empty band in a tall one.
int fittedHeight(const QWidget* content, int width, int tallest, StackPages pages = StackPages::tallest);

}  // namespace pelvaro
