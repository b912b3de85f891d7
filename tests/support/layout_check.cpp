#include "core/theme_tokens.h"
#include "core/work_pool.h"
#include "layout_check.h"

#include "devserver/dev_server.h"
#include "screenshots.h"
#include "test_paths.h"

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDialog>
#include <QElapsedTimer>
#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGraphicsOpacityEffect>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QPaintEngine>
#include <QPointer>
#include <QPainter>
#include <QLineEdit>
#include <QProgressBar>
#include <QProxyStyle>
#include <QRawFont>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSlider>
#include <QSpinBox>
#include <QThreadPool>
#include <QTimer>
#include <QStyleOptionButton>
#include <QStyleOptionSlider>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QWidget>
#include <QtTest/QTest>

#include <algorithm>
#include <numeric>
#include <climits>
#include <cmath>
#include <cstdio>
#include <vector>

namespace testsupport {

namespace {
// The smallest text a screen may draw at 1280×720 (docs/texts.md).
constexpr int kSmallestTextPx = 11;
}  // namespace

QString LayoutVariant::name() const {
    return QStringLiteral("%1_%2_%3x%4")
        .arg(language, dark ? QStringLiteral("dark") : QStringLiteral("light"))
        .arg(size.width())
        .arg(size.height());
}

const QList<LayoutVariant>& layoutVariants() {
    static const QList<LayoutVariant> all = [] {
        QList<LayoutVariant> v;
        for (const bool dark : {false, true})
            for (const char* language : {"vi", "en"})
                for (const QSize size : {QSize(1280, 720), QSize(900, 1600)})
                    v.append({dark, QString::fromLatin1(language), size});
        return v;
    }();
    return all;
}

bool layoutCheckAsked() { return !qEnvironmentVariableIsEmpty("PELVARO_LAYOUT_CHECK"); }

QString layoutScreenName(const QString& pictureName) {
    QString name = pictureName;
    if (name.endsWith(QLatin1String(".png"))) name.chop(4);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    static const QRegularExpression variantWords(
        QStringLiteral("(^|[_-])(vi|en|light|dark|classic|royal|jade|\\d+x\\d+|\\d{3,4})(?=[_-]|$)"));
    name.replace(variantWords, QString());
    while (name.startsWith(QLatin1Char('_')) || name.startsWith(QLatin1Char('-'))) name.remove(0, 1);
    return name.isEmpty() ? QStringLiteral("screen") : name;
}

namespace {

// Words only the other language's table uses; names and data stay out.
const QStringList& vietnameseWords() {
    static const QStringList words{
        "Chơi",  "chơi",  "Cài đặt", "Hủy",   "Đóng",   "Bạn",    "bạn",   "Trận",   "trận",   "Ván",    "ván",
        "không", "Không", "Đăng",    "nhập",  "Tìm",    "kiếm",   "Bàn",   "cờ",     "Thoát",  "Lưu",    "Xóa",
        "Gửi",   "Quay",  "lại",     "Tiếp",  "tục",    "Phân",   "tích",  "Thắng",  "Thua",   "Hòa",    "Nhóm",
        "Cộng",  "Đồng",  "Hồ sơ",   "Thống", "Xếp",    "hạng",   "Trực",  "tuyến",  "Đang",   "đang",   "Chờ",
        "mới",   "Chọn",  "Xem",     "tất",   "Ngôn",   "ngữ",    "Giao",  "diện",   "Tối",    "Sáng",   "Âm",
        "thanh", "Người", "người",   "Lịch",  "sử",     "Đối",    "thủ",   "Nước",   "đi",     "Thời",   "gian",
        "Hoàn",  "tác",   "Đầu",     "hàng",  "Cầu",    "Mời",    "Đã",    "đã",     "Chưa",   "chưa",   "Của",
        "của",   "và",    "Được",    "được",  "Vui",    "lòng",   "Tải",   "Lỗi",    "Thử",    "Tiếng",  "Việt",
        "Khách", "Mật",   "khẩu",    "Bắt",   "đầu",    "Kết",    "quả",   "Ghi",    "Tạo",    "Bình",   "luận",
    };
    return words;
}

const QStringList& englishWords() {
    static const QStringList words{
        "Play",     "Settings", "Cancel",  "Close",    "Save",      "Delete",   "Search",      "Friends", "Loading",
        "Profile",  "Sign",     "Back",    "Next",     "Send",      "Analysis", "Results",     "Dark",    "Light",
        "Language", "Sound",    "History", "Games",    "Win",       "Loss",     "Draw",        "Rating",  "Guest",
        "Password", "Start",    "Resign",  "Undo",     "Opponent",  "Moves",    "Waiting",     "Retry",   "Error",
        "Failed",   "Please",   "the",     "and",      "your",      "with",     "Leaderboard", "Players", "Player",
        "Create",   "Join",     "Leave",   "Invite",   "Accept",    "Decline",  "Comments",    "Share",   "Copy",
        "Continue", "Open",     "Done",    "New",      "Statistics", "Record",  "Records",     "Library", "Level",
    };
    return words;
}

bool hasWord(const QString& text, const QString& word) {
    qsizetype from = 0;
    while ((from = text.indexOf(word, from, Qt::CaseInsensitive)) >= 0) {
        const qsizetype end = from + word.size();
        const bool startOk = from == 0 || !text.at(from - 1).isLetterOrNumber();
        const bool endOk = end >= text.size() || !text.at(end).isLetterOrNumber();
        if (startOk && endOk) return true;
        from = end;
    }
    return false;
}

// A person's name reads the same in both languages: a common family name and
// the capitalised given names after it ("Trần Minh Bình").
QString withoutPersonalNames(QString text) {
    static const QRegularExpression name(QStringLiteral(
        "(?<![\\p{L}\\p{N}])(Nguyễn|Trần|Lê|Phạm|Hoàng|Huỳnh|Phan|Vũ|Võ|Đặng|Bùi|Đỗ|Hồ|Ngô|Dương|Lý|Đinh|Trịnh|Lâm)"
        "(\\s+\\p{Lu}[\\p{Ll}\\p{Mn}]*){1,3}(?![\\p{L}\\p{N}])"));
    return text.replace(name, QStringLiteral(" "));
}

// Widgets that show who someone is ("…Name", PlayerNameText): names are data.
bool showsName(const QWidget* w) {
    return w->objectName().endsWith(QLatin1String("Name")) || w->objectName() == QLatin1String("name") ||
           QByteArray(w->metaObject()->className()).contains("NameText");
}

QString otherLanguageWord(const QString& shown, const QString& language) {
    const QString text = language == QLatin1String("en") ? withoutPersonalNames(shown) : shown;
    const QStringList& words = language == QLatin1String("en") ? vietnameseWords() : englishWords();
    for (const QString& w : words)
        if (hasWord(text, w)) return w;
    return {};
}

QString describe(const QWidget* w) {
    auto part = [](const QWidget* x) {
        QString s = QString::fromLatin1(x->metaObject()->className());
        s = s.mid(s.lastIndexOf(QLatin1Char(':')) + 1);
        if (!x->objectName().isEmpty()) s += QLatin1Char('#') + x->objectName();
        return s;
    };
    // The nearest named ancestor tells where a nameless widget sits.
    const QWidget* named = w->parentWidget();
    while (named && named->objectName().isEmpty()) named = named->parentWidget();
    return named ? part(named) + QLatin1Char('>') + part(w) : part(w);
}

bool isRich(const QLabel* label) {
    return label->textFormat() == Qt::RichText ||
           (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
}

QString shownText(const QWidget* w) {
    if (auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->text().isEmpty()) return {};
        return isRich(label) ? QTextDocumentFragment::fromHtml(label->text()).toPlainText() : label->text();
    }
    if (auto* button = qobject_cast<const QAbstractButton*>(w)) {
        QString t = button->text();
        t.remove(QRegularExpression(QStringLiteral("&(?!&)")));
        return t;
    }
    if (auto* edit = qobject_cast<const QLineEdit*>(w)) return edit->text().isEmpty() ? edit->placeholderText() : edit->text();
    if (auto* box = qobject_cast<const QComboBox*>(w)) return box->currentText();
    return {};
}

double luminance(QRgb c) {
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

double contrastRatio(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// Texts that do not fit: a label's lines, or a button's text beside its icon.
QString fitProblem(const QWidget* w, const QString& text) {
    if (text.contains(QChar(0x2026))) return {};  // elided on purpose
    if (auto* label = qobject_cast<const QLabel*>(w)) {
        if (isRich(label) || label->hasScaledContents()) return {};
        const QRect cr =
            label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
        const QFontMetrics fm = label->fontMetrics();
        const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
        const QRect need = fm.boundingRect(QRect(cr.topLeft(), QSize(cr.width(), 100000)), flags, text);
        if (need.width() > cr.width() + 1)
            return QStringLiteral("needs %1 px wide, has %2").arg(need.width()).arg(cr.width());
        if (need.height() > cr.height() + 3)
            return QStringLiteral("needs %1 px high, has %2").arg(need.height()).arg(cr.height());
        return {};
    }
    if (auto* button = qobject_cast<const QPushButton*>(w)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QRect cr = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        int room = cr.width();
        if (!button->icon().isNull()) room -= button->iconSize().width() + 4;
        const int need = button->fontMetrics().horizontalAdvance(text);
        if (need > room + 1) return QStringLiteral("needs %1 px wide, has %2").arg(need).arg(room);
        if (button->fontMetrics().height() > cr.height() + 3)
            return QStringLiteral("needs %1 px high, has %2").arg(button->fontMetrics().height()).arg(cr.height());
        return {};
    }
    if (auto* tool = qobject_cast<const QToolButton*>(w)) {
        if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly) return {};
        int room = tool->width() - 4;
        if (tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon && !tool->icon().isNull())
            room -= tool->iconSize().width() + 4;
        const int need = tool->fontMetrics().horizontalAdvance(text);
        if (need > room + 1) return QStringLiteral("needs %1 px wide, has %2").arg(need).arg(room);
        return {};
    }
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
        if (w->sizeHint().width() > w->width() + 1)
            return QStringLiteral("needs %1 px wide, has %2").arg(w->sizeHint().width()).arg(w->width());
    }
    return {};
}

bool isThemedControls(const QStyle* style, int depth = 0) {
    if (!style || depth > 4) return false;
    if (style->property("themedControls").toBool()) return true;
    if (auto* proxy = qobject_cast<const QProxyStyle*>(style); proxy && isThemedControls(proxy->baseStyle(), depth + 1))
        return true;
    // A style sheet wraps the style it was set over and owns it.
    for (const QStyle* inner : style->findChildren<QStyle*>(Qt::FindDirectChildrenOnly))
        if (isThemedControls(inner, depth + 1)) return true;
    return false;
}

// True when the style that paints w draws check boxes, radio buttons,
// switches and sliders in the app's own look.
bool themedControlsStyle(const QWidget* w) { return isThemedControls(w->style()) || isThemedControls(qApp->style()); }

// True when a rule of `sheet` gives the widget itself (one of `names`, no
// sub-control) a border or a background.
bool sheetBoxes(const QString& sheet, const QStringList& names) {
    static const QRegularExpression rule(QStringLiteral("([^{}]+)\\{([^}]*)\\}"));
    for (auto it = rule.globalMatch(sheet); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString body = m.captured(2);
        if (!body.contains(QLatin1String("border")) && !body.contains(QLatin1String("background"))) continue;
        for (QString selector : m.captured(1).split(QLatin1Char(','))) {
            selector = selector.trimmed();
            const QString last = selector.mid(selector.lastIndexOf(QLatin1Char(' ')) + 1);
            if (last.contains(QLatin1String("::"))) continue;
            for (const QString& n : names)
                if (last == n || last.startsWith(n + QLatin1Char(':')) || last.startsWith(n + QLatin1Char('#')) ||
                    last.endsWith(n))
                    return true;
        }
    }
    return false;
}

// Controls Qt would draw in its own grey unless a sheet rule reaches the part
// that shows: each with the sub-controls that must be styled.
QString defaultStyleProblem(const QWidget* w) {
    const char* parts = nullptr;
    const char* base = nullptr;
    if (qobject_cast<const QSlider*>(w)) base = "QSlider", parts = "groove|handle";
    else if (qobject_cast<const QCheckBox*>(w)) base = "QCheckBox", parts = "indicator";
    else if (qobject_cast<const QRadioButton*>(w)) base = "QRadioButton", parts = "indicator";
    else if (qobject_cast<const QComboBox*>(w)) base = "QComboBox", parts = "drop-down|down-arrow";
    else if (qobject_cast<const QScrollBar*>(w)) base = "QScrollBar", parts = "handle";
    else if (qobject_cast<const QProgressBar*>(w)) base = "QProgressBar", parts = "chunk";
    else if (qobject_cast<const QAbstractSpinBox*>(w)) base = "QSpinBox", parts = "up-button|down-button";
    if (!base) return {};
    const QString cls = QString::fromLatin1(w->metaObject()->className());
    QStringList sheets;
    for (const QWidget* x = w; x; x = x->parentWidget()) sheets << x->styleSheet();
    sheets << qApp->styleSheet();
    const QString all = sheets.join(QLatin1Char('\n'));
    QStringList names{QString::fromLatin1(base), cls.mid(cls.lastIndexOf(QLatin1Char(':')) + 1)};
    if (!w->objectName().isEmpty()) names << QLatin1Char('#') + w->objectName();
    // The app's own style draws these from the palette (the theme's accent), sheet or not.
    if ((qobject_cast<const QSlider*>(w) || qobject_cast<const QAbstractButton*>(w)) && themedControlsStyle(w))
        return {};
    // It draws drop-downs too, unless a sheet boxes one in: then its arrow is Qt's grey button.
    if (qobject_cast<const QComboBox*>(w) && themedControlsStyle(w) && !sheetBoxes(all, names)) return {};
    for (const QString& n : names) {
        const QRegularExpression rule(QRegularExpression::escape(n) + QStringLiteral("[^{}]*::(") +
                                      QString::fromLatin1(parts) + QLatin1Char(')'));
        if (rule.match(all).hasMatch()) return {};
    }
    // The widget's own sheet styling a bare sub-control.
    if (QRegularExpression(QStringLiteral("(^|[\\s,}])::(") + QString::fromLatin1(parts) + QLatin1Char(')'))
            .match(w->styleSheet())
            .hasMatch())
        return {};
    return QStringLiteral("no style rule for %1::%2").arg(QString::fromLatin1(base), QString::fromLatin1(parts));
}

bool fadedOut(const QWidget* w, const QWidget* root) {
    for (const QWidget* x = w; x && x != root; x = x->parentWidget()) {
        if (auto* e = qobject_cast<QGraphicsOpacityEffect*>(x->graphicsEffect()); e && e->isEnabled() && e->opacity() < 0.05)
            return true;
        // A fade's cover over the widget, drawing the backdrop nearly opaque
        // (by name: this library links none of the app's).
        if (const QWidget* parent = x->parentWidget())
            for (const QWidget* cover : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (cover->inherits("pelvaro::FadeCover") && cover->isVisible() && cover->geometry() == x->geometry() &&
                    cover->property("opacity").toDouble() < 0.05)
                    return true;
    }
    return false;
}

// The part of w that its ancestors up to root leave showing, in root coordinates.
QRect shownRect(const QWidget* w, const QWidget* root) {
    if (w == root) return root->rect();
    QRect r(w->mapTo(root, QPoint(0, 0)), w->size());
    for (const QWidget* x = w->parentWidget(); x && x != root; x = x->parentWidget())
        r &= QRect(x->mapTo(root, QPoint(0, 0)), x->size());
    return r & root->rect();
}

// Toasts, snack bars, bubbles and message bars: laid over a screen, outside its layout.
bool floatsOver(const QWidget* w) {
    static const QRegularExpression floating(QStringLiteral("toast|snack|bubble|messagebar"),
                                             QRegularExpression::CaseInsensitiveOption);
    auto named = [](const QWidget* x) {
        return floating.match(QString::fromLatin1(x->metaObject()->className()) + QLatin1Char(' ') + x->objectName()).hasMatch();
    };
    if (!named(w)) return false;
    // The card, not the stack that holds the cards.
    for (const QWidget* c : w->findChildren<QWidget*>())
        if (c->isVisible() && named(c)) return false;
    // A bubble of a chat list is a row of it, laid out in its place.
    const std::function<bool(const QLayout*)> holds = [&](const QLayout* layout) {
        for (int i = 0; layout && i < layout->count(); ++i)
            if (layout->itemAt(i)->widget() == w || holds(layout->itemAt(i)->layout())) return true;
        return false;
    };
    const QWidget* parent = w->parentWidget();
    return !parent || !holds(parent->layout());
}

// A row of a list that scrolls: its viewport shows what the list scrolls to.
bool scrolled(const QWidget* w, const QWidget* root) {
    for (const QWidget* x = w->parentWidget(); x && x != root; x = x->parentWidget())
        if (x->objectName() == QLatin1String("qt_scrollarea_viewport")) return true;
    return false;
}

// An internal value where a name or a number belongs: a prefixed id, a hash,
// a developer's marks, a count the screen does not have. Empty when none.
QString internalValue(const QString& text) {
    if (text.startsWith(QLatin1Char('#'))) return {};  // the player card's own id line
    static const QRegularExpression id(QString::fromUtf8(
        R"((?<![\p{L}\p{N}_])((country|u|usr|user|grp|room|cg)_[A-Za-z0-9_]+|[0-9a-fA-F]{24,}|)"
        R"([0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F-]{14,}|\[MOCK\]|\(simulated\)|\(giả lập\)|\(-\))(?![\p{L}\p{N}]))"));
    const QRegularExpressionMatch m = id.match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

// A group's id shown so the player can copy it.
bool copiesAnId(const QWidget* w) {
    for (const QWidget* x = w; x; x = x->parentWidget())
        if (x->objectName().contains(QLatin1String("copy"), Qt::CaseInsensitive) || x->property("copyableId").toBool())
            return true;
    return false;
}

bool isAncestor(const QWidget* a, const QWidget* b) {
    for (const QWidget* x = b->parentWidget(); x; x = x->parentWidget())
        if (x == a) return true;
    return false;
}

}  // namespace

namespace {

// One run of text as a widget painted it.
struct DrawnText {
    QWidget* widget;  // the widget whose paint event drew it
    QString text;
    QRect box;        // in root coordinates
    QRect clip;       // the painter's own clip, root coordinates
    QColor colour;    // invalid when drawn with a gradient or texture
    QPoint origin;    // where the painter's origin lay, root coordinates
    double pixels = 0;  // the font's height as drawn, in device pixels
    QString colourSign;  // a sign meant in ink that the colour emoji face or a system face drew
    QString systemFace;  // the system face that drew it; empty for the colour emoji face
    bool emojiAsked = false;  // the run after it asks for the emoji form (U+FE0F)
};

struct ColourSign {
    QString sign;
    QString systemFace;
};

// Signs whose plain form is a glyph in the text's ink (Unicode's text
// presentation): the colour emoji face draws them only as a last fallback,
// in its own colours. Those written as emoji (Emoji_Presentation) are meant.
bool textPresentation(char32_t c) {
    static const QSet<char32_t> emojiFirst = [] {
        QSet<char32_t> set;
        const std::pair<char32_t, char32_t> ranges[] = {
            {0x231A, 0x231B}, {0x23E9, 0x23EC}, {0x23F0, 0x23F0}, {0x23F3, 0x23F3}, {0x25FD, 0x25FE}, {0x2614, 0x2615},
            {0x2648, 0x2653}, {0x267F, 0x267F}, {0x2693, 0x2693}, {0x26A1, 0x26A1}, {0x26AA, 0x26AB}, {0x26BD, 0x26BE},
            {0x26C4, 0x26C5}, {0x26CE, 0x26CE}, {0x26D4, 0x26D4}, {0x26EA, 0x26EA}, {0x26F2, 0x26F3}, {0x26F5, 0x26F5},
            {0x26FA, 0x26FA}, {0x26FD, 0x26FD}, {0x2705, 0x2705}, {0x270A, 0x270B}, {0x2728, 0x2728}, {0x274C, 0x274C},
            {0x274E, 0x274E}, {0x2753, 0x2755}, {0x2757, 0x2757}, {0x2795, 0x2797}, {0x27B0, 0x27B0}, {0x27BF, 0x27BF},
            {0x2B1B, 0x2B1C}, {0x2B50, 0x2B50}, {0x2B55, 0x2B55}};
        for (const auto& [from, to] : ranges)
            for (char32_t c = from; c <= to; ++c) set.insert(c);
        return set;
    }();
    static const QSet<char32_t> plainFirstAbove = {0x1F170, 0x1F171, 0x1F17E, 0x1F17F, 0x1F202, 0x1F237, 0x1F321, 0x1F336,
                                                   0x1F37D, 0x1F396, 0x1F397, 0x1F39E, 0x1F39F, 0x1F3F3, 0x1F3F5, 0x1F3F7,
                                                   0x1F43F, 0x1F441, 0x1F4FD, 0x1F549, 0x1F54A, 0x1F56F, 0x1F570, 0x1F587,
                                                   0x1F590, 0x1F5A5, 0x1F5A8, 0x1F5B1, 0x1F5B2, 0x1F5BC, 0x1F5E1, 0x1F5E3,
                                                   0x1F5E8, 0x1F5EF, 0x1F5F3, 0x1F5FA, 0x1F6CB, 0x1F6E9, 0x1F6F0, 0x1F6F3};
    if (c >= 0x1F000) return plainFirstAbove.contains(c);
    return c >= 0x2000 && !emojiFirst.contains(c);
}

// The families of the fonts the app loaded itself (their ids count up from
// 0), in lower case as QFont::substitutes() gives them.
QSet<QString> bundledFamilies() {
    static QSet<QString> families;
    if (families.isEmpty())
        for (int id = 0; id < 64; ++id)
            for (const QString& f : QFontDatabase::applicationFontFamilies(id)) families.insert(f.toLower());
    return families;
}

// The first sign of a run meant in ink that a font's families do not draw
// from a bundled face, and the face that draws it instead: the colour emoji
// face, or a system face another machine may lack (where the sign falls to
// the emoji face). Empty when there is none.
ColourSign colourEmojiSign(const QString& text, const QFont& font) {
    QStringList asked = font.families();
    if (asked.isEmpty()) asked << font.family();
    // The families asked for, in order, then their substitutes (the app's
    // text face lists the CJK, sign and emoji ones there).
    QStringList families = asked;
    for (const QString& f : asked) families << QFont::substitutes(f);
    const auto emoji = std::find_if(families.begin(), families.end(), [](const QString& f) { return f.contains(QLatin1String("emoji"), Qt::CaseInsensitive); });
    if (emoji == families.end()) return {};
    // A family the database lacks is no face at all: asked for, it resolves
    // to the default face, whose signs say nothing of the one named.
    families.erase(std::remove_if(families.begin(), families.end(), [](const QString& f) { return !QFontDatabase::hasFamily(f); }),
                   families.end());
    static QHash<QString, QRawFont> faces;
    const auto face = [](const QString& family) {
        auto it = faces.find(family);
        if (it == faces.end()) it = faces.insert(family, QRawFont::fromFont(QFont(family)));
        return *it;
    };
    const QSet<QString> bundled = bundledFamilies();
    const QList<uint> codes = text.toUcs4();
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const char32_t c = codes[i];
        if (!textPresentation(c) || (i + 1 < codes.size() && codes[i + 1] == 0xFE0F)) continue;
        const auto drawer = std::find_if(families.begin(), families.end(), [&](const QString& f) { return face(f).supportsCharacter(c); });
        const QString sign = QString::fromUcs4(&c, 1);
        if (drawer == families.end()) {
            // The platform's fallback draws a sign no face of the chain has: some system face.
            if (QChar::isLetterOrNumber(c)) continue;
            return {sign, QStringLiteral("the platform falls back to")};
        }
        const bool colour = drawer->contains(QLatin1String("emoji"), Qt::CaseInsensitive);
        if (!colour && bundled.contains(drawer->toLower())) continue;
        return {sign, colour ? QString() : *drawer};
    }
    return {};
}

// A paint engine that draws nothing and keeps every run of text: the texts
// widgets paint themselves (cards, chips, tabs) are no label to ask.
class TextRecorder : public QPaintEngine {
public:
    TextRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
    QList<DrawnText> texts;
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return QPaintEngine::User; }
    // Where pictures lie (photos, covers, portraits, painted shadows, a widget's own cached
    // painting), in root coordinates, and where the painter's origin lay (which widget drew it).
    struct Picture {
        QRect box;
        QPoint origin;
    };
    QList<Picture> pictures;
    void picture(const QRectF& r) {
        if (QPainter* p = painter()) {
            const QTransform t = p->deviceTransform();
            const QPointF origin = t.map(QPointF(0, 0)) - p->combinedTransform().map(QPointF(0, 0));
            pictures.append({t.mapRect(r).toAlignedRect(), origin.toPoint()});
        }
    }
    void drawPixmap(const QRectF& r, const QPixmap&, const QRectF&) override { picture(r); }
    void drawImage(const QRectF& r, const QImage&, const QRectF&, Qt::ImageConversionFlags) override { picture(r); }
    void drawTiledPixmap(const QRectF& r, const QPixmap&, const QPointF&) override { picture(r); }
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawLines(const QLineF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawRects(const QRectF*, int) override {}
    void drawRects(const QRect*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawTextItem(const QPointF& at, const QTextItem& item) override {
        QPainter* p = painter();
        const QString text = item.text().trimmed();
        if (!p || text.isEmpty()) return;
        const QTransform t = p->deviceTransform();
        const QRectF local(at.x(), at.y() - item.ascent(), item.width(), item.ascent() + item.descent());
        QRect clip(QPoint(-(1 << 20), -(1 << 20)), QSize(1 << 21, 1 << 21));
        if (p->hasClipping()) clip = t.mapRect(p->clipBoundingRect()).toAlignedRect();
        if (item.text().startsWith(QChar(0xFE0F)) && !texts.isEmpty()) texts.last().emojiAsked = true;
        const QBrush brush = p->pen().brush();
        QColor colour = brush.style() == Qt::SolidPattern ? brush.color() : QColor();
        if (colour.isValid()) colour.setAlphaF(colour.alphaF() * p->opacity());
        const QPointF origin = t.map(QPointF(0, 0)) - p->combinedTransform().map(QPointF(0, 0));
        const QFont font = item.font();
        const double size = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * p->device()->logicalDpiY() / 72.0;
        const double pixels = size * std::sqrt(std::abs(t.determinant()));
        const ColourSign sign = colourEmojiSign(text, font);
        texts.append({nullptr, text, t.mapRect(local).toAlignedRect(), clip, colour, origin.toPoint(), pixels,
                      sign.sign, sign.systemFace});
    }
};

class RecordingImage : public QImage {
public:
    explicit RecordingImage(const QSize& size) : QImage(size, QImage::Format_RGB32) {}
    TextRecorder recorder;
    QPaintEngine* paintEngine() const override { return const_cast<TextRecorder*>(&recorder); }
};

// The background most of the box shows: the commonest colour, to 4 bits a channel.
QRgb backgroundIn(const QImage& image, const QRect& box) {
    std::vector<int> bins(4096, 0);
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = box.left(); x <= box.right(); ++x)
            ++bins[((qRed(line[x]) >> 4) << 8) | ((qGreen(line[x]) >> 4) << 4) | (qBlue(line[x]) >> 4)];
    }
    const int mode = int(std::max_element(bins.begin(), bins.end()) - bins.begin());
    return qRgb(((mode >> 8) << 4) | 8, (((mode >> 4) & 15) << 4) | 8, ((mode & 15) << 4) | 8);
}

QRgb over(const QColor& top, QRgb below) {
    const double a = top.alphaF();
    auto mix = [a](int f, int b) { return int(std::lround(f * a + b * (1 - a))); };
    return qRgb(mix(top.red(), qRed(below)), mix(top.green(), qGreen(below)), mix(top.blue(), qBlue(below)));
}

// How far, in the largest channel difference, c lies from the segment a..b
// (a gradient drawn from one to the other, or one drawn translucent over the other).
int rampDistance(QRgb c, const QColor& a, const QColor& b) {
    const double ax = a.red(), ay = a.green(), az = a.blue();
    const double dx = b.red() - ax, dy = b.green() - ay, dz = b.blue() - az;
    const double len = dx * dx + dy * dy + dz * dz;
    double t = len > 0 ? ((qRed(c) - ax) * dx + (qGreen(c) - ay) * dy + (qBlue(c) - az) * dz) / len : 0;
    t = std::clamp(t, 0.0, 1.0);
    return int(std::lround(std::max({std::abs(qRed(c) - (ax + t * dx)), std::abs(qGreen(c) - (ay + t * dy)),
                                     std::abs(qBlue(c) - (az + t * dz))})));
}

// A scroll bar whose handle is the palette's highlight, plain or translucent
// over the ground beside it: the look a bar takes from a sheet that names the
// accent, not the app's gold. In the dark theme the highlight is that gold.
QString highlightBarProblem(QScrollBar* bar, const QImage& image, const QWidget* root) {
    if (bar->maximum() <= bar->minimum()) return {};
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.subControls = QStyle::SC_All;
    opt.orientation = bar->orientation();
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    if (bar->orientation() == Qt::Horizontal) opt.state |= QStyle::State_Horizontal;
    const QRect handle = bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, bar);
    if (handle.width() < 2 || handle.height() < 2) return {};
    const QPoint at = bar->mapTo(root, handle.center());
    // Beside the handle, on the bar's own (transparent) edge: the ground it lies on.
    const QPoint beside = bar->mapTo(root, bar->orientation() == Qt::Vertical ? QPoint(0, handle.center().y())
                                                                             : QPoint(handle.center().x(), 0));
    if (!image.rect().contains(at) || !image.rect().contains(beside)) return {};
    const QRgb drawn = image.pixel(at), ground = image.pixel(beside);
    const QColor highlight = bar->palette().color(QPalette::Highlight);
    const int fromGround = std::max({std::abs(qRed(drawn) - qRed(ground)), std::abs(qGreen(drawn) - qGreen(ground)),
                                     std::abs(qBlue(drawn) - qBlue(ground))});
    if (fromGround <= 12 || rampDistance(drawn, highlight, QColor(ground)) > 8) return {};
    const QColor gold = pelvaro::themeToken(pelvaro::Brightness::light, pelvaro::kAppVisualStyle, pelvaro::ThemeToken::gold);
    if (rampDistance(drawn, gold, QColor(ground)) <= 8) return {};
    return QStringLiteral("scroll bar drawn in the palette's highlight %1 (handle %2), not the app's gold")
        .arg(highlight.name(), QColor(drawn).name());
}

// Areas are read on a grid of kSurfaceStep px: neighbours of nearly the
// same colour join into one area (a gradient drifts slowly enough to stay
// one; text and pictures break into crumbs). An area that holds a square of
// kAreaSidePx is judged, and most of it must lie within kPaletteDeltaE of
// the theme's palette.
constexpr int kSurfaceStep = 4;
constexpr int kSurfaceJoin = 4;
constexpr int kAreaSidePx = 24;
constexpr double kPaletteDeltaE = 3.0;

struct Lab {
    double l, a, b;
};

Lab toLab(QRgb c) {
    auto linear = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    const double r = linear(qRed(c)), g = linear(qGreen(c)), b = linear(qBlue(c));
    // sRGB to XYZ under D65, relative to its white.
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
    const double fx = f(x), fy = f(y), fz = f(z);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

double deltaE2000(const Lab& p, const Lab& q) {
    constexpr double pi = 3.14159265358979323846;
    auto deg = [](double rad) { return rad * 180.0 / pi; };
    auto rad = [](double d) { return d * pi / 180.0; };
    const double c1 = std::hypot(p.a, p.b), c2 = std::hypot(q.a, q.b);
    const double cm = (c1 + c2) / 2.0;
    const double g = 0.5 * (1.0 - std::sqrt(std::pow(cm, 7) / (std::pow(cm, 7) + std::pow(25.0, 7))));
    const double a1 = (1.0 + g) * p.a, a2 = (1.0 + g) * q.a;
    const double c1p = std::hypot(a1, p.b), c2p = std::hypot(a2, q.b);
    auto hue = [&](double b, double a) {
        if (a == 0 && b == 0) return 0.0;
        const double h = deg(std::atan2(b, a));
        return h < 0 ? h + 360.0 : h;
    };
    const double h1 = hue(p.b, a1), h2 = hue(q.b, a2);
    const double dl = q.l - p.l, dc = c2p - c1p;
    double dh = 0;
    if (c1p * c2p != 0) {
        dh = h2 - h1;
        if (dh > 180) dh -= 360;
        else if (dh < -180) dh += 360;
    }
    const double dH = 2.0 * std::sqrt(c1p * c2p) * std::sin(rad(dh / 2.0));
    const double lm = (p.l + q.l) / 2.0, cmp = (c1p + c2p) / 2.0;
    double hm = h1 + h2;
    if (c1p * c2p != 0) {
        if (std::abs(h1 - h2) <= 180) hm = (h1 + h2) / 2.0;
        else hm = h1 + h2 < 360 ? (h1 + h2 + 360) / 2.0 : (h1 + h2 - 360) / 2.0;
    }
    const double t = 1 - 0.17 * std::cos(rad(hm - 30)) + 0.24 * std::cos(rad(2 * hm)) +
                     0.32 * std::cos(rad(3 * hm + 6)) - 0.20 * std::cos(rad(4 * hm - 63));
    const double dTheta = 30 * std::exp(-std::pow((hm - 275) / 25, 2));
    const double rc = 2 * std::sqrt(std::pow(cmp, 7) / (std::pow(cmp, 7) + std::pow(25.0, 7)));
    const double sl = 1 + 0.015 * std::pow(lm - 50, 2) / std::sqrt(20 + std::pow(lm - 50, 2));
    const double sc = 1 + 0.045 * cmp, sh = 1 + 0.015 * cmp * t;
    const double rt = -std::sin(rad(2 * dTheta)) * rc;
    return std::sqrt(std::pow(dl / sl, 2) + std::pow(dc / sc, 2) + std::pow(dH / sh, 2) + rt * (dc / sc) * (dH / sh));
}

// The least difference between c and any colour of the sRGB gradient a..b.
double rampDifference(QRgb c, const QColor& a, const QColor& b) {
    // Far off in a channel is far off in ΔE too: no need to search.
    if (rampDistance(c, a, b) > 40) return 100;
    const Lab lab = toLab(c);
    auto at = [&](double t) {
        return qRgb(int(std::lround(a.red() + t * (b.red() - a.red()))), int(std::lround(a.green() + t * (b.green() - a.green()))),
                    int(std::lround(a.blue() + t * (b.blue() - a.blue()))));
    };
    if (a.rgb() == b.rgb()) return deltaE2000(lab, toLab(a.rgb()));
    constexpr int kSteps = 32;
    int best = 0;
    double least = 1e9;
    for (int i = 0; i <= kSteps; ++i)
        if (const double d = deltaE2000(lab, toLab(at(double(i) / kSteps))); d < least) least = d, best = i;
    // Refine around the best step.
    for (int i = -8; i <= 8; ++i)
        least = std::min(least, deltaE2000(lab, toLab(at(std::clamp((best + i / 8.0) / kSteps, 0.0, 1.0)))));
    return least;
}

// Whether `ink` is one of `inks` stepped in lightness until it reads on
// `ground` (core's legibleOn: a figure's gold darkened on parchment, a muted
// grey lightened on wood). The walk goes toward contrast only, and stops once
// the role reads at 7:1 there (a painter may step against a ground a little
// off the one drawn), so it passes no tone picked freely.
bool steppedToRead(QRgb ink, QRgb ground, const QList<QColor>& inks) {
    const Lab lab = toLab(ink);
    const double groundLuminance = luminance(ground);
    if (contrastRatio(luminance(ink), groundLuminance) < 3.0) return false;
    const bool darken = groundLuminance > 0.18;
    for (const QColor& role : inks) {
        QColor c = role.toHsl();
        for (int i = 0; i < 40; ++i) {
            if (contrastRatio(luminance(c.rgb()), groundLuminance) >= 7.0) break;
            const float l = std::clamp(float(c.lightnessF()) + (darken ? -0.025f : 0.025f), 0.0f, 1.0f);
            c.setHslF(c.hslHueF(), c.hslSaturationF(), l);
            if (deltaE2000(lab, toLab(c.rgb())) <= kPaletteDeltaE) return true;
        }
    }
    return false;
}

// Side of the largest square of grid cells `cells` holds.
int largestSquare(const std::vector<int>& cells, int cols) {
    if (cells.empty()) return 0;
    int left = cols, right = 0, top = INT_MAX, bottom = 0;
    for (const int i : cells) {
        left = std::min(left, i % cols), right = std::max(right, i % cols);
        top = std::min(top, i / cols), bottom = std::max(bottom, i / cols);
    }
    const int w = right - left + 1, h = bottom - top + 1;
    std::vector<int> side(size_t(w) * h, 0);
    for (const int i : cells) side[size_t(i / cols - top) * w + (i % cols - left)] = 1;
    int best = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int& v = side[size_t(y) * w + x];
            if (!v) continue;
            if (x > 0 && y > 0)
                v = 1 + std::min({side[size_t(y - 1) * w + x], side[size_t(y) * w + x - 1], side[size_t(y - 1) * w + x - 1]});
            best = std::max(best, v);
        }
    return best;
}

bool nearlySame(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= kSurfaceJoin && std::abs(qGreen(a) - qGreen(b)) <= kSurfaceJoin &&
           std::abs(qBlue(a) - qBlue(b)) <= kSurfaceJoin;
}

// A board's wood and pieces are its artwork, not a surface of the theme.
bool onABoard(const QWidget* w) {
    for (const QWidget* x = w; x; x = x->parentWidget())
        if (x->metaObject()->indexOfMethod("pieceRects()") >= 0) return true;
    return false;
}

// Art a picture is meant to show as drawn, named here one kind at a time: a board's wood and
// pieces, a player's portrait or flag, a photo or a picture sent in a chat, a book or card
// cover, a position's thumbnail, the brand's logo, a result video, Home's feature cards'
// scenes, the bots' portraits on their cards, the onboarding's chess hall and its companion (an
// illustrated scene and character, drawn alike in both themes). Any other picture that fills its
// widget is that widget's look (its own painting kept in a cache, a picture file laid as its ground)
// and is held to the palette.
bool meantArt(const QWidget* w) {
    if (onABoard(w)) return true;
    // A scene painted by the widget itself; what its children draw over it is still their look.
    static const QStringList scenes{QStringLiteral("pelvaro::OnboardingScreen")};
    if (w && scenes.contains(QString::fromLatin1(w->metaObject()->className()))) return true;
    static const QStringList kinds{QStringLiteral("avatar"), QStringLiteral("portrait"), QStringLiteral("photo"),
                                   QStringLiteral("flag"),   QStringLiteral("cover"),    QStringLiteral("thumbnail"),
                                   QStringLiteral("logo"),   QStringLiteral("piece"),    QStringLiteral("video"),
                                   QStringLiteral("picture"), QStringLiteral("ModeCard"), QStringLiteral("AiOpponentCard"),
                                   QStringLiteral("onboardingCompanion")};
    for (const QWidget* x = w; x; x = x->parentWidget()) {
        if (x->property("artwork").toBool()) return true;
        const QString names = QString::fromLatin1(x->metaObject()->className()) + QLatin1Char(' ') + x->objectName();
        for (const QString& kind : kinds)
            if (names.contains(kind, Qt::CaseInsensitive)) return true;
    }
    return false;
}

// Large surfaces in a colour the palette does not have: one finding per
// widget, named after the widget that holds (nearly) all of the surface.
void offPaletteSurfaces(QWidget* root, const QImage& image, const LayoutPalette& palette,
                        const QList<QRect>& pictures, const std::function<bool(const QWidget*)>& read,
                        const std::function<void(const QString&, const QString&)>& add) {
    const int cols = image.width() / kSurfaceStep, rows = image.height() / kSurfaceStep;
    if (cols <= 0 || rows <= 0) return;
    // Which widget shows at each point: later widgets in the tree lie above earlier ones.
    QList<QWidget*> owners{root};
    std::vector<int> owner(size_t(cols) * rows, 0);
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (w->isWindow() || !w->isVisibleTo(root)) continue;
        const QRect r = shownRect(w, root);
        if (r.isEmpty()) continue;
        owners << w;
        const int index = int(owners.size()) - 1;
        for (int y = (r.top() + kSurfaceStep - 1) / kSurfaceStep; y < rows && y * kSurfaceStep <= r.bottom(); ++y)
            for (int x = (r.left() + kSurfaceStep - 1) / kSurfaceStep; x < cols && x * kSurfaceStep <= r.right(); ++x)
                owner[size_t(y) * cols + x] = index;
    }
    std::vector<char> usable(owners.size() + 1);
    for (qsizetype i = 0; i < owners.size(); ++i)
        usable[size_t(i)] = read(owners[i]) && !onABoard(owners[i]) && !fadedOut(owners[i], root);
    // A picture is its artist's, not a surface of the theme.
    const int picture = int(owners.size());
    for (const QRect& r : pictures)
        for (int y = std::max(0, (r.top() + kSurfaceStep - 1) / kSurfaceStep); y < rows && y * kSurfaceStep <= r.bottom(); ++y)
            for (int x = std::max(0, (r.left() + kSurfaceStep - 1) / kSurfaceStep); x < cols && x * kSurfaceStep <= r.right(); ++x)
                owner[size_t(y) * cols + x] = picture;
    QHash<QRgb, bool> onPalette;
    auto isOn = [&](QRgb c) {
        // Tones one step apart in a channel are judged once (a picture holds thousands).
        c &= 0xfffefefeu;
        auto it = onPalette.constFind(c);
        if (it != onPalette.constEnd()) return *it;
        bool on = false;
        for (const auto& [a, b] : palette.ramps)
            if ((on = rampDifference(c, a, b) <= kPaletteDeltaE)) break;
        onPalette.insert(c, on);
        return on;
    };
    auto colourAt = [&](int i) { return image.pixel((i % cols) * kSurfaceStep, (i / cols) * kSurfaceStep) | 0xff000000u; };
    std::vector<char> done(owner.size(), 0);
    std::vector<int> stack, surface;
    QSet<const QWidget*> reported;
    for (int start = 0; start < int(owner.size()); ++start) {
        if (done[size_t(start)] || !usable[size_t(owner[size_t(start)])]) continue;
        surface.clear();
        stack.assign(1, start);
        done[size_t(start)] = 1;
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            surface.push_back(i);
            const int x = i % cols, y = i / cols;
            const QRgb c = colourAt(i);
            for (const int n : {x > 0 ? i - 1 : -1, x + 1 < cols ? i + 1 : -1, y > 0 ? i - cols : -1,
                                y + 1 < rows ? i + cols : -1})
                if (n >= 0 && !done[size_t(n)] && usable[size_t(owner[size_t(n)])] && nearlySame(c, colourAt(n))) {
                    done[size_t(n)] = 1;
                    stack.push_back(n);
                }
        }
        // Each cell stands for kSurfaceStep × kSurfaceStep px.
        constexpr int kAreaSide = kAreaSidePx / kSurfaceStep;
        if (int(surface.size()) < kAreaSide * kAreaSide || largestSquare(surface, cols) < kAreaSide) continue;
        QHash<QRgb, int> off;
        QHash<int, int> byOwner;
        for (const int i : surface) ++byOwner[owner[size_t(i)]];
        // A large area (a picture laid as a ground holds thousands of tones) is judged on an even
        // sample of its cells: the share off the palette is the same, the time is not.
        constexpr int kSampled = 256;
        const int stride = std::max(1, int(surface.size()) / kSampled);
        int offCount = 0, judged = 0;
        for (size_t k = 0; k < surface.size(); k += size_t(stride)) {
            ++judged;
            const QRgb c = colourAt(surface[k]);
            if (!isOn(c)) ++offCount, ++off[c];
        }
        if (offCount * 2 < judged) continue;
        // The widget that paints it: the one most of it shows through, or the
        // nearest of its ancestors that holds nine tenths of it.
        int commonest = 0, most = 0;
        for (auto it = byOwner.cbegin(); it != byOwner.cend(); ++it)
            if (it.value() > most) most = it.value(), commonest = it.key();
        QWidget* painter = owners[commonest];
        for (QWidget* x = painter; x; x = x == root ? nullptr : x->parentWidget()) {
            const QRect box = shownRect(x, root);
            int inside = 0;
            for (const int i : surface)
                if (box.contains((i % cols) * kSurfaceStep, (i / cols) * kSurfaceStep)) ++inside;
            if (inside * 10 >= int(surface.size()) * 9) {
                painter = x;
                break;
            }
        }
        if (reported.contains(painter)) continue;
        reported.insert(painter);
        QRgb colour = 0;
        int count = 0;
        for (auto it = off.cbegin(); it != off.cend(); ++it)
            if (it.value() > count) count = it.value(), colour = it.key();
        add(describe(painter), QStringLiteral("%1 over %2 px² (%3 % of it off the theme's palette)")
                                   .arg(QColor(colour).name())
                                   .arg(int(surface.size()) * kSurfaceStep * kSurfaceStep)
                                   .arg(offCount * 100 / judged));
    }
}

// A button filled flat in a strong warm colour (the reds, browns and golds a
// primary is drawn in: chroma 25 and more, not pale) that is not the theme's
// primary nor one of the fills a button may take in its place. The fill is the
// commonest tone inside its corners, where it covers a third at least (a
// gradient has none, text and glyphs are the rest).
constexpr double kPrimaryDeltaE = 8.0;
QString primaryFillProblem(const QWidget* w, const QImage& image, const QWidget* root, const LayoutPalette& palette) {
    if (!palette.primary.isValid() || !w->isEnabled()) return {};
    const bool button = qobject_cast<const QAbstractButton*>(w) ||
                        QString::fromLatin1(w->metaObject()->className()).endsWith(QLatin1String("Button"));
    if (!button || shownText(w).trimmed().isEmpty()) return {};
    const QRect box = shownRect(w, root);
    if (box.width() < 48 || box.height() < 24) return {};
    const int dy = std::max(3, box.height() / 5), dx = std::max(dy, box.height() / 2);
    const QRect inner = box.adjusted(dx, dy, -dx, -dy) & image.rect();
    if (inner.isEmpty()) return {};
    QHash<QRgb, int> tones;
    int count = 0;
    for (int y = inner.top(); y <= inner.bottom(); y += 2)
        for (int x = inner.left(); x <= inner.right(); x += 2, ++count) ++tones[image.pixel(x, y) & 0xfff8f8f8u];
    QRgb fill = 0;
    int most = 0;
    for (auto it = tones.cbegin(); it != tones.cend(); ++it)
        if (it.value() > most) most = it.value(), fill = it.key();
    if (count == 0 || most * 3 < count) return {};
    fill |= 0xff040404u;
    const Lab lab = toLab(fill);
    const double chroma = std::hypot(lab.a, lab.b);
    double hue = std::atan2(lab.b, lab.a) * 180.0 / 3.14159265358979323846;
    if (hue < 0) hue += 360;
    if (chroma < 25 || lab.l < 15 || lab.l > 82 || hue < 20 || hue > 100) return {};
    if (deltaE2000(lab, toLab(palette.primary.rgb())) <= kPrimaryDeltaE) return {};
    for (const QColor& own : palette.ownFills)
        if (deltaE2000(lab, toLab(own.rgb())) <= kPrimaryDeltaE) return {};
    return QStringLiteral("filled in %1, not the theme's primary %2").arg(QColor(fill).name(), palette.primary.name());
}

}  // namespace

namespace {

// The room a control keeps from the window's edge, and the least gap
// between two texts on one line where no screen asks for more.
constexpr int kEdgeRoomPx = 8;
constexpr int kTextGapPx = 4;
// The shortest bare band under a page that reads as one (a fifth of the window, when more).
constexpr int kBareFootPx = 160;

// Texts a screen sets apart by a gap of its own: either text's widget, as
// the check prints it, and the gap.
struct TextGap {
    const char* widget;
    int px;
};
constexpr TextGap kTextGaps[] = {
    {"*#hiddenTitle", 8},  // the hidden page's title and its time control
    {"*#hiddenTimeControl", 8},
};

bool isSheet(const QWidget* w) {
    const QWidget* p = w->parentWidget();
    return p && (p->inherits("pelvaro::ModalLayer") || p->property("dimsBehind").toBool());
}

// A toast, snack bar or message bar (not a chat's or a tour's bubble).
bool isSnackBar(const QWidget* w) {
    static const QRegularExpression bar(QStringLiteral("toast|snack|messagebar"), QRegularExpression::CaseInsensitiveOption);
    return floatsOver(w) &&
           bar.match(QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName()).hasMatch();
}

bool isNavigationBar(const QWidget* w) {
    if (w->property("navigationBar").toBool()) return true;
    static const QRegularExpression nav(QStringLiteral("bottom\\.?nav|navbar|navigationbar"),
                                        QRegularExpression::CaseInsensitiveOption);
    return nav.match(QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName()).hasMatch();
}

bool isBusyIndicator(const QWidget* w) {
    return w->property("busyIndicator").toBool() || w->objectName() == QLatin1String("progressRing") ||
           QByteArray(w->metaObject()->className()).contains("Spinner");
}

// A text that says something failed: it, or a holder close above it, is named for an error.
bool isErrorText(const QWidget* w) {
    if (!qobject_cast<const QLabel*>(w) || shownText(w).trimmed().isEmpty()) return false;
    int depth = 0;
    for (const QWidget* x = w; x && depth < 3; x = x->parentWidget(), ++depth)
        if (x->objectName().contains(QLatin1String("error"), Qt::CaseInsensitive)) return true;
    return false;
}

// What a player presses: Qt's controls, and widgets that paint their own and
// show the hand over them (a settings row, a tab of a bar).
bool isControl(const QWidget* w) {
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QComboBox*>(w) ||
           (w->testAttribute(Qt::WA_SetCursor) && w->cursor().shape() == Qt::PointingHandCursor);
}

bool isBoard(const QWidget* w) { return w->metaObject()->indexOfMethod("pieceRects()") >= 0; }

// What a widget paints by itself (its fill, rim or styled background, not its children's), and
// where, in its own coordinates; a faint shadow's fringe is no part of it.
struct OwnPaint {
    QImage image;
    QRect box;
    bool paints(QPoint at) const { return image.valid(at) && qAlpha(image.pixel(at)) >= 128; }
};
OwnPaint ownPaint(QWidget* w) {
    OwnPaint own{QImage(w->size(), QImage::Format_ARGB32_Premultiplied), {}};
    own.image.fill(Qt::transparent);
    w->render(&own.image, QPoint(), QRegion(), QWidget::RenderFlags());
    int x0 = own.image.width(), y0 = own.image.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < own.image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(own.image.constScanLine(y));
        for (int x = 0; x < own.image.width(); ++x)
            if (qAlpha(line[x]) >= 128) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    }
    if (x1 >= 0) own.box = QRect(QPoint(x0, y0), QPoint(x1, y1));
    return own;
}

// Where a board draws its wood: boards that say so, else their whole box.
QRect drawnBoard(QWidget* board) {
    QRectF r;
    if (board->metaObject()->indexOfMethod("boardRect()") >= 0 &&
        QMetaObject::invokeMethod(board, "boardRect", Q_RETURN_ARG(QRectF, r)) && !r.isEmpty())
        return r.toAlignedRect() & board->rect();
    return board->rect();
}

// The sides of `box` nearer than `room` to the window's, and how near the nearest lies.
QString nearSides(const QRect& box, const QRect& window, int room, int* nearest) {
    const std::pair<const char*, int> sides[] = {{"left", box.left() - window.left()},
                                                 {"top", box.top() - window.top()},
                                                 {"right", window.right() - box.right()},
                                                 {"bottom", window.bottom() - box.bottom()}};
    QStringList close;
    *nearest = INT_MAX;
    for (const auto& [side, gap] : sides)
        if (gap < room) {
            close << QStringLiteral("%1 px from the %2 edge").arg(gap).arg(QLatin1String(side));
            *nearest = std::min(*nearest, gap);
        }
    return close.join(QStringLiteral(", "));
}

QRegularExpression glob(const QString& pattern);

int gapAsked(const QString& a, const QString& b) {
    int px = kTextGapPx;
    for (const TextGap& g : kTextGaps)
        if (glob(QString::fromLatin1(g.widget)).match(a).hasMatch() || glob(QString::fromLatin1(g.widget)).match(b).hasMatch())
            px = std::max(px, g.px);
    return px;
}

}  // namespace

LetterCase letterCase(const QString& text) {
    const QStringList words = text.split(QRegularExpression(QStringLiteral("[^\\p{L}]+")), Qt::SkipEmptyParts);
    const int letters = int(std::count_if(text.begin(), text.end(), [](QChar c) { return c.isLetter(); }));
    // Abbreviations are written in capitals in any case.
    static const QStringList abbreviations{"OK", "AI", "FEN", "ID", "PGN", "QR", "VIP"};
    if (letters < 2 || text.toUpper() == text.toLower() || abbreviations.contains(text)) return LetterCase::none;
    if (text == text.toUpper()) return LetterCase::capitals;
    // Title case leaves the short joining words small ("Back to Home").
    static const QStringList joining{"a", "an", "and", "as", "at", "by", "for", "in", "of", "on", "or", "the", "to", "vs", "with"};
    int capital = 0, lowered = 0;
    for (qsizetype i = 1; i < words.size(); ++i) {
        if (joining.contains(words[i])) continue;
        words[i].front().isUpper() ? ++capital : ++lowered;
    }
    if (!words.front().front().isUpper()) return LetterCase::either;
    if (capital == 0 && lowered == 0) return LetterCase::either;  // one word reads in both
    if (lowered == 0) return LetterCase::title;
    if (capital == 0) return LetterCase::sentence;
    return LetterCase::either;  // a name inside a sentence
}

namespace {

using AddFinding = std::function<void(const QString&, const QString&, const QString&)>;

// The finish items a person sees at once on a finished screen: room at the
// window's edge, texts set apart, one letter case per dialog, a tour that
// points at nothing loading or failed, and snack bars and sheets that keep
// off the navigation bar.
void finishRules(QWidget* root, const QList<QWidget*>& widgets, const QList<DrawnText>& texts, const QRect& windowBox,
                 const AddFinding& add) {
    auto shows = [&](const QWidget* w) { return w->isVisibleTo(root) && !fadedOut(w, root) && !shownRect(w, root).isEmpty(); };
    auto placed = [&](const QWidget* w) { return QRect(w->mapTo(root, QPoint(0, 0)), w->size()); };

    // Controls keep kEdgeRoomPx from the window's edge; past it is a cut. A row a
    // scroll area shows whole is as near the edge as it looks; one its viewport
    // cuts is the list's business.
    for (QWidget* w : widgets) {
        if (!isControl(w) || !shows(w)) continue;
        const QRect box = placed(w);
        // A tap area as wide or tall as the window (a row, a tour's veil) insets what it shows.
        if (!qobject_cast<QAbstractButton*>(w) && (box.width() >= windowBox.width() || box.height() >= windowBox.height()))
            continue;
        if (!windowBox.contains(box) || (scrolled(w, root) && shownRect(w, root) != box)) continue;
        int nearest = 0;
        if (const QString sidesNear = nearSides(box, windowBox, kEdgeRoomPx, &nearest); !sidesNear.isEmpty())
            add(QStringLiteral("edge"), describe(w), sidesNear);
    }
    // A dialog or sheet keeps the same room. A sheet as wide as the window
    // stands on its sides, and on its foot; a narrower one standing there is
    // a card that seems to run on past the window's bottom.
    for (QWidget* w : widgets) {
        if (!isSheet(w) || !shows(w)) continue;
        QRect box = placed(w) & windowBox;
        if (box.width() >= windowBox.width()) {
            box.adjust(kEdgeRoomPx, 0, -kEdgeRoomPx, 0);
            if (box.bottom() >= windowBox.bottom()) box.setBottom(windowBox.bottom() - kEdgeRoomPx);
        }
        int nearest = 0;
        if (QString sidesNear = nearSides(box, windowBox, kEdgeRoomPx, &nearest); !sidesNear.isEmpty()) {
            if (box.bottom() >= windowBox.bottom()) sidesNear += QStringLiteral(": it runs past the window's bottom");
            add(QStringLiteral("edge"), describe(w), sidesNear);
        }
    }
    // A framed panel (a box that paints its own fill or rim and holds controls or texts) standing
    // clear of the window on three sides keeps that room on the fourth: on the window's edge its
    // rounded corners are cut and it reads as running on past the window. A bar flush with two
    // sides, a panel docked in a corner or square on the side it stands on, lies there on purpose.
    for (QWidget* w : widgets) {
        if (w == root || isControl(w) || isSheet(w) || isBoard(w) || qobject_cast<QAbstractScrollArea*>(w) ||
            w->objectName() == QLatin1String("qt_scrollarea_viewport") || scrolled(w, root) || !shows(w))
            continue;
        const QRect box = placed(w);
        int nearest = 0;
        if (nearSides(box, windowBox, kEdgeRoomPx, &nearest).isEmpty()) continue;
        const QList<QWidget*> held = w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        if (std::none_of(held.begin(), held.end(), [&](const QWidget* c) { return c->isVisibleTo(root); })) continue;
        const OwnPaint own = ownPaint(w);
        if (own.box.isEmpty()) continue;
        const QRect drawn = own.box.translated(box.topLeft());
        const QRect& mine = own.box;
        // Each side: its gap to the window's, and the two corners of the panel on it.
        const struct {
            const char* side;
            int gap;
            QPoint corners[2];
        } sides[] = {{"left", drawn.left() - windowBox.left(), {mine.topLeft(), mine.bottomLeft()}},
                     {"top", drawn.top() - windowBox.top(), {mine.topLeft(), mine.topRight()}},
                     {"right", windowBox.right() - drawn.right(), {mine.topRight(), mine.bottomRight()}},
                     {"bottom", windowBox.bottom() - drawn.bottom(), {mine.bottomLeft(), mine.bottomRight()}}};
        const auto touching =
            std::count_if(std::begin(sides), std::end(sides), [](const auto& e) { return e.gap < kEdgeRoomPx; });
        if (touching != 1) continue;
        for (const auto& e : sides)
            // A panel square on that side is docked there on purpose (a chat panel on the window's foot).
            if (e.gap < kEdgeRoomPx && !own.paints(e.corners[0]) && !own.paints(e.corners[1]))
                add(QStringLiteral("edge"), describe(w),
                    QStringLiteral("a framed panel %1 px from the %2 edge, its rounded corners on it, clear of the others")
                        .arg(e.gap)
                        .arg(QLatin1String(e.side)));
    }
    // A board keeps off the window's edge.
    for (QWidget* w : widgets) {
        if (!isBoard(w) || !shows(w)) continue;
        const QRect wood = drawnBoard(w).translated(w->mapTo(root, QPoint(0, 0))) & shownRect(w, root);
        int nearest = 0;
        if (const QString sidesNear = nearSides(wood, windowBox, 1, &nearest); !sidesNear.isEmpty())
            add(QStringLiteral("edge"), describe(w), QStringLiteral("the board touches the window: %1").arg(sidesNear));
    }

    // Two texts on one line keep their gap; a double space inside one text stands in for a gap.
    // Spaces around a separator or beside an icon ("3  ·  25", "ℹ  Introduction") are the text's own.
    auto separator = [](const QString& c) {
        return QChar::category(c.toUcs4().value(0)) >= QChar::Symbol_Math || QStringLiteral("·•|/ℹ").contains(c);
    };
    static const QRegularExpression doubled(QStringLiteral("(\\S) {2,}(\\S)"));
    for (const DrawnText& t : texts)
        for (auto it = doubled.globalMatch(t.text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            if (separator(m.captured(1)) || separator(m.captured(2))) continue;
            add(QStringLiteral("gap"), describe(t.widget),
                QStringLiteral("\"%1\": a double space where two texts want a gap").arg(t.text.left(60)));
            break;
        }
    for (int i = 0; i < texts.size(); ++i)
        for (int j = 0; j < texts.size(); ++j) {
            const DrawnText& a = texts[i];
            const DrawnText& b = texts[j];
            if (i == j || a.widget == b.widget || isAncestor(a.widget, b.widget) || isAncestor(b.widget, a.widget)) continue;
            const int high = std::min(a.box.height(), b.box.height());
            const int shared = std::min(a.box.bottom(), b.box.bottom()) - std::max(a.box.top(), b.box.top()) + 1;
            const int gap = b.box.left() - a.box.right() - 1;
            if (shared * 2 < high || gap < 0) continue;
            const QString left = describe(a.widget), right = describe(b.widget);
            if (const int asked = gapAsked(left, right); gap < asked)
                add(QStringLiteral("gap"), left + QStringLiteral(" + ") + right,
                    QStringLiteral("\"%1\" and \"%2\" %3 px apart on one line, want %4")
                        .arg(a.text.left(30), b.text.left(30))
                        .arg(gap)
                        .arg(asked));
        }

    // One letter case among a dialog's buttons: the dialog, the sheet a layer holds, or the nearer
    // card ("…Card" by class or name) that holds them. Buttons that paint their own label
    // ("…Button" widgets) count by the runs they drew.
    const auto isCard = [](const QWidget* x) {
        return x->objectName().endsWith(QLatin1String("Card")) || QByteArray(x->metaObject()->className()).endsWith("Card");
    };
    QHash<QWidget*, QMap<LetterCase, QStringList>> cases;
    for (QWidget* w : widgets) {
        auto* button = qobject_cast<QAbstractButton*>(w);
        const bool painted = !button && QByteArray(w->metaObject()->className()).endsWith("Button");
        if ((!button && !painted) || qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w) || !shows(w))
            continue;
        QWidget* dialog = nullptr;
        for (QWidget* x = w->parentWidget(); x && !dialog; x = x == root ? nullptr : x->parentWidget())
            if (qobject_cast<QDialog*>(x) || isSheet(x) || isCard(x)) dialog = x;
        if (!dialog) continue;
        // A dialog that scrolls inside keeps its buttons; a list it scrolls, whose buttons are all one
        // kind of row, holds data.
        if (scrolled(w, root)) {
            QWidget* viewport = w->parentWidget();
            while (viewport->objectName() != QLatin1String("qt_scrollarea_viewport")) viewport = viewport->parentWidget();
            const QList<QWidget*> inside = viewport->findChildren<QWidget*>();
            const bool rows = std::all_of(inside.begin(), inside.end(), [w](const QWidget* x) {
                const bool isButton = qobject_cast<const QAbstractButton*>(x) ||
                                      QByteArray(x->metaObject()->className()).endsWith("Button");
                return !isButton || (x->objectName() == w->objectName() && x->metaObject() == w->metaObject());
            });
            if (rows) continue;
        }
        QString text = button ? shownText(w).trimmed() : QString();
        if (painted) {
            QStringList runs;
            for (const DrawnText& t : texts)
                if (t.widget == w) runs << t.text.trimmed();
            text = runs.join(QLatin1Char(' '));
        }
        const LetterCase kind = letterCase(text);
        if (kind != LetterCase::none) cases[dialog][kind] << text;
    }
    for (auto it = cases.cbegin(); it != cases.cend(); ++it) {
        const QMap<LetterCase, QStringList>& by = it.value();
        QStringList lower = by.value(LetterCase::title) + by.value(LetterCase::sentence) + by.value(LetterCase::either);
        QStringList clash;
        if (!by.value(LetterCase::capitals).isEmpty() && !lower.isEmpty())
            clash = {by.value(LetterCase::capitals).join(QStringLiteral("\", \"")), lower.join(QStringLiteral("\", \""))};
        else if (!by.value(LetterCase::title).isEmpty() && !by.value(LetterCase::sentence).isEmpty())
            clash = {by.value(LetterCase::title).join(QStringLiteral("\", \"")),
                     by.value(LetterCase::sentence).join(QStringLiteral("\", \""))};
        if (!clash.isEmpty())
            add(QStringLiteral("case"), describe(it.key()), QStringLiteral("\"%1\" beside \"%2\"").arg(clash[0], clash[1]));
    }

    // One weight and size among the buttons of a dialog's row: a Cancel in the regular weight
    // beside a bold OK reads as two dialogs' buttons. Toggles and choices (tabs, segments, chips
    // with a "selected" property) show their state by weight, so they keep theirs.
    struct RowButton {
        QString text;
        int weight = 0;
        int pixels = 0;
    };
    QHash<QPair<QWidget*, int>, QList<RowButton>> rows;
    for (QWidget* w : widgets) {
        auto* button = qobject_cast<QAbstractButton*>(w);
        if (!button || button->isCheckable() || button->property("selected").isValid() || qobject_cast<QCheckBox*>(w) ||
            qobject_cast<QRadioButton*>(w) || !shows(w))
            continue;
        const QString text = shownText(w).trimmed();
        if (letterCase(text) == LetterCase::none) continue;
        bool inDialog = false;
        for (QWidget* x = w->parentWidget(); x && !inDialog; x = x == root ? nullptr : x->parentWidget())
            inDialog = qobject_cast<QDialog*>(x) || isSheet(x) || isCard(x);
        if (!inDialog || scrolled(w, root)) continue;
        const QFontInfo drawn(w->font());
        rows[{w->parentWidget(), placed(w).center().y() / 4}] << RowButton{text, drawn.weight(), drawn.pixelSize()};
    }
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        const QList<RowButton>& row = it.value();
        for (const RowButton& b : row)
            if (b.weight != row.front().weight || b.pixels != row.front().pixels) {
                add(QStringLiteral("button-weight"), describe(it.key().first),
                    QStringLiteral("\"%1\" (weight %2, %3 px) beside \"%4\" (weight %5, %6 px)")
                        .arg(row.front().text).arg(row.front().weight).arg(row.front().pixels)
                        .arg(b.text).arg(b.weight).arg(b.pixels));
                break;
            }
    }

    // A tour's spotlight and bubble point at nothing still loading; no tour runs over a failure.
    for (QWidget* tour : root->findChildren<QWidget*>()) {
        if (tour->objectName() != QLatin1String("coachMarkOverlay") || !shows(tour)) continue;
        QList<QRect> marks;
        if (const QRectF spot = tour->property("spotlight").toRectF(); !spot.isEmpty())
            marks << spot.toAlignedRect().translated(tour->mapTo(root, QPoint(0, 0)));
        for (QWidget* part : tour->findChildren<QWidget*>())
            if (shows(part) && (part->objectName().contains(QLatin1String("bubble"), Qt::CaseInsensitive) ||
                                QByteArray(part->metaObject()->className()).contains("Bubble")))
                marks << shownRect(part, root);
        for (QWidget* w : root->findChildren<QWidget*>()) {
            if (tour->isAncestorOf(w) || !shows(w)) continue;
            const QRect box = shownRect(w, root);
            if (isBusyIndicator(w) &&
                std::any_of(marks.begin(), marks.end(), [&](const QRect& m) { return (m & box).width() >= 4 && (m & box).height() >= 4; }))
                add(QStringLiteral("coach-mark"), describe(tour) + QStringLiteral(" over ") + describe(w),
                    QStringLiteral("the tour points at a spinner"));
            else if (isErrorText(w) && (shownRect(tour, root) & box).width() >= 4)
                add(QStringLiteral("coach-mark"), describe(tour) + QStringLiteral(" over ") + describe(w),
                    QStringLiteral("the tour runs over \"%1\"").arg(shownText(w).trimmed().left(60)));
        }
        // Its pills (Skip, the hint at its foot) keep 16 px from the page's buttons and fields: nearer, one reads as the other's.
        constexpr int pillRoom = 16;
        for (QWidget* pill : tour->findChildren<QWidget*>()) {
            if (!shows(pill) || !(pill->objectName() == QLatin1String("coachMarkSkip") ||
                                  pill->objectName() == QLatin1String("coachMarkHint")))
                continue;
            const QRect at = shownRect(pill, root);
            for (QWidget* w : root->findChildren<QWidget*>()) {
                if (tour->isAncestorOf(w) || !shows(w) ||
                    !(qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)))
                    continue;
                const QRect box = shownRect(w, root);
                if (!box.intersects(at.adjusted(-pillRoom, -pillRoom, pillRoom, pillRoom))) continue;
                const int across = std::max(at.left() - box.right(), box.left() - at.right()) - 1;
                const int down = std::max(at.top() - box.bottom(), box.top() - at.bottom()) - 1;
                add(QStringLiteral("coach-mark"), describe(pill) + QStringLiteral(" beside ") + describe(w),
                    QStringLiteral("%1 px from it").arg(std::max({across, down, 0})));
            }
        }
    }

    // A list at rest stands at its top, at its end, or on a row's edge: left part-way with a row
    // sliced by its top edge, a name or a bubble reads as cut under the header above it.
    for (QWidget* w : widgets) {
        auto* area = qobject_cast<QScrollArea*>(w);
        if (!area || !area->widget() || !shows(w)) continue;
        const QScrollBar* bar = area->verticalScrollBar();
        if (bar->maximum() <= bar->minimum() || bar->value() <= bar->minimum() || bar->value() >= bar->maximum()) continue;
        const QWidget* viewport = area->viewport();
        for (QWidget* row : area->widget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!row->isVisibleTo(area->widget()) || row->height() < 8) continue;
            const int top = row->mapTo(viewport, QPoint(0, 0)).y();
            if (top < 0 && top + row->height() > 0) {
                add(QStringLiteral("list-place"), describe(row),
                    QStringLiteral("%1 of its %2 px under the list's top edge, the list at %3 of %4")
                        .arg(-top).arg(row->height()).arg(bar->value()).arg(bar->maximum()));
                break;
            }
        }
    }

    // Snack bars and sheets keep off the navigation bar (the window's edge is the cut rule's).
    QList<QWidget*> bars;
    for (QWidget* w : root->findChildren<QWidget*>())
        if (isNavigationBar(w) && shows(w)) bars << w;
    for (QWidget* w : widgets) {
        if (!(isSnackBar(w) || isSheet(w)) || !shows(w)) continue;
        for (QWidget* bar : bars) {
            const QRect both = shownRect(w, root) & shownRect(bar, root);
            if (bar->isAncestorOf(w) || w->isAncestorOf(bar) || both.width() < 4 || both.height() < 4) continue;
            add(QStringLiteral("navigation"), describe(w) + QStringLiteral(" over ") + describe(bar),
                QStringLiteral("%1 px of the navigation bar's height covered").arg(both.height()));
        }
    }
}

// A page's frame ends short of the window's foot: the room a tall window gives lies under it as a
// band of bare ground (or Home's picture). The page's lowest part is a framed panel (it paints its
// own surface and holds others) with nothing of the page under it: no control, text, list or board,
// and nothing else that paints, a ground drawn over the whole window excepted. Parts that end on
// the page's ground (an empty state under a bar, a short grid) or a panel that stands in the middle
// of the room left to it (a wait, an empty state's card) mean the room around them.
void bareFoot(QWidget* root, const QList<QWidget*>& widgets, const QList<DrawnText>& texts, const QRect& windowBox,
              const AddFinding& add) {
    // A toast or a bubble over the page is no part of it.
    auto shows = [&](const QWidget* w) {
        for (const QWidget* x = w; x && x != root; x = x->parentWidget())
            if (floatsOver(x)) return false;
        return w->isVisibleTo(root) && !fadedOut(w, root) && !shownRect(w, root).isEmpty();
    };
    struct Part {
        QRect box;
        const QWidget* widget;
        bool framed;
    };
    QList<Part> parts;
    auto take = [&](const QRect& r, const QWidget* w, bool framed) {
        if (const QRect in = r & windowBox; !in.isEmpty()) parts.append({in, w, framed});
    };
    auto foot = [&] {
        return std::accumulate(parts.begin(), parts.end(), windowBox.top() - 1,
                               [](int at, const Part& p) { return std::max(at, p.box.bottom()); });
    };
    for (const DrawnText& t : texts)
        if (t.widget && shows(t.widget)) take(t.box & shownRect(t.widget, root), t.widget, false);
    QList<QWidget*> painters;
    for (QWidget* w : widgets) {
        if (w == root || !shows(w)) continue;
        const auto* label = qobject_cast<const QLabel*>(w);
        if (isControl(w) || isBoard(w) || qobject_cast<const QAbstractScrollArea*>(w) ||
            (label && (!label->text().trimmed().isEmpty() || !label->pixmap().isNull())))
            take(shownRect(w, root), w, false);
        else
            painters << w;
    }
    for (QWidget* w : painters) {
        // Only what could reach past the parts found is painted again.
        const QRect box = shownRect(w, root);
        if (box.bottom() <= foot()) continue;
        const OwnPaint own = ownPaint(w);
        if (own.box.isEmpty()) continue;
        const QRect drawn = own.box.translated(w->mapTo(root, QPoint(0, 0))) & box;
        if (drawn.adjusted(-2, -2, 2, 2).contains(windowBox)) continue;
        const QList<QWidget*> held = w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        take(drawn, w, std::any_of(held.begin(), held.end(), [&](const QWidget* c) { return shows(c); }));
    }
    const int lowestFoot = foot();
    const auto lowest = std::find_if(parts.begin(), parts.end(), [&](const Part& p) { return p.box.bottom() == lowestFoot; });
    if (lowest == parts.end() || !lowest->framed) return;
    // The room over the panel: up to the lowest part above it that is neither within it nor around it.
    int roof = windowBox.top();
    for (const Part& p : parts)
        if (p.box.bottom() < lowest->box.top() && !isAncestor(lowest->widget, p.widget) && !isAncestor(p.widget, lowest->widget))
            roof = std::max(roof, p.box.bottom() + 1);
    const int below = windowBox.bottom() - lowestFoot, above = lowest->box.top() - roof;
    if (below >= std::max(kBareFootPx, windowBox.height() / 5) && below > 2 * above)
        add(QStringLiteral("band"), describe(lowest->widget),
            QStringLiteral("the page's frame ends %1 px above the window's foot, %2 px under the part above it: "
                           "bare ground under it")
                .arg(below)
                .arg(above));
}

}  // namespace

double colourDifference(const QColor& a, const QColor& b) { return deltaE2000(toLab(a.rgb()), toLab(b.rgb())); }

void LayoutPalette::addSurface(const QColor& colour, const QList<QColor>& grounds) {
    const QColor opaque = colour.toRgb();
    ramps.append({opaque, opaque});
    const Lab s = toLab(opaque.rgb());
    for (const QColor& g : grounds) {
        const QColor ground = g.toRgb();
        const Lab q = toLab(ground.rgb());
        // A tint of another hue laid thin over a ground is a colour of neither: blue over the brown
        // wood or the cream paper is slate. Such a blend is the surface's only while it keeps the
        // surface's hue and half its colourfulness.
        constexpr double kHalfTurn = 3.14159265358979323846;
        auto hueGap = [&](const Lab& x, const Lab& y) {
            return std::abs(std::remainder(std::atan2(x.b, x.a) - std::atan2(y.b, y.a), 2 * kHalfTurn));
        };
        const double chroma = std::hypot(s.a, s.b);
        if (chroma < 8 || std::hypot(q.a, q.b) < 5 || hueGap(s, q) <= kHalfTurn / 3) {
            ramps.append({opaque, ground});
            continue;
        }
        auto mixed = [&](double share) {
            auto channel = [&](int a, int b) { return int(std::lround(a * share + b * (1 - share))); };
            return QColor(channel(opaque.red(), ground.red()), channel(opaque.green(), ground.green()),
                          channel(opaque.blue(), ground.blue()));
        };
        double least = 1;
        for (double share = 0.95; share > 0; share -= 0.05) {
            const Lab m = toLab(mixed(share).rgb());
            if (std::hypot(m.a, m.b) < chroma / 2 || hueGap(m, s) > kHalfTurn / 4) break;
            least = share;
        }
        ramps.append({opaque, mixed(least)});
    }
}

QList<LayoutFinding> inspectLayout(QWidget* root, const QImage& picture, const QString& language,
                                   const LayoutPalette* palette) {
    QList<LayoutFinding> found;
    QSet<QString> seen;
    auto add = [&](const QString& kind, const QString& widget, const QString& detail) {
        if (!seen.contains(kind + widget + detail)) found.append({kind, widget, detail});
        seen.insert(kind + widget + detail);
    };
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    // Under an open modal layer, or any layer that says it dims what is behind
    // it, only its content is read: the rest is not meant to be read.
    QWidget* scope = root;
    for (QWidget* w : root->findChildren<QWidget*>())
        if ((w->inherits("pelvaro::ModalLayer") || w->property("dimsBehind").toBool() || w->property("popupOver").toBool()) &&
            w->isVisibleTo(root))
            scope = w;
    // What is stacked above the layer (its toasts, a bubble) is read with it.
    QList<QWidget*> above;
    for (QWidget* a = scope; a != root && a->parentWidget(); a = a->parentWidget()) {
        const QObjectList& siblings = a->parentWidget()->children();
        for (qsizetype i = siblings.indexOf(a) + 1; i < siblings.size(); ++i)
            if (auto* s = qobject_cast<QWidget*>(siblings[i]); s && !s->isWindow() && s->isVisibleTo(root)) above << s;
    }
    auto inScope = [&](const QWidget* w) {
        if (!w) return false;
        if (w == scope || scope->isAncestorOf(w)) return true;
        return std::any_of(above.begin(), above.end(), [w](const QWidget* a) { return a == w || a->isAncestorOf(w); });
    };

    QList<QWidget*> widgets = scope->findChildren<QWidget*>();
    if (scope != root) widgets.prepend(scope);
    for (QWidget* a : above) widgets << a << a->findChildren<QWidget*>();
    // Judged once the painted runs are known: a widget that paints its text elided means to.
    QList<std::pair<QWidget*, LayoutFinding>> unfit;
    for (QWidget* w : widgets) {
        if (!w->isVisibleTo(root) || w->width() <= 0 || w->height() <= 0 || fadedOut(w, root)) continue;
        if (shownRect(w, root).isEmpty()) continue;
        if (const QString problem = defaultStyleProblem(w); !problem.isEmpty()) add("default-style", describe(w), problem);
        if (palette && inScope(w))
            if (const QString problem = primaryFillProblem(w, image, root, *palette); !problem.isEmpty())
                add("primary", describe(w), problem);
        if (auto* bar = qobject_cast<QScrollBar*>(w))
            if (const QString problem = highlightBarProblem(bar, image, root); !problem.isEmpty())
                add("default-style", describe(w), problem);
        const QString text = shownText(w).trimmed();
        if (text.isEmpty()) continue;
        if (const QString problem = fitProblem(w, text); !problem.isEmpty())
            unfit.append({w, {QStringLiteral("fit"), describe(w), QStringLiteral("\"%1\" %2").arg(text.left(60), problem)}});
    }

    RecordingImage recording(root->size());
    {
        QPainter painter(&recording);
        root->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    if (qEnvironmentVariableIsSet("PELVARO_LAYOUT_VERBOSE"))
        std::fprintf(stdout, "layout recorded %d runs in %s, scope %s\n", int(recording.recorder.texts.size()),
                     qPrintable(describe(root)), qPrintable(describe(scope)));
    QList<DrawnText> texts;
    QHash<QRgb, double> inkDifference;
    QHash<quint64, bool> inkStepped;  // by ink and ground
    // The painting widget: the deepest one whose origin the painter was moved to
    // and whose box holds the run's middle; a run no widget claims is skipped.
    std::vector<std::pair<QWidget*, QRect>> boxes{{root, root->rect()}};
    for (QWidget* x : root->findChildren<QWidget*>())
        if (x->isVisibleTo(root)) boxes.push_back({x, QRect(x->mapTo(root, QPoint(0, 0)), x->size())});
    for (DrawnText& t : recording.recorder.texts) {
        t.widget = nullptr;
        for (const auto& [x, box] : boxes)
            if (box.topLeft() == t.origin && box.contains(t.box.center()) && (!t.widget || t.widget->isAncestorOf(x)))
                t.widget = x;
        // A run painted mostly past its widget's edge is still that widget's
        // (not a list's row scrolled half out of its viewport: lists scroll).
        const bool inAList = std::any_of(boxes.begin(), boxes.end(), [&](const auto& b) {
            return b.second.topLeft() == t.origin && b.first->objectName() == QLatin1String("qt_scrollarea_viewport");
        });
        if (!t.widget && !inAList)
            for (const auto& [x, box] : boxes)
                if (box.topLeft() == t.origin && box.intersects(t.box) && (!t.widget || t.widget->isAncestorOf(x)))
                    t.widget = x;
    }
    QSet<const QWidget*> elides;
    for (const DrawnText& t : recording.recorder.texts)
        if (t.widget && t.text.contains(QChar(0x2026))) elides.insert(t.widget);
    for (const auto& [w, f] : unfit)
        if (!elides.contains(w)) add(f.kind, f.widget, f.detail);
    for (DrawnText& t : recording.recorder.texts) {
        if (!t.widget || !inScope(t.widget) || fadedOut(t.widget, root)) continue;
        if (!t.colourSign.isEmpty() && !t.emojiAsked && (t.box & shownRect(t.widget, root)).width() >= 3)
            add("emoji", describe(t.widget),
                QStringLiteral("\"%1\"%2 is drawn by %3")
                    .arg(t.colourSign, t.text == t.colourSign ? QString() : QStringLiteral(" in \"%1\"").arg(t.text.left(60)),
                         t.systemFace.isEmpty() ? QStringLiteral("the colour emoji face, not in its ink")
                                                : QStringLiteral("the system face %1, which the app does not bundle").arg(t.systemFace)));
        // Icon glyphs, stars and arrows are pictures, not words.
        if (std::none_of(t.text.begin(), t.text.end(), [](QChar c) {
                return c.isLetterOrNumber() && (c.unicode() < 0xe000 || c.unicode() > 0xf8ff);
            }))
            continue;
        const QRect own = QRect(t.widget->mapTo(root, QPoint(0, 0)), t.widget->size()) & t.clip;
        const QRect shown = t.box & own & shownRect(t.widget, root);
        // Labels and buttons were measured above; a painted run cut by its widget does not fit.
        const bool measured = qobject_cast<QLabel*>(t.widget) || qobject_cast<QAbstractButton*>(t.widget);
        const bool cut = !measured && !t.text.contains(QChar(0x2026)) &&
                         (t.box.left() < own.left() - 2 || t.box.right() > own.right() + 2 ||
                          t.box.top() < own.top() - 3 || t.box.bottom() > own.bottom() + 3);
        // Even when all but a sliver is cut away: the sliver shows.
        if (cut && t.box.intersects(own) && (shown.width() < 3 || shown.height() < 3))
            add("fit", describe(t.widget), QStringLiteral("\"%1\" is cut: %2x%3 px, %4x%5 show")
                                               .arg(t.text.left(60))
                                               .arg(t.box.width())
                                               .arg(t.box.height())
                                               .arg((t.box & own).width())
                                               .arg((t.box & own).height()));
        if (shown.width() < 3 || shown.height() < 3) continue;
        const QString who = describe(t.widget);
        if (const QString word = showsName(t.widget) ? QString() : otherLanguageWord(t.text, language); !word.isEmpty())
            add("language", who,
                QStringLiteral("\"%1\" on a %2 screen: \"%3\"")
                    .arg(word, language == QLatin1String("en") ? "English" : "Vietnamese", t.text.left(60)));
        // Piece glyphs of a board picture are pieces, not text to read.
        const bool words = std::any_of(t.text.begin(), t.text.end(), [](QChar c) {
            return c.isLetterOrNumber() && (c.unicode() < 0x2e80 || c.unicode() > 0x9fff) &&
                   (c.unicode() < 0xe000 || c.unicode() > 0xf8ff);
        });
        if (words && t.pixels > 0 && t.pixels < kSmallestTextPx - 0.5)
            add("small-text", who, QStringLiteral("\"%1\" %2 px, under %3")
                                       .arg(t.text.left(60))
                                       .arg(t.pixels, 0, 'f', 1)
                                       .arg(kSmallestTextPx));
        if (const QString value = internalValue(t.text); !value.isEmpty() && !copiesAnId(t.widget))
            add("internal", who, QStringLiteral("\"%1\" in \"%2\"").arg(value, t.text.left(60)));
        // A quoted text that holds straight quotation marks of its own closes them together.
        if (t.text.contains(QLatin1String("\"\"")))
            add("quotes", who, QStringLiteral("a quotation inside a quotation: \"%1\"").arg(t.text.left(60)));
        if (cut)
            add("fit", who, QStringLiteral("\"%1\" is cut: %2x%3 px, %4x%5 show")
                                 .arg(t.text.left(60))
                                 .arg(t.box.width())
                                 .arg(t.box.height())
                                 .arg((t.box & own).width())
                                 .arg((t.box & own).height()));
        // A piece glyph is read against its own disc, which the sampled box
        // (the text face's metrics, smaller than the glyph's) does not reach.
        // A field's text and hint are read on the field as any text is.
        if (words && t.colour.isValid() && t.colour.alpha() >= 24) {
            const QRgb background = backgroundIn(image, shown);
            const double ratio = contrastRatio(luminance(over(t.colour, background)), luminance(background));
            // A run drawn twice (shadow, then text) counts by its strongest drawing.
            bool stronger = false;
            for (const DrawnText& o : recording.recorder.texts)
                if (&o != &t && o.widget == t.widget && o.text == t.text && (o.box & t.box).width() * 2 > t.box.width() &&
                    o.colour.isValid() &&
                    contrastRatio(luminance(over(o.colour, background)), luminance(background)) >= 3.0)
                    stronger = true;
            if (ratio < 3.0 && !stronger)
                add("contrast", who, QStringLiteral("\"%1\" %2:1 (%3 on %4)")
                                         .arg(t.text.left(60))
                                         .arg(ratio, 0, 'f', 2)
                                         .arg(t.colour.name(QColor::HexArgb), QColor(background).name()));
        }
        if (palette && !palette->inks.isEmpty() && t.colour.isValid() && t.colour.alpha() >= 24 && !onABoard(t.widget)) {
            // A translucent ink is the theme's ink laid lighter: its colour is what counts.
            const QRgb ink = t.colour.rgb();
            auto known = inkDifference.constFind(ink);
            if (known == inkDifference.constEnd()) {
                double least = 1e9;
                for (const QColor& c : palette->inks) least = std::min(least, colourDifference(QColor(ink), c));
                known = inkDifference.insert(ink, least);
            }
            auto stepped = [&] {
                const QRgb ground = backgroundIn(image, shown);
                const quint64 key = (quint64(ink) << 32) | ground;
                auto it = inkStepped.constFind(key);
                if (it == inkStepped.constEnd()) it = inkStepped.insert(key, steppedToRead(ink, ground, palette->inks));
                return *it;
            };
            if (*known > kPaletteDeltaE && !stepped())
                add(QStringLiteral("palette"), who, QStringLiteral("\"%1\" in %2, ΔE %3 from the theme's nearest ink")
                                                        .arg(t.text.left(60), QColor(ink).name())
                                                        .arg(*known, 0, 'f', 1));
        }
        t.box = shown;
        texts.append(t);
        if (qEnvironmentVariableIsSet("PELVARO_LAYOUT_VERBOSE"))
            std::fprintf(stdout, "layout text %s \"%s\" %d,%d %dx%d\n", qPrintable(who), qPrintable(t.text.left(40)),
                         shown.x(), shown.y(), shown.width(), shown.height());
    }
    for (int i = 0; i < texts.size(); ++i)
        for (int j = i + 1; j < texts.size(); ++j) {
            const DrawnText& a = texts[i];
            const DrawnText& b = texts[j];
            if (a.widget == b.widget || isAncestor(a.widget, b.widget) || isAncestor(b.widget, a.widget)) continue;
            const QRect both = a.box & b.box;
            if (both.width() < 3 || both.height() < 3) continue;
            add("overlap", describe(a.widget) + QStringLiteral(" + ") + describe(b.widget),
                QStringLiteral("\"%1\" and \"%2\"").arg(a.text.left(30), b.text.left(30)));
        }

    // A toast, bubble or bar laid over the screen covers neither a text nor a piece.
    QList<QWidget*> floaters;
    for (QWidget* w : widgets)
        if (w->isVisibleTo(root) && !fadedOut(w, root) && floatsOver(w) && !shownRect(w, root).isEmpty()) floaters << w;
    auto onAFloater = [&](const QWidget* w) {
        return std::any_of(floaters.begin(), floaters.end(), [w](const QWidget* o) { return o == w || o->isAncestorOf(w); });
    };
    for (QWidget* f : floaters) {
        const QRect over = shownRect(f, root);
        QSet<const QWidget*> reported;
        for (const DrawnText& t : texts) {
            if (onAFloater(t.widget) || reported.contains(t.widget)) continue;
            const QRect both = over & t.box;
            if (both.width() < 4 || both.height() < 4) continue;
            reported.insert(t.widget);
            add("covered", describe(f) + QStringLiteral(" over ") + describe(t.widget),
                QStringLiteral("\"%1\"").arg(t.text.left(40)));
        }
        for (QWidget* board : root->findChildren<QWidget*>()) {
            // A board says where its pieces stand.
            // Pieces under a dimming layer are not read, as its texts are not.
            if (board->metaObject()->indexOfMethod("pieceRects()") < 0 || !board->isVisibleTo(root) ||
                board->isAncestorOf(f) || !inScope(board))
                continue;
            QVariantList pieces;
            if (!QMetaObject::invokeMethod(board, "pieceRects", Q_RETURN_ARG(QVariantList, pieces))) continue;
            const QPoint at = board->mapTo(root, QPoint(0, 0));
            int under = 0;
            for (const QVariant& v : pieces) {
                const QRect piece = v.toRectF().toAlignedRect().translated(at);
                const QRect both = over & piece;
                if (both.width() * both.height() * 5 >= piece.width() * piece.height()) ++under;
            }
            if (under > 0)
                add("covered", describe(f) + QStringLiteral(" over ") + describe(board), QStringLiteral("%1 pieces").arg(under));
        }
    }

    // The window's edge cuts no control, text or sheet; rows a list scrolls are its own.
    QWidget* window = root->window();
    const QRect windowBox(-root->mapTo(window, QPoint(0, 0)), window->size());
    for (QWidget* w : widgets) {
        if (!w->isVisibleTo(root) || fadedOut(w, root) || scrolled(w, root)) continue;
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                             qobject_cast<QComboBox*>(w) || (qobject_cast<QLabel*>(w) && !shownText(w).trimmed().isEmpty());
        if (!control && !isSheet(w) && !isSnackBar(w)) continue;
        const QRect placed(w->mapTo(root, QPoint(0, 0)), w->size());
        const QRect inside = placed & windowBox;
        if (inside.isEmpty() || inside.adjusted(-2, -2, 2, 2).contains(placed)) continue;
        // Cut inside the window by what holds it is the holder's business.
        if (shownRect(w, root) != (inside & root->rect())) continue;
        if (placed.width() > windowBox.width())
            add("cut", describe(w), QStringLiteral("%1 px wide in a %2 px window").arg(placed.width()).arg(windowBox.width()));
        else
            add("cut", describe(w), QStringLiteral("%1x%2 of its %3x%4 px inside the window")
                                        .arg(inside.width())
                                        .arg(inside.height())
                                        .arg(placed.width())
                                        .arg(placed.height()));
    }
    // In a card or a sheet, a list at rest (at its top) ends between its rows:
    // a text its foot cuts through reads as the card's end, cut by mistake.
    for (QWidget* w : widgets) {
        if (!qobject_cast<QLabel*>(w) || shownText(w).trimmed().isEmpty() || !w->isVisibleTo(root) || fadedOut(w, root)) continue;
        const QAbstractScrollArea* area = nullptr;
        for (const QWidget* x = w->parentWidget(); x && x != root && !area; x = x->parentWidget())
            if (x->objectName() == QLatin1String("qt_scrollarea_viewport")) area = qobject_cast<const QAbstractScrollArea*>(x->parentWidget());
        if (!area || area->verticalScrollBar()->value() != area->verticalScrollBar()->minimum()) continue;
        bool inCard = false;
        for (const QWidget* x = area; x && x != root && !inCard; x = x->parentWidget()) inCard = isSheet(x);
        if (!inCard) continue;
        const QRect placed(w->mapTo(root, QPoint(0, 0)), w->size());
        const QRect shown = shownRect(w, root);
        if (shown.isEmpty() || shown.top() != placed.top() || shown.height() >= placed.height() ||
            shown.bottom() != shownRect(area->viewport(), root).bottom())
            continue;
        add("cut", describe(w), QStringLiteral("cut mid-row by the foot of its list: %1 of its %2 px").arg(shown.height()).arg(placed.height()));
    }
    finishRules(root, widgets, texts, windowBox, add);
    // Under an open dialog the page is only its ground.
    if (scope == root) bareFoot(root, widgets, texts, windowBox, add);
    // Pictures that are art keep their own colours; a widget's look drawn as a picture does not.
    QList<QRect> art;
    for (const auto& drawn : recording.recorder.pictures) {
        QWidget* drew = nullptr;
        for (const auto& [x, box] : boxes)
            if (box.topLeft() == drawn.origin && box.intersects(drawn.box) && (!drew || drew->isAncestorOf(x))) drew = x;
        const QRect own = drew ? shownRect(drew, root) : QRect();
        const QRect covered = drawn.box & own;
        const bool fills = !own.isEmpty() && qint64(covered.width()) * covered.height() * 10 >= qint64(own.width()) * own.height() * 9;
        if (!fills || meantArt(drew)) art << drawn.box;
    }
    if (palette && !palette->isEmpty())
        offPaletteSurfaces(
            root, image, *palette, art,
            // Under an open dialog the dimming veil is not a surface, and what it dims is not read.
            [&](const QWidget* w) { return inScope(w) && !(w == scope && scope != root); },
            [&](const QString& widget, const QString& detail) { add(QStringLiteral("palette"), widget, detail); });
    return found;
}

namespace {

// Most of the window in both directions, so a page laid out with margins or a
// capped width still counts.
bool fillsWindow(const QWidget* page, const QWidget* window) {
    const QRect shown = page->geometry() & window->rect();
    return shown.width() * 10 >= window->width() * 9 && shown.height() * 10 >= window->height() * 9;
}

QString sizeText(const QSize& size) { return QStringLiteral("%1x%2").arg(size.width()).arg(size.height()); }

// A laid-out child has the place its layout gives it (a column capped and
// centred, say), which is not this rule's business.
bool laidOut(const QLayout* layout, const QWidget* w) {
    if (!layout) return false;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == w || laidOut(item->layout(), w)) return true;
    }
    return false;
}

}  // namespace

QList<LayoutFinding> inspectOpenWindows(QWidget* screen, const QString& language, const LayoutPalette* palette) {
    QWidget* window = screen->window();
    auto opensFrom = [window](const QWidget* w) {
        for (const QWidget* x = w->parentWidget(); x; x = x->parentWidget())
            if (x == window) return true;
        return false;
    };
    QList<LayoutFinding> found;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == window || !w->isVisible() || w->width() <= 0 || w->height() <= 0) continue;
        // Its own dialogs, menus and tooltips; a menu or tooltip without a
        // parent is open for whatever shows now.
        const Qt::WindowType type = w->windowType();
        if (!opensFrom(w) && type != Qt::Popup && type != Qt::ToolTip) continue;
        for (LayoutFinding f : inspectLayout(w, w->grab().toImage(), language, palette)) {
            if (!f.widget.startsWith(describe(w))) f.widget = describe(w) + QLatin1String(" window: ") + f.widget;
            found.append(f);
        }
    }
    return found;
}

QList<QPointer<QWidget>> windowPages(QWidget* window) {
    QList<QPointer<QWidget>> pages;
    for (QWidget* w : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!w->isWindow() && w->isVisibleTo(window) && fillsWindow(w, window) && !laidOut(window->layout(), w))
            pages.append(w);
    return pages;
}

QList<LayoutFinding> pagesLeftBehind(QWidget* window, const QList<QPointer<QWidget>>& pages) {
    QList<LayoutFinding> found;
    for (const QPointer<QWidget>& page : pages)
        if (page && page->parentWidget() == window && page->isVisibleTo(window) && !fillsWindow(page, window))
            found.append({QStringLiteral("not-resized"), describe(page),
                          QStringLiteral("filled the window and keeps %1 in a %2 window: it is not laid out to it")
                              .arg(sizeText(page->size()), sizeText(window->size()))});
    return found;
}

QList<LayoutFinding> windowGrown(QWidget* window, const QSize& asked) {
    if (window->size() == asked) return {};
    return {{QStringLiteral("window-grown"), describe(window),
             QStringLiteral("asked %1, the window became %2: what it shows needs more than the window")
                 .arg(sizeText(asked), sizeText(window->size()))}};
}

namespace {

struct Exception {
    QRegularExpression screen, variant, kind, widget;
    QString line;  // as written, for the list of lines used
};

QRegularExpression glob(const QString& pattern) {
    // Qt 6.4's wildcard conversion treats '/' as a path separator; widget names may hold one.
    QString re = QRegularExpression::escape(pattern.trimmed());
    re.replace(QLatin1String("\\*"), QLatin1String(".*")).replace(QLatin1String("\\?"), QLatin1String("."));
    return QRegularExpression(QRegularExpression::anchoredPattern(re));
}

// "screen | variant | kind | widget | reason", globs; a line without a reason is an error.
const QList<Exception>& exceptions() {
    static const QList<Exception> all = [] {
        QList<Exception> list;
        QFile file(QStringLiteral(PELVARO_TEST_SOURCE_DIR "/layout_exceptions.txt"));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) qFatal("layout_exceptions.txt is missing");
        int number = 0;
        while (!file.atEnd()) {
            ++number;
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char('['))) continue;
            const QStringList cells = line.split(QLatin1Char('|'));
            if (cells.size() != 5 || cells[4].trimmed().isEmpty())
                qFatal("layout_exceptions.txt:%d: want \"screen | variant | kind | widget | reason\"", number);
            list.append({glob(cells[0]), glob(cells[1]), glob(cells[2]), glob(cells[3]), line});
        }
        return list;
    }();
    return all;
}

// With PELVARO_LAYOUT_EXCEPTIONS_USED set, each line that excuses a finding
// is appended to that file once per process, so a whole run tells which
// lines no longer match anything (tools/unused-layout-exceptions.sh).
void noteUsed(const Exception& e) {
    static QSet<const Exception*> noted;
    const QString path = qEnvironmentVariable("PELVARO_LAYOUT_EXCEPTIONS_USED");
    if (path.isEmpty() || noted.contains(&e)) return;
    noted.insert(&e);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) file.write((e.line + QLatin1Char('\n')).toUtf8());
}

bool excepted(const QString& screen, const QString& variant, const LayoutFinding& f) {
    for (const Exception& e : exceptions())
        if (e.screen.match(screen).hasMatch() && e.variant.match(variant).hasMatch() && e.kind.match(f.kind).hasMatch() &&
            e.widget.match(f.widget).hasMatch()) {
            noteUsed(e);
            return true;
        }
    return false;
}

// Runs the animations that end (fades, slides, texts typing themselves out)
// to their end at once, so no picture shows a transition and no test waits
// for one.
void finishAnimations(QWidget* window) {
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        for (QAbstractAnimation* a : window->findChildren<QAbstractAnimation*>())
            if (a->state() == QAbstractAnimation::Running && a->loopCount() > 0) a->setCurrentTime(a->totalDuration());
        // By name: the check links no widget layer of its own.
        for (QWidget* w : window->findChildren<QWidget*>())
            if (w->metaObject()->indexOfMethod("finishTyping()") >= 0) QMetaObject::invokeMethod(w, "finishTyping");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// What a person would see change: which widgets show, where, and their texts.
QByteArray treeSignature(QWidget* window) {
    QCryptographicHash hash(QCryptographicHash::Md5);
    QList<QWidget*> all = window->findChildren<QWidget*>();
    all.prepend(window);
    for (const QWidget* w : all) {
        if (w != window && !w->isVisibleTo(window)) continue;
        const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
        hash.addData(QByteArray(w->metaObject()->className()));
        hash.addData(w->objectName().toUtf8());
        hash.addData(QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toUtf8());
        hash.addData(shownText(w).toUtf8());
    }
    return hash.result();
}

// The longest single-shot timer of the screen that will fire soon (a
// debounced reload, a delayed reveal), in ms; 0 when none. Repeating timers
// (clocks, pulses) never end and are left running.
int pendingShortTimer(QWidget* window, int within) {
    int longest = 0;
    for (const QTimer* t : window->findChildren<QTimer*>())
        if (t->isActive() && t->isSingleShot() && t->remainingTime() >= 0 && t->remainingTime() <= within)
            longest = std::max(longest, t->remainingTime() + 1);
    return longest;
}

// Single-shot timers set to fire later than a settle waits (a toast's hiding,
// a slow retry), stopped while a screen is checked so every variant shows the
// same moment, and started again with what they had left afterwards.
using HeldTimers = QList<std::pair<QPointer<QTimer>, int>>;

void holdLongTimers(QWidget* window, int beyond, HeldTimers& held) {
    for (QTimer* t : window->findChildren<QTimer*>())
        if (t->isActive() && t->isSingleShot() && t->remainingTime() > beyond) {
            held.append({t, t->remainingTime()});
            t->stop();
        }
}

void releaseTimers(HeldTimers& held) {
    for (const auto& [t, left] : held)
        if (t && !t->isActive()) t->start(left);
    held.clear();
}

// Brings the screen to what a person sees once it has stopped changing: a
// screen that reloads after a language or theme switch (answers from the
// server, debounced timers, pictures decoded off the UI thread, texts typed
// out) is grabbed only when its widgets and texts have stayed the same for a
// few rounds with nothing owed. The bound counts the rounds' asked waits, not
// the clock (and not the waits for work on the thread pool, which a loaded
// machine slows), so a loaded machine gets the same chance as a quiet one; the
// answer is why the screen was still busy when the bound ran out, empty once
// it has settled.
QString settle(QWidget* window, HeldTimers& held, const LayoutSettleBounds& bounds) {
    constexpr int kRoundMs = 15;
    constexpr int kQuietRounds = 3;
    // Debounces and reveals; a toast's few seconds on screen are part of the picture.
    constexpr int kTimerMs = 600;
    QElapsedTimer clock;
    clock.start();
    finishAnimations(window);
    holdLongTimers(window, kTimerMs, held);
    QByteArray last = treeSignature(window);
    int quiet = 0;
    int waited = 0;
    QString busy = QStringLiteral("still changing");
    while (quiet < kQuietRounds) {
        if (waited >= bounds.budgetMs || clock.elapsed() >= bounds.capMs) {
            if (qEnvironmentVariableIsSet("PELVARO_LAYOUT_VERBOSE"))
                std::fprintf(stdout, "layout settled in %lld ms (%s)\n", qint64(clock.elapsed()), qPrintable(busy));
            return QStringLiteral("%1 after %2 ms").arg(busy).arg(clock.elapsed());
        }
        const int timer = pendingShortTimer(window, std::min(kTimerMs, bounds.budgetMs - waited));
        // A reply the server holds back on purpose ends the loading it shows.
        const int owed = devserver::DevServer::delayedRepliesOwed();
        // Work promised to the pool counts too: a picture owed for the new size leaves a stand-in on screen.
        const int background = pelvaro::workPool().activeThreadCount() + QThreadPool::globalInstance()->activeThreadCount() +
                               pelvaro::pendingWork();
        const int wait = std::max(kRoundMs, owed > 0 || background > 0 ? 4 * kRoundMs : timer);
        QTest::qWait(wait);
        // Work on the pool goes as fast as the machine lets it: only the clock's cap bounds it.
        if (background == 0) waited += wait;
        finishAnimations(window);
        holdLongTimers(window, kTimerMs, held);
        const QByteArray now = treeSignature(window);
        if (now != last) busy = QStringLiteral("still changing");
        else if (timer > 0) busy = QStringLiteral("a timer due in %1 ms").arg(timer);
        else if (owed > 0) busy = QStringLiteral("%1 delayed server replies owed").arg(owed);
        else if (background > 0) busy = QStringLiteral("%1 background tasks running").arg(background);
        else busy.clear();
        quiet = busy.isEmpty() ? quiet + 1 : 0;
        last = now;
    }
    if (qEnvironmentVariableIsSet("PELVARO_LAYOUT_VERBOSE"))
        std::fprintf(stdout, "layout settled in %lld ms\n", qint64(clock.elapsed()));
    return {};
}

}  // namespace

ScreenCheckReport inspectScreenVariants(QWidget* screen, const QString& pictureName, const ApplyLayoutVariant& apply,
                                        const LayoutSettleBounds& bounds, const LayoutPaletteNow& paletteNow,
                                        const LayoutHeldState& holds) {
    static QSet<QString> checked;
    ScreenCheckReport report;
    // The app shows only the classic look; the others stay in the galleries.
    static const QRegularExpression otherLooks(QStringLiteral("(^|[_/-])(royal|jade)(?=[_.-]|$)"));
    if (otherLooks.match(pictureName).hasMatch()) return report;
    const QString name = layoutScreenName(pictureName);
    if (checked.contains(name)) return report;
    checked.insert(name);
    report.checked = true;
    QWidget* window = screen->window();
    const QSize windowSize = window->size();
    const QSize screenSize = screen->size();
    HeldTimers held;
    for (const LayoutVariant& v : layoutVariants()) {
        apply(&v);
        const QList<QPointer<QWidget>> pages = windowPages(window);
        // The variant's sizes take effect before the window is sized: a
        // window's minimum is the one its layout last set, and the last
        // variant's would hold the window larger than asked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (window->layout()) window->layout()->activate();
        window->resize(v.size);
        // A screen the window does not lay out takes the size itself.
        if (screen != window && !screen->parentWidget()->layout() && screen->parentWidget() == window) screen->resize(v.size);
        if (const QString busy = settle(window, held, bounds); !busy.isEmpty()) {
            report.unsettled << QStringLiteral("%1: %2").arg(v.name(), busy);
            std::fprintf(stdout, "layout UNSETTLED %s [%s]: %s\n", qPrintable(name), qPrintable(v.name()), qPrintable(busy));
        }
        QImage image = screen->grab().toImage();
        // A painter the grab painted first may have asked for its size's picture: grabbed again once it came.
        if (pelvaro::pendingWork() > 0) {
            settle(window, held, bounds);
            image = screen->grab().toImage();
        }
        report.written = saveScreenshotIfAsked(image, QStringLiteral("%1__%2.png").arg(name, v.name())) && report.written;
        // Every variant shows the moment the picture names, or the gallery cannot vouch for it.
        if (holds && !holds()) {
            report.stateLost << v.name();
            ++report.unlisted;
            std::fprintf(stdout, "layout FINDING %s [%s] state picture: the state it names had passed when grabbed\n",
                         qPrintable(name), qPrintable(v.name()));
        }
        const LayoutPalette palette = paletteNow ? paletteNow() : LayoutPalette();
        QList<LayoutFinding> findings = inspectLayout(screen, image, v.language, &palette);
        findings += inspectOpenWindows(screen, v.language, &palette);
        findings += pagesLeftBehind(window, pages);
        findings += windowGrown(window, v.size);
        for (const LayoutFinding& f : findings) {
            const bool listed = excepted(name, v.name(), f);
            if (!listed) ++report.unlisted;
            std::fprintf(stdout, "layout %s: %s [%s] %s %s: %s\n", listed ? "listed" : "FINDING", qPrintable(name),
                         qPrintable(v.name()), qPrintable(f.kind), qPrintable(f.widget), qPrintable(f.detail));
        }
    }
    std::fprintf(stdout, "layout checked %s\n", qPrintable(name));
    apply(nullptr);
    window->resize(windowSize);
    if (screen != window) screen->resize(screenSize);
    // The test goes on from here; a screen still busy with its own reload is its business.
    settle(window, held, bounds);
    releaseTimers(held);
    std::fflush(stdout);
    return report;
}

bool checkScreenVariants(QWidget* screen, const QString& pictureName, const ApplyLayoutVariant& apply,
                         const LayoutPaletteNow& palette, const LayoutHeldState& holds) {
    // Judged from the printed lines by tools/run-layout-check.sh, not failed
    // here: once a function has failed, every later QTRY_ in it gives up at
    // once, so one finding would cut off the screens after it.
    return inspectScreenVariants(screen, pictureName, apply, {}, palette, holds).written;
}

}  // namespace testsupport
