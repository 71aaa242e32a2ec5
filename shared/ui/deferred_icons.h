#pragma once

#include <QProxyStyle>

namespace qova {

// The platform's style, whose standard icons are read only when first drawn. Reading one
// makes Qt load every image format plugin (and libjpeg with them) to probe the file, and
// the menu bar asks for its overflow button's icon when it is made, although the button
// shows only on a window too narrow for the menus. The icons drawn are the style's own.
class DeferredIconStyle : public QProxyStyle {
    Q_OBJECT
  public:
    DeferredIconStyle();
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

}  // namespace qova
