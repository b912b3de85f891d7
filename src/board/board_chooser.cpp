/*
 * Builds a panel for choosing a board skin and a piece set, with a read-only preview board above
 * two rows of tiles. A tapped tile does not mark itself: it writes its id to the shared style
 * settings, and the refresh that follows a settings change reads them back to update the caption,
 * the preview and the tile marks. Text and colour are handled apart: refresh() sets the words for
 * the language, applyLook() the inks for the theme. Colours are looked up from the widget's
 * surroundings, so they are read again on show, on a theme change and at each paint.
 */
#include "board/board_chooser.h"

#include "board/board_style_settings.h"
#include "board/piece_views.h"
#include "board/soft_shapes.h"
#include "board/xiangqi_board_v2.h"
#include "core/asset_paths.h"
#include "core/scaling.h"
#include "core/text_translator.h"
#include "core/theme_controller.h"
#include "core/theme_tokens.h"
#include "core/visual_style.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace pelvaro {

namespace {

// Filled by position in chooserColors(), so the order of the fields matters. `text` inks the
// title, caption and tile names, `title` the section headings, `accent` the borders and the
// selected tile.
struct ChooserColors {
    QColor sheet, text, title, accent;
};

// The style's own sheet in the light theme; the wood sheet of every other
// sheet in the dark one, so no cream panel opens over a dark page.
ChooserColors chooserColors(const QObject* context) {
    // Without a theme controller the light colours are used.
    const ThemeController* theme = themeControllerOf(context);
    const Brightness brightness = theme ? theme->brightness() : Brightness::light;
    const AppVisualStyle style = visualStyleOf(context);
    auto role = [&](ThemeToken t) { return themeToken(brightness, style, t); };
    if (brightness == Brightness::dark)
        return {role(ThemeToken::sheetFill), role(ThemeToken::sheetTitle), role(ThemeToken::sheetMutedInk),
                role(ThemeToken::sheetAccentInk)};
    return {role(ThemeToken::styleSurface), role(ThemeToken::stylePrimaryText), role(ThemeToken::styleAccent),
            role(ThemeToken::styleSecondaryText)};
}

void setLabelInk(QLabel* label, const QColor& ink) {
    QPalette palette = label->palette();
    // A palette keeps separate colours for each group; setting one alone would let the ink change
    // when the window loses focus or the label is disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::WindowText, ink);
    label->setPalette(palette);
}

// Fills `size` completely and cuts off what sticks out. The cut starts at the top left, so the
// right or the bottom is lost: a 200x100 picture for 80x80 is scaled to 160x80 and keeps its left
// half. Gives a null image for an unreadable file or an empty size.
QImage coverImage(const QString& path, QSize size) {
    const QImage src(assetPath(path));
    if (src.isNull() || size.isEmpty()) return {};
    return src.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)
        .copy(QRect(QPoint(0, 0), size));
}

}  // namespace

// ---- tiles ----

ChooserTile::ChooserTile(const XiangqiBoardSkinV3* skin, const XiangqiPieceSetV3* set, QWidget* parent)
    : QWidget(parent), skin_(skin), set_(set) {
    setCursor(Qt::PointingHandCursor);
    // The skin pointer decides which kind of tile this is, here as in id() and paintEvent(). If
    // sw() and sh() returned their arguments unchanged, a skin tile would be 112x152 and a set
    // tile 117x130.
    if (skin_)
        setFixedSize(int(sw(264) / 3 + 24), int(sh(420) / 3 + 12));
    else
        setFixedSize(int(sw(280) / 3 + 24), int(sh(356) / 3 + 12));
}

void ChooserTile::setSelectedTile(bool selected) {
    selected_ = selected;
    update();
}

void ChooserTile::setLanguage(const QString& code) {
    language_ = code;
    update();
}

// Reads set_ unchecked when there is no skin, so a tile must be given one of the two.
QString ChooserTile::id() const { return skin_ ? skin_->id : set_->id; }

// Qt sends the release to the widget that was pressed, even when the pointer has left it; the test
// lets the user drag off a tile to cancel.
void ChooserTile::mouseReleaseEvent(QMouseEvent* e) {
    if (rect().contains(e->position().toPoint())) emit tapped();
}

void ChooserTile::paintEvent(QPaintEvent*) {
    const ChooserColors c = chooserColors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The selected border is 2 px wide and centred on its outline, so one pixel of inset keeps it
    // inside the widget.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(QPen(selected_ ? c.accent : withOpacity(c.accent, 0.22), selected_ ? 2 : 1));
    p.setBrush(selected_ ? withOpacity(c.accent, 0.14) : withOpacity(Qt::black, 0.04));
    p.drawRoundedRect(box, 10, 10);
    const QRectF inner = box.adjusted(8, 8, -8, -8);
    QFont f = font();
    f.setWeight(QFont::Bold);
    f.setPixelSize(12);
    const double textH = 18;
    // The picture gets what the name line and a gap of 6 leave: a 112x152 tile has an inner box of
    // 94x134 and so a picture area of 94x110.
    const QRectF content(inner.left(), inner.top(), inner.width(), inner.height() - textH - 6);
    if (skin_) {
        const QImage img = coverImage(skin_->imagePath, content.size().toSize());
        if (!img.isNull()) {
            QPainterPath clip;
            clip.addRoundedRect(content, 8, 8);
            // The clip must end with the picture, or it would also cut the name drawn below it.
            p.save();
            p.setClipPath(clip);
            p.drawImage(content.topLeft(), img);
            p.restore();
        } else {
            p.setPen(c.accent);
            p.drawText(content, Qt::AlignCenter, QStringLiteral("▦"));
        }
    } else {
        // Two square cells with 8 px between them. A content area of 99x88 gives s = min(88, 45.5)
        // = 45.5, so the cells run from -49.5 to -4 and from 4 to 49.5 around the centre and just
        // fill the width.
        const double s = std::min(content.height(), (content.width() - 8) / 2);
        const QPointF centre = content.center();
        // Side 0 is the red general on the left, side 1 the other colour on the right.
        for (int side = 0; side < 2; ++side) {
            const QRectF cell(centre.x() + (side == 0 ? -s - 4 : 4), centre.y() - s / 2, s, s);
            if (set_->codeRendered()) {
                // Fresh settings carrying the set's own style, so the tile shows that set and not
                // the one now in use.
                BoardStyleSettings own;
                own.pieceStyle = set_->pieceStyle.value_or(PieceStyle::classic);
                const double v = s * 84.0 / 96.0;
                paintCodePiece(p, pieceArtOf(this).textures.get(),
                               QRectF(cell.center() - QPointF(v / 2, v / 2), QSizeF(v, v)), own, "k", side == 0,
                               false, false);
            } else {
                // A picture that fails to load leaves its cell empty; the other general is still
                // drawn.
                const QImage img(assetPath(set_->imagePath(false, side == 0, "k")));
                if (!img.isNull()) {
                    const QSizeF fit = QSizeF(img.size()).scaled(cell.size(), Qt::KeepAspectRatio);
                    p.drawImage(QRectF(cell.center() - QPointF(fit.width() / 2, fit.height() / 2), fit), img);
                }
            }
        }
    }
    p.setFont(f);
    p.setPen(selected_ ? c.accent : c.text);
    const QString name = skin_ ? skin_->displayName(language_) : set_->displayName(language_);
    const QRectF textBox(inner.left(), inner.bottom() - textH, inner.width(), textH);
    // Measured with the same font the painter was just given; with another, the shortened name
    // could overrun its box.
    p.drawText(textBox, Qt::AlignCenter, QFontMetrics(f).elidedText(name, Qt::ElideRight, int(textBox.width())));
    if (selected_) {
        p.setPen(Qt::NoPen);
        p.setBrush(c.accent);
        // Drawn last so that the badge lies over the picture, 4 px in from the top and right of
        // the box.
        const QRectF tick(box.right() - 22, box.top() + 4, 18, 18);
        p.drawEllipse(tick);
        QPen pen(Qt::white, 2);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.drawPolyline(QPolygonF{tick.topLeft() + QPointF(4.5, 9.5), tick.topLeft() + QPointF(8, 13),
                                 tick.topLeft() + QPointF(13.5, 5.5)});
    }
}

// ---- picker ----

BoardAndPiecesPicker::BoardAndPiecesPicker(QWidget* parent)
    : QWidget(parent), state_(std::make_unique<BoardState>()) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 8);

    auto* header = new QHBoxLayout;
    auto* title = new QLabel(this);
    title_ = title;
    // Only the id is stored here; refresh() sets the text. The list keeps a bare pointer, so ids
    // must be string literals or live as long as the picker.
    headings_.append({title, /*% "Board & Pieces" */ QT_TRID_NOOP("board_board_pieces")});
    QFont tf = title->font();
    tf.setPixelSize(20);
    tf.setWeight(QFont::ExtraBold);
    title->setFont(tf);
    auto* close = new QToolButton(this);
    close_ = close;
    close->setText(QStringLiteral("✕"));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, [this] {
        emit closeRequested();
        // Embedded in another widget, the picker leaves closing to whoever handles the signal. The
        // call needs its QWidget:: prefix because the local button `close` hides the method's
        // name.
        if (window() == this) QWidget::close();
    });
    header->addWidget(title, 1);
    header->addWidget(close);
    column->addLayout(header);

    XiangqiBoardV2::Params params;
    // The preview gets a plain pointer; state_ keeps ownership and must outlive it.
    params.boardState = state_.get();
    params.interactive = false;
    preview_ = new XiangqiBoardV2(params, this);
    const QScreen* screen = this->screen();
    const double screenH = screen ? screen->availableGeometry().height() : 900;
    // Nearly half the screen's free height within limits: 1080 gives 518 high and 468 wide, while
    // anything under about 667 gives 320 and over about 1167 gives 560.
    const double previewH = std::clamp(0.48 * screenH, 320.0, 560.0);
    preview_->setFixedSize(int(previewH * 47 / 52), int(previewH));
    column->addWidget(preview_, 0, Qt::AlignHCenter);
    caption_ = new QLabel(this);
    QFont cf = caption_->font();
    cf.setPixelSize(14);
    cf.setWeight(QFont::ExtraBold);
    caption_->setFont(cf);
    caption_->setAlignment(Qt::AlignCenter);
    column->addWidget(caption_);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* lists = new QWidget;
    lists->setAttribute(Qt::WA_TranslucentBackground);
    auto* listColumn = new QVBoxLayout(lists);
    auto section = [&](const char* id) {
        auto* label = new QLabel(lists);
        headings_.append({label, id});
        QFont sf = label->font();
        sf.setPixelSize(16);
        sf.setWeight(QFont::ExtraBold);
        label->setFont(sf);
        sections_.append(label);
        listColumn->addWidget(label);
    };
    // Adds one sideways-scrolling strip, which `makeTiles` fills.
    auto row = [&](auto&& makeTiles) {
        auto* area = new QScrollArea(lists);
        area->setFrameShape(QFrame::NoFrame);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->viewport()->setAutoFillBackground(false);
        auto* strip = new QWidget;
        strip->setAttribute(Qt::WA_TranslucentBackground);
        auto* h = new QHBoxLayout(strip);
        h->setSpacing(int(sw(12) / 3 + 4));
        h->setContentsMargins(0, 0, 0, 0);
        // The tiles must be in the layout before setWidget() and sizeHint(): the area is not
        // resizable, so the strip takes its size from them at that point.
        makeTiles(strip, h);
        area->setWidget(strip);
        // With the vertical bar switched off, tiles taller than this fixed height would be cut
        // with no way to scroll to them.
        area->setFixedHeight(strip->sizeHint().height() + 14);
        listColumn->addWidget(area);
    };
    section(/*% "Board" */ QT_TRID_NOOP("board_board"));
    row([&](QWidget* strip, QHBoxLayout* h) {
        // Tiles keep the address of the list's element, so all() must return a list that outlives
        // them; the same holds for the piece sets below.
        for (const auto& skin : XiangqiBoardSkinV3::all()) {
            auto* tile = new ChooserTile(&skin, nullptr, strip);
            connect(tile, &ChooserTile::tapped, this,
                    [this, id = skin.id] {
                        // The notifier is looked up at the tap, not when the tile is made; without
                        // one the tap does nothing.
                        if (BoardStyleSettingsNotifier* style = boardStyleOf(this)) style->setBoardSkin(id);
                    });
            skinTiles_.append(tile);
            h->addWidget(tile);
        }
    });
    section(/*% "Pieces" */ QT_TRID_NOOP("board_pieces"));
    row([&](QWidget* strip, QHBoxLayout* h) {
        for (const auto& set : XiangqiPieceSetV3::all()) {
            auto* tile = new ChooserTile(nullptr, &set, strip);
            connect(tile, &ChooserTile::tapped, this,
                    [this, id = set.id] {
                        if (BoardStyleSettingsNotifier* style = boardStyleOf(this)) style->setPieceSet(id);
                    });
            setTiles_.append(tile);
            h->addWidget(tile);
        }
    });
    listColumn->addStretch(1);
    scroll->setWidget(lists);
    column->addWidget(scroll, 1);

    if (BoardStyleSettingsNotifier* style = boardStyleOf(this))
        connect(style, &BoardStyleSettingsNotifier::changed, this, [this] { refresh(); });
    // Both calls use the labels, button, preview and tiles made above, so they have to stay at the
    // end.
    refresh();
    applyLook();
}

// Members are destroyed before the QWidget base deletes its children, so without the explicit
// delete state_ would be gone while the preview still pointed to it.
BoardAndPiecesPicker::~BoardAndPiecesPicker() {
    delete preview_;  // before the board state it draws
    preview_ = nullptr;
}

// Each tile holds its own copy of the code for its name; refresh() then redoes the headings,
// tooltip and caption.
void BoardAndPiecesPicker::setLanguage(const QString& code) {
    language_ = code;
    for (auto* t : skinTiles_) t->setLanguage(code);
    for (auto* t : setTiles_) t->setLanguage(code);
    refresh();
}

void BoardAndPiecesPicker::refresh() {
    // Headings know two languages, and any code but "vi" gets the non-Vietnamese text. Skin and
    // set names receive the code itself.
    const bool vietnamese = language_ == QLatin1String("vi");
    for (const Heading& h : headings_) h.label->setText(translatedText(h.id, vietnamese));
    close_->setToolTip(translatedText(/*% "Close" */ QT_TRID_NOOP("common_close"), vietnamese));
    refreshPreview();
}

QString BoardAndPiecesPicker::caption() const { return caption_->text(); }

void BoardAndPiecesPicker::refreshPreview() {
    const BoardStyleSettings s = boardStyleSettingsOf(this);
    const XiangqiBoardSkinV3& skin = XiangqiBoardSkinV3::byId(s.boardSkinId);
    const XiangqiPieceSetV3& set = XiangqiPieceSetV3::byId(s.pieceSetId);
    caption_->setText(skin.displayName(language_) + QStringLiteral(" / ") + set.displayName(language_));
    // Starts from the current parameters so that the board state and the non-interactive setting
    // carry over.
    XiangqiBoardV2::Params params = preview_->params();
    params.boardSkin = skin;
    params.pieceSet = set;
    preview_->setParams(params);
    // Every tile is set, not just the chosen one, so the previous choice loses its mark.
    for (auto* t : skinTiles_) t->setSelectedTile(t->id() == s.boardSkinId);
    for (auto* t : setTiles_) t->setSelectedTile(t->id() == s.pieceSetId);
}

// The inks of the theme the picker is shown in; it is built before its sheet
// gives it a home, and a theme switch while it is open repaints it.
void BoardAndPiecesPicker::applyLook() {
    const ChooserColors c = chooserColors(this);
    setLabelInk(title_, c.text);
    setLabelInk(caption_, c.text);
    for (QLabel* label : sections_) setLabelInk(label, c.title);
    QPalette palette = close_->palette();
    palette.setColor(QPalette::ButtonText, c.text);
    close_->setPalette(palette);
    // The sheet's own colours are not stored; paintEvent() looks them up again.
    update();
}

void BoardAndPiecesPicker::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The comparison keeps repeated shows from stacking connections to the same controller. The
    // QPointer turns null if the watched controller is destroyed, so line-by-line clean-up is not
    // needed for that case.
    if (ThemeController* theme = themeControllerOf(this); theme && theme != watchedTheme_) {
        if (watchedTheme_) disconnect(watchedTheme_, nullptr, this, nullptr);
        watchedTheme_ = theme;
        connect(theme, &ThemeController::changed, this, [this] {
            applyLook();
            // Tiles hold no colours of their own, so a repaint is enough to bring in the new
            // theme.
            for (auto* t : skinTiles_) t->update();
            for (auto* t : setTiles_) t->update();
        });
    }
    applyLook();
}

void BoardAndPiecesPicker::paintEvent(QPaintEvent*) {
    const ChooserColors c = chooserColors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath sheet;
    // Half the 1.5 px border is kept clear at the left, top and right; the foot reaches the
    // widget's edge.
    const QRectF r = QRectF(rect()).adjusted(0.75, 0.75, -0.75, 0);
    const double radius = 18;
    // Standing clear of the window's foot (narrower than the window) it is a closed card.
    if (window() != this && mapTo(window(), QPoint(0, height())).y() < window()->height()) {
        // In a window 800 high, a picker whose foot is at 760 gets this card with four round
        // corners; one whose foot is at 800 gets the open sheet below.
        sheet.addRoundedRect(r.adjusted(0, 0, 0, -0.75), radius, radius);
        p.setPen(QPen(withOpacity(c.accent, 0.32), 1.5));
        p.setBrush(c.sheet);
        p.drawPath(sheet);
        return;
    }
    // The path runs from bottom left over the top to bottom right and is left open: filling closes
    // it by itself, but the border draws no line along the foot.
    sheet.moveTo(r.left(), r.bottom());
    sheet.lineTo(r.left(), r.top() + radius);
    sheet.quadTo(r.topLeft(), QPointF(r.left() + radius, r.top()));
    sheet.lineTo(r.right() - radius, r.top());
    sheet.quadTo(r.topRight(), QPointF(r.right(), r.top() + radius));
    sheet.lineTo(r.right(), r.bottom());
    p.setPen(QPen(withOpacity(c.accent, 0.32), 1.5));
    p.setBrush(c.sheet);
    p.drawPath(sheet);
}

}  // namespace pelvaro

#include "moc_board_chooser.cpp"
