#include "appstore/AppStoreRules.h"

#include <gtest/gtest.h>

namespace {

// A report line from cells; the header and the rows share the layout.
std::string line(std::initializer_list<std::string_view> cells) {
    std::string out;
    for (std::string_view c : cells)
        out += (out.empty() ? "" : "\t") + std::string(c);
    return out;
}

const QDate kTo(2025, 3, 10);

} // namespace

TEST(AppStoreRules, SalesReportRowsAreReadByColumnName) {
    const std::string header = line({"Provider", "Product Type Identifier", "Units", "Developer Proceeds",
                                     "Country Code", "Apple Identifier"});
    const std::string report = header + "\n" +                                           //
                               line({"APPLE", "1F", "3.0", "0", "US", "111"}) + "\r\n" + //
                               line({"APPLE", "7F", "50", "0", "US", "111"}) + "\r" +    // an update
                               line({"APPLE", "1", "2.5", "0", " TR ", "111"}) + "\n" +  //
                               "   \t  \n\n" +                                           //
                               line({"APPLE", "F1", "-2.5", "0", "DE", "222"}) + "\n" +  //
                               line({"APPLE", "1T", "many", "0", "JP", "222"}) + "\n" +  //
                               line({"APPLE", "IA1", "4", "1.99", "US", "333"}) + "\n" + //
                               line({"APPLE", "1F", "7"});                               // cut short
    const std::vector<IosSale> expected = {
        {"111", "US", 3}, {"111", "TR", 3}, {"222", "DE", -3}, {"222", "JP", 0}, {"", "", 7}};
    EXPECT_EQ(parseSalesReport(report), expected);

    // Same rows, other column order, extra columns.
    const std::string shuffled =
        line({"Apple Identifier", "Title", "Units", "Country Code", "Product Type Identifier"}) + "\n" +
        line({"111", "Notes", "1", "US", "1F"}) + "\n";
    EXPECT_EQ(parseSalesReport(shuffled), (std::vector<IosSale>{{"111", "US", 1}}));
}

TEST(AppStoreRules, SalesReportWithoutItsColumnsHasNoRows) {
    EXPECT_TRUE(parseSalesReport("").empty());
    EXPECT_TRUE(parseSalesReport(line({"Product Type Identifier", "Units", "Country Code"}) + "\n" +
                                 line({"1F", "5", "US"}))
                    .empty());
    EXPECT_TRUE(
        parseSalesReport(line({"Product Type Identifier", "Apple Identifier"}) + "\n" + line({"1F", "1"}))
            .empty());
    // Without a country column the rows still count, for no country.
    EXPECT_EQ(parseSalesReport(line({"Product Type Identifier", "Units", "Apple Identifier"}) + "\n" +
                               line({"1F", "5", "111"})),
              (std::vector<IosSale>{{"111", "", 5}}));
}

TEST(AppStoreRules, UnitsOutOfRangeCountAsNothing) {
    const std::string header = line({"Product Type Identifier", "Units", "Apple Identifier"}) + "\n";
    for (const char* units : {"nan", "inf", "-inf", "1e400", "1e19", "0x10", "--1", "+"})
        EXPECT_EQ(parseSalesReport(header + line({"1F", units, "1"}))[0].units, 0) << units;
    EXPECT_EQ(parseSalesReport(header + line({"1F", "+4", "1"}))[0].units, 4);
    EXPECT_EQ(parseSalesReport(header + line({"1F", "1e3", "1"}))[0].units, 1000);
}

TEST(AppStoreRules, LatestTwoDaysAreAlwaysFetched) {
    const OrderedMap<SharedList<IosSale>> cached = {
        {"2025-03-10", {}}, {"2025-03-09", {}}, {"2025-03-07", {}}, {"2025-03-06", {}}};
    EXPECT_EQ(salesDaysToFetch(cached, QDate(2025, 3, 6), kTo),
              (std::vector<QDate>{QDate(2025, 3, 8), QDate(2025, 3, 9), kTo}));
    EXPECT_EQ(salesDaysToFetch({}, QDate(2025, 3, 9), kTo), (std::vector<QDate>{QDate(2025, 3, 9), kTo}));
    EXPECT_TRUE(salesDaysToFetch(cached, QDate(2025, 3, 11), kTo).empty());
}

TEST(AppStoreRules, InstallsPerDayAndCountryOfOneApp) {
    const OrderedMap<SharedList<IosSale>> sales = {
        {"2025-03-09", {{"111", "US", 4}, {"222", "US", 9}, {"111", "TR", 1}}},
        {"2025-03-07", {{"111", "TR", 5}}},
        {"2025-03-08", {{"222", "DE", 2}}},
        {"2025-02-01", {{"111", "US", 100}}}, // before the period
        {"not a day", {{"111", "US", 100}}},
        {"2025-03-11", {{"111", "US", 100}}}, // after the period
    };
    const auto [days, countries] = iosInstalls(sales, "111", QDate(2025, 3, 1), kTo);
    EXPECT_EQ(days,
              (std::vector<InstallDay>{
                  {QDate(2025, 3, 7), 5, 0, 0}, {QDate(2025, 3, 8), 0, 0, 0}, {QDate(2025, 3, 9), 5, 0, 0}}));
    EXPECT_EQ(countries, (std::vector<CountryInstalls>{{"TR", 6, 0}, {"US", 4, 0}}));
}

TEST(AppStoreRules, StatusFromVersionStates) {
    const std::pair<std::vector<std::string>, AppStatus> cases[] = {
        {{"PREPARE_FOR_SUBMISSION", "READY_FOR_SALE"}, AppStatus::live},
        {{"REJECTED", "READY_FOR_DISTRIBUTION"}, AppStatus::live},
        {{"PREPARE_FOR_SUBMISSION"}, AppStatus::draft},
        {{}, AppStatus::draft},
        {{"WAITING_FOR_REVIEW", "REJECTED"}, AppStatus::pending},
        {{"IN_REVIEW"}, AppStatus::pending},
        {{"PENDING_DEVELOPER_RELEASE"}, AppStatus::pending},
        {{"ACCEPTED"}, AppStatus::pending},
        {{"METADATA_REJECTED", "WAITING_FOR_REVIEW"}, AppStatus::rejected},
        {{"INVALID_BINARY"}, AppStatus::rejected},
        {{"DEVELOPER_REMOVED_FROM_SALE"}, AppStatus::removed},
        {{"REPLACED_WITH_NEW_VERSION"}, AppStatus::removed},
        {{"SOMETHING_NEW"}, AppStatus::draft},
    };
    for (const auto& [states, status] : cases)
        EXPECT_EQ(statusFromAppStore(states), status) << (states.empty() ? "none" : states.front());
}
