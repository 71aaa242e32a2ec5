#pragma once

#include <QPixmap>
#include <QWidget>

namespace qova {

// The QOVA mark, drawn rather than shipped as a picture.
QPixmap drawLogo(QSize size);

// The picture box `Picture1`: shows the logo.
class Logo : public QWidget {
    Q_OBJECT
  public:
    explicit Logo(QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace qova
