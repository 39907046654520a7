/*
 * Checks the small display elements one by one, without a whole application window around them.
 * Most tests run a table of inputs through a static function that turns a value into text, a
 * colour or a number, so nothing has to be painted for them. The label, tooltip, spinner and
 * fitting tests build real widgets instead and depend on their visibility and size. Tests whose
 * expected text depends on the language hold a ScopedLang while they compare.
 */
#include "present/Stability.h"
#include "present/format.h"
#include "support/ScopedLang.h"
#include "ui/artwork/AppIcon.h"
#include "ui/overview/AppTableHeader.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/DayLineChart.h"
#include "ui/widgets/EmptyNote.h"
#include "ui/widgets/ErrorBox.h"
#include "ui/widgets/FittedLabel.h"
#include "ui/widgets/Kpi.h"
#include "ui/widgets/RateText.h"
#include "ui/widgets/Spinner.h"
#include "ui/widgets/TextLabel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QTextDocument>
#include <QToolTip>

namespace {
// Puts the values on consecutive days from `first`: the value at index 2 falls on 3 March 2025
// when no date is given. No values give no points.
DayLineChart::Points pointsOf(std::vector<double> values, QDate first = QDate(2025, 3, 1)) {
    DayLineChart::Points out;
    for (std::size_t i = 0; i < values.size(); ++i)
        out.emplace_back(first.addDays(static_cast<qint64>(i)), values[i]);
    return out;
}
} // namespace

TEST(DayLineChart, AxisRunsFromZeroToTheTopWithRoomAbove) {
    struct Case {
        std::vector<double> values;
        std::optional<double> threshold;
        double top;
    };
    // The top is 15% above the larger of the highest value and the threshold: {1, 4, 2} gives 4.6,
    // and with {0.005, 0.003} the threshold decides. Without a threshold, values that are all
    // zero, all negative or missing give 1, so the axis still has a height to divide by.
    const std::vector<Case> cases = {
        {{1, 4, 2}, std::nullopt, 4 * 1.15},
        {{0, 0, 0}, std::nullopt, 1},
        {{}, std::nullopt, 1},
        {{0.005, 0.003}, kCrashThreshold, kCrashThreshold * 1.15},
        {{0.02}, kCrashThreshold, 0.02 * 1.15},
        {{-3, -1}, std::nullopt, 1},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(DayLineChart::axisTop(pointsOf(c.values), c.threshold), c.top);
}

TEST(DayLineChart, DatesAreWrittenAtEverySixthOfThePoints) {
    const ScopedLang lang(AppLang::en);
    auto indexes = [](std::size_t n) {
        DayLineChart chart(
            pointsOf(std::vector<double>(n, 1.0)), [](double v) { return QString::number(v); }, Theme::green,
            std::nullopt, 220);
        std::vector<int> out;
        for (const auto& [i, text] : chart.dateLabels())
            out.push_back(i);
        return out;
    };
    // The step is a sixth of the number of points, rounded up: 30 points give 5, and 7 points give
    // 2 and so the indexes 0, 2, 4, 6. It is at least 1, which is why three points are all
    // labelled.
    EXPECT_EQ(indexes(30), (std::vector<int>{0, 5, 10, 15, 20, 25}));
    EXPECT_EQ(indexes(3), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(indexes(7), (std::vector<int>{0, 2, 4, 6}));
    EXPECT_TRUE(indexes(0).empty());
    // 5999 points round up to a step of 1000. A sixth of 60000 would be 10000, yet the step stays
    // at 1000, its upper limit.
    EXPECT_EQ(DayLineChart::labelStep(5999), 1000);
    EXPECT_EQ(DayLineChart::labelStep(60000), 1000);

    // An empty value formatter will do here, since the date labels come from the points' dates
    // alone.
    DayLineChart chart(pointsOf({1, 2, 3}, QDate(2025, 3, 7)), {}, Theme::green, std::nullopt, 220);
    EXPECT_EQ(chart.dateLabels().front().second, "7 Mar");
}

TEST(Kpi, LineUnderTheValue) {
    const ScopedLang lang(AppLang::en);
    struct Case {
        std::optional<double> change;
        QString hint, text;
        QColor color;
    };
    // The change is a fraction, so 0.125 reads 12.5%. Zero counts as a rise, and a fall is written
    // without its minus sign because the arrow carries it. A finite change wins over the hint; an
    // infinite, NaN or missing one gives way to the hint, or to a single space when that is empty
    // too.
    const std::vector<Case> cases = {
        {0.125, {}, "▲ 12.5% vs previous period", Theme::green},
        {0.0, {}, "▲ 0.0% vs previous period", Theme::green},
        {-0.25, "hint", "▼ 25.0% vs previous period", Theme::red},
        {std::numeric_limits<double>::infinity(), "Match rate 1.0%", "Match rate 1.0%", Theme::grey},
        {std::nan(""), {}, " ", Theme::grey},
        {std::nullopt, {}, " ", Theme::grey},
    };
    for (const Case& c : cases) {
        const auto [text, color] = Kpi::subLine(c.change, c.hint);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(color, c.color) << text.toStdString();
    }
}

TEST(RateText, ColourAgainstTheThreshold) {
    const std::vector<std::pair<std::optional<double>, QColor>> cases = {
        {std::nullopt, Theme::grey}, {0.0030, Theme::green}, {0.0033, Theme::amber}, {0.0047, Theme::red}};
    // In a failure message -1 stands for the missing rate.
    for (const auto& [rate, color] : cases)
        EXPECT_EQ(RateText::color(rate, kAnrThreshold), color) << rate.value_or(-1);
    const ScopedLang lang(AppLang::en);
    EXPECT_EQ(RateText(std::nullopt, kAnrThreshold).text(), "—");
}

TEST(AppIcon, AddressesAndPlaceholderLetter) {
    // The size is appended only to an address without a query; one that has a "?" is returned
    // unchanged.
    EXPECT_EQ(sizedImage("https://img/x", "w640"), "https://img/x=w640");
    EXPECT_EQ(sizedImage("https://img/x?a=b", "w640"), "https://img/x?a=b");
    AppData a;
    a.app.title = "notes";
    EXPECT_EQ(AppIcon::address(a, 22), "");
    a.iconUrl = "https://img/icon";
    // The size asked for is twice the size drawn: 22 becomes s44.
    EXPECT_EQ(AppIcon::address(a, 22), "https://img/icon=s44");
    EXPECT_EQ(AppIcon::initial("notes"), "N");
    // The initial is the first character as a reader perceives it, not the first code unit. The
    // astronaut is several code points held together by a joiner, and the accent below is a
    // separate code point that must stay with its letter when that is capitalised.
    EXPECT_EQ(AppIcon::initial(QString::fromUtf8("👩‍🚀 Space")), QString::fromUtf8("👩‍🚀"));
    EXPECT_EQ(AppIcon::initial(QString::fromUtf8("e\u0301clair")), QString::fromUtf8("E\u0301"));
    EXPECT_EQ(AppIcon::initial(""), "");
    // Capitals follow the app's language: in Turkish a dotted i becomes a dotted İ, where other
    // languages give I.
    const ScopedLang turkish(AppLang::tr);
    EXPECT_EQ(AppIcon::initial("istanbul"), QString::fromUtf8("İ"));
}

TEST(Labels, OutsideTextIsShownAsWrittenNeverAsMarkup) {
    // An app title, AdMob name or error body that holds markup must not restyle, hide or link anything.
    const QString markup = QStringLiteral("<b>Bold</b> <img src=x> <a href=\"http://x\">link</a>");
    QWidget parent;
    const std::vector<std::pair<const char*, QLabel*>> labels = {
        {"textLabel", textLabel(markup, 13, Theme::text, QFont::Normal, &parent)},
        {"EmptyNote", new EmptyNote(markup, &parent)},
        {"ErrorBox", new ErrorBox(markup, &parent)},
        {"HeadText", new HeadText(markup, &parent)},
    };
    for (const auto& [name, label] : labels) {
        // A QLabel left at its default format guesses from the text whether it is markup, so the
        // format has to be set explicitly.
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << name;
        EXPECT_EQ(label->text(), markup) << name;
    }
}

TEST(Labels, TooltipsShowOutsideTextAsWrittenNeverAsMarkup) {
    // A title within the store's limit: shown as markup, Qt would read the file into the tip.
    const QString title = QStringLiteral("<img src=/dev/zero> <b>Notes</b> & \"Tasks\"");
    Theme::apply(*qApp);
    QWidget window;
    auto* fitted = new FittedLabel(title, 20, 20, Theme::text, QFont::Bold, &window);
    fitted->setGeometry(0, 0, 60, 30); // narrow, so it elides and offers the whole title as its tooltip
    auto* plain = new QWidget(&window);
    plain->setGeometry(0, 40, 60, 30);
    plain->setToolTip(title);
    window.show();
    // Draws the label at once instead of waiting for a paint event, so the tooltip checked next
    // does not depend on timing.
    fitted->grab();
    ASSERT_EQ(fitted->toolTip(), title);
    // One widget sets its own tooltip while fitting its text, the other gets it through plain
    // setToolTip; both must show the title in the same way.
    for (QWidget* w : {static_cast<QWidget*>(fitted), plain}) {
        QToolTip::hideText();
        QHelpEvent help(QEvent::ToolTip, {5, 5}, w->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(w, &help);
        ASSERT_TRUE(QToolTip::isVisible());
        QTextDocument shown;
        // Reads the tip's text as rich text, as Qt would. Only a title that was escaped comes back
        // whole; a raw one would lose its tags here.
        shown.setHtml(QToolTip::text());
        EXPECT_EQ(shown.toPlainText(), title);
    }
    QToolTip::hideText();
}

TEST(Spinner, RunsOnlyWhileItCanBeSeen) {
    QWidget page;
    auto* spinner = new Spinner(16, &page);
    // A child of a page that is not shown yet is not visible itself, so nothing should be running.
    EXPECT_FALSE(spinner->isSpinning());
    page.show();
    EXPECT_TRUE(spinner->isSpinning());
    page.hide(); // as when another page takes its place
    EXPECT_FALSE(spinner->isSpinning());
    page.show();
    // The page is visible this time, so it is the spinner's own hiding that has to stop it.
    spinner->hide();
    EXPECT_FALSE(spinner->isSpinning());
}

TEST(FittedLabel, ShrinksThenElidesButNeverClips) {
    // 26 is the preferred font size and 16 the smallest; text is cut only when it does not fit at
    // 16 either.
    FittedLabel figure(QStringLiteral("$1,234,567.89"), 26, 16, Theme::text, QFont::Bold);
    figure.resize(1000, 40);
    EXPECT_EQ(figure.fitted(), (std::pair<int, QString>{26, "$1,234,567.89"}));
    EXPECT_TRUE(figure.toolTip().isEmpty());
    const int full = QFontMetrics(Theme::font(26, QFont::Bold)).horizontalAdvance(figure.text());
    // Text width grows roughly with the font size, so three quarters of the full width calls for
    // about 19, well between 16 and 26. The text must then shrink without being cut.
    figure.resize(full * 3 / 4, 40);
    const auto [size, text] = figure.fitted();
    EXPECT_LT(size, 26);
    EXPECT_GE(size, 16);
    EXPECT_EQ(text, figure.text()) << "smaller, but whole";
    const auto width = [&figure](int px) {
        return QFontMetrics(Theme::font(px, QFont::Bold)).horizontalAdvance(figure.text());
    };
    // The two checks together pin the size down: the chosen one fits and the next larger one does
    // not.
    EXPECT_LE(width(size), figure.contentsRect().width());
    EXPECT_GT(width(size + 1), figure.contentsRect().width()) << "the largest size that fits";
    // Forty pixels are too few for the thirteen characters even at 16, so the size stops there and
    // the end gives way to an ellipsis.
    figure.resize(40, 40);
    EXPECT_EQ(figure.fitted().first, 16);
    EXPECT_TRUE(figure.fitted().second.endsWith(QString::fromUtf8("…")));
    EXPECT_LE(QFontMetrics(Theme::font(16, QFont::Bold)).horizontalAdvance(figure.fitted().second), 40);
    EXPECT_LT(figure.minimumSizeHint().width(), full / 2) << "layouts may squeeze it";
}
