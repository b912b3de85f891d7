/*
 * Holds the built-in catalogues of piece sets and board skins and turns their entries into file
 * paths and on-screen sizes. Piece lookups share one chain: the letter is normalised, fileName
 * builds a base name from it, and imageSize uses that same name as the key for size overrides.
 * Board skins record four grid corners in image pixels, from which layoutSkinBoard derives a
 * scaled image and grid. The catalogues are built once on first use and stay constant, so
 * references to their entries remain valid.
 */
#include "board/piece_sets.h"

#include <cmath>

namespace pelvaro {

QString normalizePieceLetter(const QString& letter) {
    const QString l = letter.toLower();
    if (l == QLatin1String("e")) return QStringLiteral("b");
    if (l == QLatin1String("h")) return QStringLiteral("n");
    if (l == QLatin1String("g")) return QStringLiteral("k");
    return l;
}

namespace {

// Sets redPrefix to r and leaves blackPrefix empty, so the red general is rk and the black one k.
// Both sides get the same w by h; reference is the image extent that displaySize maps to the
// scaled box.
XiangqiPieceSetV3 imageSet(const char* id, const char* vi, const char* en, double w, double h,
                           double reference, QMap<QString, QSizeF> overrides = {}) {
    XiangqiPieceSetV3 s;
    s.id = QString::fromUtf8(id);
    s.name = QString::fromUtf8(en);
    s.nameVi = QString::fromUtf8(vi);
    s.nameEn = QString::fromUtf8(en);
    s.assetFolder = QStringLiteral("assets/images/pieces/") + s.id;
    s.imageNaming = XiangqiPieceImageNamingV3::flatPrefix;
    s.redPrefix = QStringLiteral("r");
    s.redSize = QSizeF(w, h);
    s.blackSize = QSizeF(w, h);
    s.referenceExtent = reference;
    s.sizeOverrides = std::move(overrides);
    s.renderMode = XiangqiPieceRenderModeV3::imageAsset;
    return s;
}

// No folder or sizes are set, as these pieces are painted in pieceStyle; imageSize falls back to 1
// by 1 for them.
XiangqiPieceSetV3 drawnSet(const char* id, const char* vi, const char* en, PieceStyle style) {
    XiangqiPieceSetV3 s;
    s.id = QString::fromUtf8(id);
    s.name = QString::fromUtf8(en);
    s.nameVi = QString::fromUtf8(vi);
    s.nameEn = QString::fromUtf8(en);
    s.imageNaming = XiangqiPieceImageNamingV3::sideDirectories;
    s.renderMode = XiangqiPieceRenderModeV3::codeRendered;
    s.pieceStyle = style;
    return s;
}

XiangqiBoardSkinV3 skin(const char* id, const char* vi, const char* en, double w, double h,
                        QPointF tl, QPointF tr, QPointF bl, QPointF br) {
    XiangqiBoardSkinV3 s;
    s.id = QString::fromUtf8(id);
    s.name = QString::fromUtf8(en);
    s.nameVi = QString::fromUtf8(vi);
    s.nameEn = QString::fromUtf8(en);
    s.imagePath = QStringLiteral("assets/images/board/%1.webp").arg(s.id);
    s.imageSize = QSizeF(w, h);
    s.topLeft = tl;
    s.topRight = tr;
    s.bottomLeft = bl;
    s.bottomRight = br;
    return s;
}

}  // namespace

// Order matters: byId falls back to index 3, now piece4, so a set inserted before it would change
// the fallback. The override keys of piece2 are file names: a and b without a prefix are the black
// advisor and elephant, 114 wide instead of 113, while the red ones would be ra and rb.
const QList<XiangqiPieceSetV3>& XiangqiPieceSetV3::all() {
    static const QList<XiangqiPieceSetV3> sets = {
        imageSet("piece1", "Hồng Ngọc (Ruby)", "Ruby Jade", 106, 104, 106),
        imageSet("piece2", "Hồng Mộc (Gỗ Đỏ)", "Sandalwood", 113, 114, 114,
                 {{QStringLiteral("a"), QSizeF(114, 114)}, {QStringLiteral("b"), QSizeF(114, 114)}}),
        imageSet("piece3", "Đất Nung Sẫm", "Dark Clay", 107, 109, 109),
        imageSet("piece4", "Đất Nung Cam", "Terracotta", 100, 102, 102),
        imageSet("piece5", "Da Đỏ / Gốm Đỏ", "Red Leather", 106, 106, 106),
        imageSet("piece6", "Trầm Hương (Gỗ Cổ)", "Agarwood", 102, 102, 102),
        imageSet("piece7", "Da Nhạt / Gốm Nhạt", "Light Leather", 99, 100, 100),
        imageSet("piece8", "Da Nâu Đậm", "Dark Leather", 101, 104, 104),
        imageSet("piece9", "Da Đỏ Nâu", "Brownish Red Leather", 100, 101, 101),
        imageSet("piece10", "Da Xám / Đất Nung Xám", "Dark Clay/Leather", 103, 104, 104),
        imageSet("piece11", "Phượng Hoàng Sci-Fi", "Cyber Phoenix", 110, 110, 110),
        imageSet("piece12", "Tượng Hình", "Pictographic", 109, 109, 109),
        drawnSet("code_classic", "Kinh Điển Yuji", "Classic Yuji", PieceStyle::classic),
        drawnSet("code_modern", "Hiện Đại Yuji", "Modern Yuji", PieceStyle::modern),
        drawnSet("code_wood", "Sơn Mài Yuji", "Lacquer Wood Yuji", PieceStyle::wood),
        drawnSet("code_premium", "Premium 3D Yuji", "Premium 3D Yuji", PieceStyle::premium),
        drawnSet("code_porcelain", "Men Ngà Yuji", "Ivory Porcelain Yuji", PieceStyle::porcelain),
        drawnSet("code_lacquer", "Sơn Son Yuji", "Crimson Lacquer Yuji", PieceStyle::lacquer),
        drawnSet("code_obsidian", "Hắc Thạch Yuji", "Obsidian Yuji", PieceStyle::obsidian),
    };
    return sets;
}

const XiangqiPieceSetV3& XiangqiPieceSetV3::byId(const QString& id) {
    const auto& sets = all();
    for (const auto& s : sets)
        if (s.id == id) return s;
    return sets[3];
}

QString XiangqiPieceSetV3::displayName(const QString& languageCode) const {
    return languageCode == QLatin1String("vi") ? nameVi : nameEn;
}

// The letter u counts as covered even without faceDown. With flat prefixes the name is side prefix
// plus letter, such as rk, or ru when covered. With side directories it is the bare letter, the
// same for both sides, or red or black when covered.
QString XiangqiPieceSetV3::fileName(bool faceDown, bool red, const QString& letter) const {
    const QString l = normalizePieceLetter(letter);
    const bool covered = faceDown || l == QLatin1String("u");
    if (imageNaming == XiangqiPieceImageNamingV3::flatPrefix)
        return (red ? redPrefix : blackPrefix) + (covered ? QStringLiteral("u") : l);
    if (!covered) return l;
    return red ? QStringLiteral("red") : QStringLiteral("black");
}

QString XiangqiPieceSetV3::imagePath(bool faceDown, bool red, const QString& letter) const {
    const QString file = fileName(faceDown, red, letter);
    if (imageNaming == XiangqiPieceImageNamingV3::flatPrefix)
        return assetFolder + '/' + file + '.' + fileExtension;
    const QString l = normalizePieceLetter(letter);
    const QString side = red ? QStringLiteral("red") : QStringLiteral("black");
    if (!faceDown && l != QLatin1String("u"))
        return assetFolder + '/' + side + '/' + l + '.' + fileExtension;
    return assetFolder + QStringLiteral("/hidden/") + side + '.' + fileExtension;
}

// An override found under the file name wins over the side's size. A set without sizes yields 1 by
// 1, so displaySize still has a shape to scale.
QSizeF XiangqiPieceSetV3::imageSize(bool faceDown, bool red, const QString& letter) const {
    const auto it = sizeOverrides.constFind(fileName(faceDown, red, letter));
    if (it != sizeOverrides.constEnd()) return *it;
    const auto& side = red ? redSize : blackSize;
    return side.value_or(QSizeF(1, 1));
}

// Scales by the set's reference extent, not by each image's longest side, so images of slightly
// different pixel size keep their proportions to each other. For piece2 in a box of 120: 120 x
// 0.95 = 114, and 114 / 114 leaves the red general 113 by 114 and the black advisor 114 by 114. A
// zero extent gives a square instead of a division by zero.
QSizeF XiangqiPieceSetV3::displaySize(bool faceDown, bool red, const QString& letter,
                                      double box) const {
    const QSizeF s = imageSize(faceDown, red, letter);
    const double longest = std::max(std::abs(s.width()), std::abs(s.height()));
    const double t = box * scale;
    if (longest <= 0) return {t, t};
    const double reference = referenceExtent.value_or(longest);
    if (reference <= 0) return {t, t};
    return s * (t / reference);
}

// byId falls back to index 3 here too, so board4 has to stay fourth.
const QList<XiangqiBoardSkinV3>& XiangqiBoardSkinV3::all() {
    static const QList<XiangqiBoardSkinV3> skins = {
        skin("board1", "Thạch Anh Tím", "Amethyst", 1053, 1087, {77, 74}, {978, 74}, {76, 1020}, {977, 1021}),
        skin("board2", "Long Mộc (Gỗ Đỏ)", "Rosewood", 1062, 1091, {83, 70}, {982, 68}, {81, 1024}, {980, 1023}),
        skin("board3", "Bạch Ngọc", "White Marble", 1052, 1100, {75, 75}, {980, 76}, {76, 1036}, {978, 1034}),
        skin("board4", "Thanh Ngọc", "Celadon Jade", 1060, 1114, {87, 84}, {974, 83}, {88, 1034}, {974, 1036}),
        skin("board5", "Cổ Đồng", "Antique Bronze", 1052, 1103, {78, 74}, {972, 76}, {80, 1035}, {972, 1036}),
        skin("board6", "Gỗ Mun", "Ebony Wood", 1020, 1066, {82, 75}, {933, 75}, {86, 995}, {934, 996}),
        skin("board7", "Trúc Ảnh (Phong Mộc)", "Light Wood", 1055, 1108, {77, 76}, {977, 76}, {76, 1036}, {977, 1034}),
        skin("board8", "Hắc Thạch (Đá Phiến)", "Slate Stone", 997, 1033, {72, 59}, {921, 59}, {68, 951}, {923, 950}),
        skin("board9", "Ngọc Phỉ Thúy", "Dark Jade", 1034, 1067, {76, 70}, {956, 71}, {74, 994}, {958, 994}),
        skin("board10", "Huyền Thiết", "Dark Metal", 1045, 1081, {80, 74}, {965, 74}, {78, 1018}, {967, 1017}),
        skin("board11", "Thiên Quang (Sci-Fi)", "Cyber Sci-Fi", 1208, 1202, {128, 80}, {1079, 82}, {124, 1114}, {1081, 1117}),
        skin("board12", "Tượng Hình", "Pictographic", 1033, 1043, {100, 65}, {925, 65}, {100, 975}, {925, 975}),
    };
    return skins;
}

const XiangqiBoardSkinV3& XiangqiBoardSkinV3::byId(const QString& id) {
    const auto& skins = all();
    for (const auto& s : skins)
        if (s.id == id) return s;
    return skins[3];
}

QString XiangqiBoardSkinV3::displayName(const QString& languageCode) const {
    if (languageCode == QLatin1String("vi")) return nameVi.value_or(name);
    return nameEn.value_or(name);
}

// Averages the top and bottom corners so that a slightly skewed grid gets one width: board4 has
// its right side at 974 and its left at (87 + 88) / 2 = 87.5, so 886.5.
double XiangqiBoardSkinV3::gridWidthPx() const {
    return (topRight.x() + bottomRight.x()) / 2 - (topLeft.x() + bottomLeft.x()) / 2;
}

double XiangqiBoardSkinV3::gridHeightPx() const {
    return (bottomLeft.y() + bottomRight.y()) / 2 - (topLeft.y() + topRight.y()) / 2;
}

// Swapped corners produce a negative width or height and fail here, as does an empty image;
// layoutSkinBoard relies on this before dividing by the image size.
bool XiangqiBoardSkinV3::usable() const {
    return imageSize.width() > 0 && imageSize.height() > 0 && gridWidthPx() > 0 && gridHeightPx() > 0;
}

// Its grid spans 1600 by 1800 pixels, 200 for each of the 8 by 9 cells of a xiangqi board. It must
// itself be usable, as layoutSkinBoard does not check the replacement.
const XiangqiBoardSkinV3& sampleBoardSkin() {
    static const XiangqiBoardSkinV3 sample = [] {
        XiangqiBoardSkinV3 s;
        s.id = QStringLiteral("sample_board");
        s.name = QStringLiteral("Sample Board V3");
        s.imagePath = QStringLiteral("assets/images/xiangqi_v3/boards/sample_board.webp");
        s.imageSize = QSizeF(1880, 2080);
        s.topLeft = {140, 140};
        s.topRight = {1740, 140};
        s.bottomLeft = {140, 1940};
        s.bottomRight = {1740, 1940};
        return s;
    }();
    return sample;
}

// The layout points at the skin it used, either the caller's own object or the static sample, so a
// passed skin must outlive the layout.
XiangqiBoardLayoutV3 layoutSkinBoard(const XiangqiBoardSkinV3& requested, QSizeF available) {
    const XiangqiBoardSkinV3& skin = requested.usable() ? requested : sampleBoardSkin();
    const double iw = skin.imageSize.width();
    const double ih = skin.imageSize.height();
    double aw = available.width();
    double ah = available.height();
    // An unbounded side gets the ratio 1, so the image is not enlarged beyond its own pixels in
    // that case.
    if (!std::isfinite(aw)) aw = iw;
    if (!std::isfinite(ah)) ah = ih;
    // The smaller of the two ratios, so the whole image fits, and 0 for a negative size. The inner
    // max keeps the upper bound from dropping below the lower one, which std::clamp requires. The
    // sample in 940 by 2080 gives min(0.5, 1) = 0.5: image 940 by 1040, grid at 70, 70 and 800 by
    // 900.
    const double k = std::clamp(aw / iw, 0.0, std::max(0.0, ah / ih));
    XiangqiBoardLayoutV3 layout;
    layout.skin = &skin;
    layout.imageSize = QSizeF(iw * k, ih * k);
    layout.grid.left = (skin.topLeft.x() + skin.bottomLeft.x()) / 2 * k;
    layout.grid.top = (skin.topLeft.y() + skin.topRight.y()) / 2 * k;
    layout.grid.width = skin.gridWidthPx() * k;
    layout.grid.height = skin.gridHeightPx() * k;
    return layout;
}

}  // namespace pelvaro
