#include "ui/theme/Theme.h"
#include "present/StatusInfo.h"
#include "present/StatusOrder.h"
#include "ui/theme/Icons.h"

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

// Text in every meaning colour reads on every ground of every look (WCAG AA, 4.5:1).
TEST(Theme, MeaningAndStatusColoursReadOnEveryGroundOfEveryLook) {
    struct Named {
        const char* name;
        QColor color;
    };
    for (const Theme::Look look :
         {Theme::Look{Theme::Scheme::dark, false}, Theme::Look{Theme::Scheme::light, false},
          Theme::Look{Theme::Scheme::dark, true}, Theme::Look{Theme::Scheme::light, true}}) {
        Theme::use(look);
        const std::string which = std::string(look.scheme == Theme::Scheme::dark ? "dark" : "light") +
                                  (look.highContrast ? ", high contrast" : "");
        std::vector<Named> colours = {
            {"text", Theme::text}, {"grey", Theme::grey}, {"green", Theme::green},  {"amber", Theme::amber},
            {"red", Theme::red},   {"blue", Theme::blue}, {"purple", Theme::purple}};
        for (const AppStatus status : kStatusOrder)
            colours.push_back({"a status", Theme::readable(QColor::fromRgba(statusInfo(status).color))});
        for (const auto& [name, colour] : colours)
            for (const QColor& ground : {Theme::background, Theme::surface, Theme::raised})
                EXPECT_GE(Theme::contrast(colour, ground), 4.5)
                    << which << ": " << name << " " << colour.name().toStdString() << " on "
                    << ground.name().toStdString();
    }
    Theme::use({});
    EXPECT_EQ(Theme::text, QColor(0xE6, 0xED, 0xF3)); // the dark look is back as the other tests expect
}

// Icons are drawn from the bundled font, whatever the desktop has installed, in the middle of their box.
TEST(Theme, IconsAreDrawnCentredInTheirBox) {
    for (const Icon icon : {Icon::close, Icon::checkCircle, Icon::error})
        for (const int size : {14, 18, 24, 40}) {
            const QImage image = Icons::pixmap(icon, size, Qt::white).toImage();
            int left = size, right = -1, top = size, bottom = -1;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qAlpha(image.pixel(x, y)) > 128) {
                        left = std::min(left, x), right = std::max(right, x);
                        top = std::min(top, y), bottom = std::max(bottom, y);
                    }
            const std::string which = std::to_string(int(icon)) + " at " + std::to_string(size);
            ASSERT_GE(right, 0) << which << ": nothing drawn";
            // Most of the box, and as much room on each side.
            EXPECT_GE(right - left + 1, size / 2) << which;
            EXPECT_NEAR((left + right + 1) / 2.0, size / 2.0, 1.0) << which;
            EXPECT_NEAR((top + bottom + 1) / 2.0, size / 2.0, 1.0) << which;
        }
}

// A translucent colour laid over a ground ahead of painting looks as the colour painted over it does.
TEST(Theme, ALaidOverColourIsWhatPaintingTheTranslucentOneGives) {
    for (const double opacity : {0.0, 0.07, 0.35, 1.0})
        for (const QColor& ground : {QColor(13, 17, 23), QColor(255, 255, 255)}) {
            QImage painted(1, 1, QImage::Format_ARGB32_Premultiplied);
            painted.fill(ground);
            QPainter(&painted).fillRect(0, 0, 1, 1, Theme::alpha(Theme::blue, opacity));
            const QColor want = painted.pixelColor(0, 0), got = Theme::over(Theme::blue, opacity, ground);
            EXPECT_EQ(got.alpha(), 255);
            for (const auto& [a, b] : {std::pair(want.red(), got.red()), std::pair(want.green(), got.green()),
                                       std::pair(want.blue(), got.blue())})
                EXPECT_NEAR(a, b, 1) << opacity << " over " << ground.name().toStdString();
        }
}

// A button's icon is drawn when first shown, never larger than it was made for, greyed when disabled.
TEST(Theme, ButtonIconsAreDrawnAtTheSizeAskedForUpToTheirOwn) {
    const QIcon icon = Icons::icon(Icon::close, 18, Qt::white);
    EXPECT_EQ(icon.actualSize(QSize(64, 64)), QSize(18, 18));
    EXPECT_EQ(icon.pixmap(QSize(64, 64)).size(), QSize(18, 18));
    EXPECT_EQ(icon.pixmap(QSize(12, 12)).size(), QSize(12, 12));
    const auto strongest = [](const QImage& image) {
        QColor out(Qt::black);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) == 255 && image.pixelColor(x, y).value() > out.value())
                    out = image.pixelColor(x, y);
        return out;
    };
    EXPECT_EQ(strongest(icon.pixmap(QSize(18, 18)).toImage()), QColor(Qt::white));
    const QColor disabled = strongest(icon.pixmap(QSize(18, 18), QIcon::Disabled).toImage());
    EXPECT_LT(disabled.value(), 200);
    EXPECT_GT(disabled.value(), 0) << "nothing drawn";
}
