#pragma once

#include <QIcon>
#include <QPixmap>
#include <QWidget>

namespace qova {

// The QOVA mark, drawn rather than shipped as a picture: `size` in device-independent
// pixels, drawn for the pixel ratio `ratio`.
QPixmap drawLogo(QSize size, qreal ratio = 1.0);

// The program's icon, drawn at every size and pixel ratio.
QIcon logoIcon();

// `base` with a red mark in its top right corner that shows `count` (9+ above nine), inside
// the icon and with its number at every size and scale.
QIcon withNewsMark(const QIcon& base, int count);

// The picture box `Picture1`: shows the logo.
class Logo : public QWidget {
    Q_OBJECT
  public:
    explicit Logo(QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace qova
