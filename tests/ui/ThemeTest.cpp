#include "ui/theme/Theme.h"
#include "present/StatusInfo.h"
#include "present/StatusOrder.h"

#include <gtest/gtest.h>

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
