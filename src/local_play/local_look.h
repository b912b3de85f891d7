#pragma once

// The look the local game screens share, by theme role: the widget's own
// theme gives each colour, so a theme switch restyles them with no code here.

#include "core/theme_tokens.h"

#include <QColor>
#include <QString>

#include <optional>

class QPainter;
class QPushButton;
class QRectF;
class QWidget;

namespace pelvaro {

// A role in the brightness the widget is drawn in.
QColor localToken(const QWidget* widget, ThemeToken role);
// A role that is the same in both themes (the wood panels, the crimson and gold), at an opacity.
QColor fixedToken(ThemeToken role, qreal opacity = 1);
// The warm page ground behind the local game screens.
void paintLocalGround(QPainter& painter, const QRectF& rect, const QWidget* widget);
// A round, frameless icon button in `ink`, ringed while hovered.
QPushButton* localIconButton(uint glyph, const QString& name, const QString& tooltip, ThemeToken ink = ThemeToken::sheetInk);
// A button or label drawn with no fill and no border (only its ink), ringed in `hover` while hovered.
void setBareSurface(QWidget* widget, qreal radius = 0, std::optional<ThemeToken> hover = std::nullopt);

}  // namespace pelvaro
