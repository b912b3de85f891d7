#pragma once

#include "shell/theme.h"

#include <QWidget>

namespace pelvaro {

// A box that paints its own surface (fill, edge, corners) in the theme it is
// shown in: a style sheet set on a container around it (one that makes every
// child's background transparent) cannot take it, as it takes setSurface's.
class SurfaceBox : public QWidget {
public:
    SurfaceBox(const SurfaceRoles& roles, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    SurfaceRoles roles_;
};

}  // namespace pelvaro
