#pragma once

#include "board/board_geometry.h"
#include "board/board_style_settings.h"

#include <QList>
#include <QMap>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace pelvaro {

enum class XiangqiPieceImageNamingV3 { sideDirectories, flatPrefix };
enum class XiangqiPieceRenderModeV3 { imageAsset, codeRendered };

// "E" -> "b", "h" -> "n", "G" -> "k"; other letters lower-cased.
QString normalizePieceLetter(const QString& letter);

struct XiangqiPieceSetV3 {
    QString id;
    QString name;
    QString nameVi;
    QString nameEn;
    QString assetFolder;
    QString fileExtension = QStringLiteral("webp");
    double scale = 0.95;
    QPointF offset;
    XiangqiPieceImageNamingV3 imageNaming = XiangqiPieceImageNamingV3::flatPrefix;
    QString redPrefix;
    QString blackPrefix;
    std::optional<QSizeF> redSize;
    std::optional<QSizeF> blackSize;
    std::optional<double> referenceExtent;
    QMap<QString, QSizeF> sizeOverrides;
    XiangqiPieceRenderModeV3 renderMode = XiangqiPieceRenderModeV3::imageAsset;
    std::optional<PieceStyle> pieceStyle;

    static const QList<XiangqiPieceSetV3>& all();
    // Exact match, else the "piece4" set; never fails.
    static const XiangqiPieceSetV3& byId(const QString& id);

    bool codeRendered() const { return renderMode == XiangqiPieceRenderModeV3::codeRendered; }
    // Language code "vi" picks the Vietnamese name.
    QString displayName(const QString& languageCode) const;
    QString fileName(bool faceDown, bool red, const QString& letter) const;
    // Asset path such as "assets/images/pieces/piece4/rk.webp".
    QString imagePath(bool faceDown, bool red, const QString& letter) const;
    QSizeF imageSize(bool faceDown, bool red, const QString& letter) const;
    QSizeF displaySize(bool faceDown, bool red, const QString& letter, double box) const;
};

struct XiangqiBoardSkinV3 {
    QString id;
    QString name;
    std::optional<QString> nameVi;
    std::optional<QString> nameEn;
    QString imagePath;
    QSizeF imageSize;
    QPointF topLeft;
    QPointF topRight;
    QPointF bottomLeft;
    QPointF bottomRight;

    static const QList<XiangqiBoardSkinV3>& all();
    // Exact match among the twelve, else "board4"; "sample_board" is not listed.
    static const XiangqiBoardSkinV3& byId(const QString& id);

    QString displayName(const QString& languageCode) const;
    double gridWidthPx() const;
    double gridHeightPx() const;
    bool usable() const;
};

// The fallback skin drawn in place of an unusable one.
const XiangqiBoardSkinV3& sampleBoardSkin();

struct XiangqiBoardLayoutV3 {
    QSizeF imageSize;  // fitted, in layout units
    GridRect grid;     // relative to the image's top-left corner
    const XiangqiBoardSkinV3* skin = nullptr;
};

// Fits the skin image into the available size (non-finite sides take the
// image's own pixel size) and places its grid.
XiangqiBoardLayoutV3 layoutSkinBoard(const XiangqiBoardSkinV3& skin, QSizeF available);

}  // namespace pelvaro
