// The style that draws its own icons and group box frames without the platform theme.

#include "shared/ui/deferred_icons.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QMenuBar>
#include <QStyleFactory>
#include <memory>

namespace qova {
namespace {

// The deferred icons are the style's own: the same pictures at every size and state.
TEST(DeferredIconStyle, DrawsTheStylesOwnIcons) {
    const auto style = std::make_unique<DeferredIconStyle>();
    const std::unique_ptr<QStyle> plain(QStyleFactory::create(style->baseStyle()->name()));
    ASSERT_TRUE(plain);
    QMenuBar bar;
    for (const QStyle::StandardPixmap which :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_MessageBoxWarning,
          QStyle::SP_DialogOkButton, QStyle::SP_ArrowDown}) {
        SCOPED_TRACE(which);
        const QIcon deferred = style->standardIcon(which, nullptr, &bar);
        const QIcon own = plain->standardIcon(which, nullptr, &bar);
        EXPECT_EQ(deferred.isNull(), own.isNull());
        EXPECT_EQ(deferred.availableSizes(), own.availableSizes());
        for (const int size : {8, 16, 32}) {
            for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
                EXPECT_EQ(deferred.pixmap(size, mode).toImage(), own.pixmap(size, mode).toImage())
                    << size << ' ' << mode;
            }
        }
        // A copy of the icon draws the same.
        const QIcon copy = deferred;
        EXPECT_EQ(copy.pixmap(16).toImage(), own.pixmap(16).toImage());
    }
}

// The group box frame that the style draws itself is the base style's to the pixel, with and
// without a title or a check box, flat or not, at any size.
TEST(DeferredIconStyle, DrawsTheStylesOwnGroupBoxFrames) {
    const auto style = std::make_unique<DeferredIconStyle>();
    const std::unique_ptr<QStyle> plain(QStyleFactory::create(style->baseStyle()->name()));
    ASSERT_TRUE(plain);
    struct Case {
        const char* title;
        bool checkable, flat;
        QSize size;
    } cases[] = {
        {"Title", false, false, {160, 90}}, {"", false, false, {160, 90}},
        {"", true, false, {160, 90}},       {"Title", true, false, {40, 30}},
        {"Title", false, true, {160, 90}},  {"", false, false, {400, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << '"' << c.title << "\" checkable " << c.checkable << " flat " << c.flat
                     << ' ' << c.size.width() << 'x' << c.size.height());
        const auto draw = [&](QStyle* with) {
            QGroupBox box(QString::fromLatin1(c.title));
            box.setStyle(with);
            box.setCheckable(c.checkable);
            box.setFlat(c.flat);
            box.resize(c.size);
            return box.grab().toImage();
        };
        EXPECT_EQ(draw(style.get()), draw(plain.get()));
    }
}

}  // namespace
}  // namespace qova
