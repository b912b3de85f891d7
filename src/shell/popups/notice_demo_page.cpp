/*
 * Builds a page of buttons that raise sample notices and popups. The constructor lays out a fixed
 * title over a scrolling column, and group() turns a list of label and action pairs into a titled
 * grid in that column. Notice buttons go through NoticeList, popup buttons through the controller
 * read from the container on each tap. The actions keep a pointer to the container, so it must
 * outlive the page.
 */
#include "shell/popups/notice_demo_page.h"

#include "core/app_colors.h"
#include "core/theme_controller.h"
#include "shell/keep_translated.h"
#include "shell/popups/notices.h"
#include "shell/popups/popup_controller.h"
#include "shell/theme.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace pelvaro {

namespace {

// The label is borrowed, so its bytes must stay valid until group() has copied them into the
// button.
struct DemoButton {
    const char* label;
    std::function<void()> action;
};

// Each label is both the button's text and its object name. The box is the context of the
// connections, so the actions go away with it.
QWidget* group(QWidget* parent, const QString& heading, const QVector<DemoButton>& buttons) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* title = new QLabel(heading, box);
    title->setFont(AppFonts::textFont(20, QFont::Bold));
    column->addWidget(title);
    auto* grid = new QGridLayout();
    grid->setSpacing(8);
    int i = 0;
    for (const DemoButton& b : buttons) {
        auto* button = new QPushButton(QString::fromUtf8(b.label), box);
        button->setObjectName(QString::fromUtf8(b.label));
        button->setProperty("outlined", true);
        QObject::connect(button, &QPushButton::clicked, box, b.action);
        // Five to a row: button 4 lands at row 0, column 4, and button 5 at row 1, column 0.
        grid->addWidget(button, i / 5, i % 5);
        ++i;
    }
    column->addLayout(grid);
    return box;
}

// The same key serves as title and message, so one argument is enough for a sample popup.
PopupConfig simple(PopupType type, PopupStyle style, const QString& key) {
    PopupConfig c;
    c.type = type;
    c.style = style;
    c.titleKey = key;
    c.messageKey = key;
    c.buttons = {{QStringLiteral("common_ok"), PopupResult::ok, true}};
    c.barrierDismissible = true;
    return c;
}

}  // namespace

NoticeDemoPage::NoticeDemoPage(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("NoticeDemoPage"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* bar = keptText(new QLabel(this), /*% "Notice Demo" */ QT_TRID_NOOP("notice_demo_title"));
    bar->setFont(AppFonts::textFont(22, QFont::Bold));
    bar->setContentsMargins(16, 12, 16, 12);
    outer->addWidget(bar);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Has no parent until setWidget() below gives it to the scroll area.
    auto* list = new QWidget();
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(24);
    ProviderContainer* c = &container_;
    // Captured by value because the button actions hold copies of it long after the constructor
    // returns.
    auto add = [c](NoticeLevel level, const char* title) {
        NoticeList::add(c, AppNotice::create(level, QStringLiteral("try_again_later"), QString::fromLatin1(title)));
    };
    // The first three buttons add a notice on every tap. Error goes through addError(), which
    // de-duplicates, so a second tap within 3 s adds nothing.
    column->addWidget(group(list, QStringLiteral("Notice Snackbar"),
                            {{"Info", [add] { add(NoticeLevel::info, "notice_info"); }},
                             {"Success", [add] { add(NoticeLevel::success, "notice_success"); }},
                             {"Warning", [add] { add(NoticeLevel::warning, "notice_warning"); }},
                             {"Error", [c] { NoticeList::addError(c, "try_again_later", "notice_error"); }}}));
    for (PopupStyle style : {PopupStyle::center, PopupStyle::bottom}) {
        const bool center = style == PopupStyle::center;
        auto show = [this, c](PopupConfig config) { c->read(popupControllerProvider)->show(this, config); };
        const char* n = center ? "Center" : "Bottom";
        auto label = [n](const char* what) { return QString::fromLatin1(n) + " " + what; };
        QVector<DemoButton> buttons;
        static QVector<QByteArray> names;  // keeps the labels alive for DemoButton
        for (const char* what : {"Notice", "Success", "Warning", "Error", "Confirm"}) names.append(label(what).toUtf8());
        // The static list keeps growing, so this style's labels are the last five: on the first
        // page base is 0 for Center (size 5) and 5 for Bottom (size 10).
        const int base = names.size() - 5;
        buttons.append({names[base + 0].constData(), [show, style] { show(simple(PopupType::notice, style, "popup_notice")); }});
        buttons.append({names[base + 1].constData(), [show, style] { show(simple(PopupType::success, style, "popup_success")); }});
        buttons.append({names[base + 2].constData(), [show, style] { show(simple(PopupType::warning, style, "popup_warning")); }});
        buttons.append({names[base + 3].constData(), [show, style] { show(simple(PopupType::error, style, "popup_error")); }});
        buttons.append({names[base + 4].constData(), [show, style] {
                            // This config refuses barrier taps, which holds only for the centred
                            // popup; the bottom sheet can be dismissed regardless.
                            show(confirmPopupConfig(PopupType::confirm, "popup_warning", "confirm_logout_message", style));
                        }});
        column->addWidget(group(list, center ? QStringLiteral("AppPopup (Center)") : QStringLiteral("AppPopup (Bottom Sheet)"),
                                buttons));
    }
    column->addStretch(1);
    scroll->setWidget(list);
    outer->addWidget(scroll, 1);
}

void NoticeDemoPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Read on each paint, so a repaint picks up the current theme.
    p.fillRect(rect(), container_.read(themeControllerProvider)->colors().background());
}

}  // namespace pelvaro

#include "moc_notice_demo_page.cpp"
