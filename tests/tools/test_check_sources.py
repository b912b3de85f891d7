#!/usr/bin/env python3
"""The source check's text rule: what it finds in a source file and what it
leaves (ids, language codes, non-language choices, comments)."""

import importlib.util
import sys

spec = importlib.util.spec_from_file_location("check_sources", sys.argv[1])
check = importlib.util.module_from_spec(spec)
spec.loader.exec_module(check)

# (source, kinds found in it)
CASES = [
    ('keepText(label, QStringLiteral("Xin chào"), QStringLiteral("Hello"));', ["literal-text", "vietnamese-literal"]),
    ('auto* t = keptText(caption(QString()),\n    QStringLiteral("Hỗ trợ"),\n    QStringLiteral("Support"));', ["literal-text", "vietnamese-literal"]),
    ('keepPlaceholder(edit_, "Type here");', ["literal-text"]),
    ('keepText(label, /*% "Hello" */ QT_TRID_NOOP("common_hello"));', []),
    ('keptText(button(QString(), "filled", QStringLiteral("ratingSend")), b.text);', []),
    ('title->setText(vi ? QStringLiteral("Đăng nhập") : QStringLiteral("Sign In"));', ["language-pair", "vietnamese-literal"]),
    ('return options_.vietnamese ? "Ván đấu"\n                           : "Match";', ["language-pair", "vietnamese-literal"]),
    ('x = (self->vietnamese() ? QStringLiteral("Lỗi: ") : QStringLiteral("Error: ")) + e;', ["language-pair", "vietnamese-literal"]),
    ('chip->setText(vi ? QStringLiteral("VI") : QStringLiteral("EN"));', []),
    ('setLocale(isVietnamese_ ? QStringLiteral("vi") : QStringLiteral("en"));', []),
    ('row->setObjectName(red ? QStringLiteral("engineRowRed") : QStringLiteral("engineRowBlack"));', []),
    ('// was: vi ? QStringLiteral("Đóng") : QStringLiteral("Close")', []),
    ('close->setText(translatedText(/*% "Close" */ QT_TRID_NOOP("common_close"), vi));', []),
    ('error_ = new QLabel(QStringLiteral("Failed to load image"), box);', ["literal-text"]),
    ('undo_ = new PillButton(QString::fromUtf8("↶  Hoàn tác"), ink, this);', ["literal-text", "vietnamese-literal"]),
    ('auto* ok = new QPushButton(/*% "OK" */ qtTrId("common_ok"), this);', []),
    ('history_ = new PanelActionButton(QStringLiteral("home.online.history"), icon);', []),
    ('auto* head = new QLabel(QStringLiteral("<span>%1</span>").arg(name));', []),
    # Vietnamese words in code are a text that escaped qtTrId, whatever takes them.
    ('p.drawText(box, Qt::AlignCenter, pick(this, "Hủy", "Cancel"));', ["vietnamese-literal"]),
    ('return vietnamese(this)\n    ? QStringLiteral("Còn %1 giây").arg(s)\n    : QStringLiteral("%1s left").arg(s);',
     ["vietnamese-literal"]),
    ('phrase("t_hello", "Xin chào!", "Hello!", C::greeting),', ["vietnamese-literal"]),
    ('const int ms = 60\'000;\nif (c == \'"\') s = QStringLiteral("Đỏ");', ["vietnamese-literal"]),
    ('s = R"(Đỏ "thắng")";', ["vietnamese-literal"]),
    # ... but not the source text beside an id, the developer log, nor words matched in what is read.
    ('//% "Đỏ"\nreturn /*% "Thua" */ qtTrId("online_lose");', []),
    ('log().info(QStringLiteral("Đăng xuất thành công"));', []),
    ('consolePrint(failLine + QStringLiteral("Không tìm thấy lời mời"));', []),
    ('if (text.contains(QStringLiteral("hết hạn")) || name == QStringLiteral("Nhánh chính")) return;', []),
    ('static const QRegularExpression given(QStringLiteral("^(?:Biến thể|Variation) (\\d+)$"));', []),
    ('setObjectName(QStringLiteral("fenText")); // Đỏ', []),
    # Colours written as a declaration, one or several on a line, not only as QColor(...).
    ('const QColor kRefuse(0xE5, 0x39, 0x35);', ["colour"]),
    ('    QColor border{183, 131, 67};', ["colour"]),
    ('const QColor grey = ink, green(0x22C55E);', ["colour"]),
    ('return QColor{0x22, 0x15, 0x0D};', ["colour"]),
    ('const QColor ink(themeToken(b, s, ThemeToken::textPrimary));', []),
    ('QColor faded(ink); faded.setAlpha(120);', []),
]

failed = 0
for source, kinds in CASES:
    got = [kind for _n, kind, _line in check.places(source)]
    if got != kinds:
        print(f"FAIL: {source!r}\n  found {got}, expected {kinds}")
        failed += 1
print("source check fixtures:", "failed" if failed else "pass")
sys.exit(1 if failed else 0)
