#pragma once

#include <QPixmap>
#include <QProxyStyle>

namespace qova {

// The platform's style, whose standard icons are read only when first drawn. Reading one
// makes Qt load every image format plugin (and libjpeg with them) to probe the file, and
// the menu bar asks for its overflow button's icon when it is made, although the button
// shows only on a window too narrow for the menus. The icons drawn are the style's own.
// Fusion's group box frame is a picture that Fusion reads without naming its format, which
// likewise loads every plugin; it is drawn here from the same picture read as what it is.
class DeferredIconStyle : public QProxyStyle {
    Q_OBJECT
  public:
    DeferredIconStyle();
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;

  private:
    mutable QPixmap groupBoxFrame_;
};

}  // namespace qova
