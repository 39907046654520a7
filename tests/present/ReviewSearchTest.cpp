#include "present/ReviewSearch.h"
#include "present/ReviewIndexes.h"
#include "present/ReviewPool.h"
#include "support/ScopedLang.h"
#include "support/TaskWait.h"

#include <gtest/gtest.h>

namespace {
Review said(std::string id, std::string text, std::string author = "",
            std::optional<std::string> reply = {}) {
    ReviewFields r;
    r.id = std::move(id);
    r.text = std::move(text);
    r.author = std::move(author);
    r.reply = std::move(reply);
    return Review(r);
}

const std::vector<Review>& corpus() {
    static const std::vector<Review> reviews = {
        said("tr1", "Harika uygulama, çok güzel! İşime yarıyor.", "Ayşe Yılmaz"),
        said("tr2", "Güncellemeden sonra AÇILMIYOR, lütfen düzeltin", "Mehmet Öztürk",
             "Düzelttik, teşekkürler"),
        said("tr3", "ISPARTA'dan selamlar; şarj çabuk bitiyor", "İbrahim Çelik"),
        said("en1", "Great café finder. Love it", "Sarah O'Neil"),
        said("en2", "Crashes when I open settings", "John Smith", "Fixed in version 2.1, thanks!"),
        said("en3", "Na\xC3\xAFve design but CAFE\xCC\x81 list is handy 👍", "Li Wei"),
        said("emoji", "😀🔥", ""),
    };
    return reviews;
}

std::vector<std::string> found(const ReviewIndex& index, const std::string& query) {
    const ReviewBits bits = index.matches(searchWords(query));
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < corpus().size(); ++i)
        if (bits.test(i)) ids.push_back(corpus()[i].id());
    return ids;
}
} // namespace

TEST(ReviewSearch, FindsWordsAsATurkishOrEnglishReaderExpects) {
    using Ids = std::vector<std::string>;
    const struct {
        const char* query;
        Ids ids;
    } cases[] = {
        {"isime", {"tr1"}},         // İ and ş typed without their marks
        {"İŞİME", {"tr1"}},         // upper case with Turkish letters
        {"acilmiyor", {"tr2"}},     // AÇILMIYOR: dotless I and cedilla
        {"Isparta", {"tr3"}},       // ISPARTA'dan: the apostrophe ends the word
        {"ıspar", {"tr3"}},         // a dotless ı finds I
        {"cafe", {"en1", "en3"}},   // composed é and e with a combining accent
        {"CAFÉ", {"en1", "en3"}},   //
        {"naive", {"en3"}},         // ï
        {"guz", {"tr1"}},           // the start of a word: "güzel"
        {"uzel", {}},               // not the middle of one
        {"teşekkür", {"tr2"}},      // the reply is searched
        {"fixed version", {"en2"}}, // every word, anywhere in text or reply
        {"fixed zebra", {}},        //
        {"ozturk", {"tr2"}},        // the author is searched
        {"celik ibrahim", {"tr3"}}, //
        {"o neil", {"en1"}},        // O'Neil is two words
        {"zebra", {}},              // no hits
        {"😀", {"tr1", "tr2", "tr3", "en1", "en2", "en3", "emoji"}}, // no word at all: every review
    };
    const ReviewIndex index(corpus());
    for (const auto lang : {AppLang::tr, AppLang::en}) {
        const ScopedLang language(lang);
        for (const auto& c : cases)
            EXPECT_EQ(found(index, c.query), c.ids) << c.query;
    }
}

TEST(ReviewSearch, HighlightsThePartOfEachWordTheQueryCovers) {
    const struct {
        const char* shown;
        const char* query;
        std::vector<std::pair<int, int>> hits;
    } cases[] = {
        {"Güzel ve GÜZELLİK", "guz", {{0, 3}, {9, 12}}},
        {"CAFE\xCC\x81 au lait", "cafe", {{0, 5}}}, // the accent goes with its letter
        {"İşime yarıyor", "isi yar", {{0, 3}, {6, 9}}},
        {"Straße", "strass", {{0, 5}}}, // ß folds to two letters
        {"nothing here", "zebra", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(searchHits(QString::fromUtf8(c.shown), searchWords(c.query)), c.hits) << c.shown;
}

namespace {
AppData appWith(std::string package, StorePlatform platform, std::vector<Review> reviews) {
    AppData a;
    a.app.packageName = std::move(package);
    a.app.platform = platform;
    a.reviews = std::move(reviews);
    return a;
}

Review rated(std::string id, int stars, QDate day, std::optional<std::string> language = {},
             std::optional<std::string> version = {}, bool answered = false) {
    ReviewFields r;
    r.id = std::move(id);
    r.stars = stars;
    r.time = DateTime::localFromWall(day, 12, 0, 0);
    r.language = std::move(language);
    r.appVersion = std::move(version);
    if (answered) r.reply = "Thanks";
    return Review(r);
}

std::vector<std::string> ids(const ReviewPool& pool, const std::vector<ReviewPool::Ref>& refs) {
    std::vector<std::string> out;
    for (const auto ref : refs)
        out.push_back(pool.review(ref).id());
    return out;
}
} // namespace

TEST(ReviewPool, FiltersAndSortsTheReviewsOfEveryApp) {
    const QDate d(2025, 6, 1);
    // Each app's reviews newest first, as they are stored.
    const AppData play = appWith("com.play", StorePlatform::android,
                                 {rated("p1", 5, d.addDays(9), "tr_TR", "2.1"),
                                  rated("p2", 1, d.addDays(5), "en", "2.0", true),
                                  rated("p3", 3, d.addDays(1), "en-GB", "2.0")});
    const AppData ios =
        appWith("123", StorePlatform::ios,
                {rated("i1", 1, d.addDays(7), "TUR"), rated("i2", 4, d.addDays(3), "USA", {}, true)});
    const ReviewPool pool({&play, &ios});
    using Ids = std::vector<std::string>;
    auto with = [](auto change) {
        ReviewFilter f;
        change(f);
        return f;
    };
    const struct {
        const char* what;
        ReviewFilter filter;
        Ids ids;
    } cases[] = {
        {"newest first across apps", {}, {"p1", "i1", "p2", "i2", "p3"}},
        {"oldest", with([](auto& f) { f.sort = ReviewSort::oldest; }), {"p3", "i2", "p2", "i1", "p1"}},
        {"lowest, newest among equals",
         with([](auto& f) { f.sort = ReviewSort::lowest; }),
         {"i1", "p2", "p3", "i2", "p1"}},
        {"highest", with([](auto& f) { f.sort = ReviewSort::highest; }), {"p1", "i2", "p3", "i1", "p2"}},
        {"one star", with([](auto& f) { f.stars = 1; }), {"i1", "p2"}},
        {"unanswered", with([](auto& f) { f.answered = Answered::unanswered; }), {"p1", "i1", "p3"}},
        {"answered", with([](auto& f) { f.answered = Answered::answered; }), {"p2", "i2"}},
        {"one app", with([](auto& f) { f.app = "123"; }), {"i1", "i2"}},
        {"App Store", with([](auto& f) { f.store = StorePlatform::ios; }), {"i1", "i2"}},
        {"Play", with([](auto& f) { f.store = StorePlatform::android; }), {"p1", "p2", "p3"}},
        {"language", with([](auto& f) { f.language = "en"; }), {"p2", "p3"}},
        {"country from both stores", with([](auto& f) { f.country = "TR"; }), {"p1", "i1"}},
        {"version", with([](auto& f) { f.version = "2.0"; }), {"p2", "p3"}},
        {"days, both ends included",
         with([&](auto& f) {
             f.from = d.addDays(3);
             f.to = d.addDays(7);
         }),
         {"i1", "p2", "i2"}},
        {"unanswered one-star lowest",
         with([](auto& f) {
             f.stars = 1;
             f.answered = Answered::unanswered;
         }),
         {"i1"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ids(pool, pool.select(c.filter, {})), c.ids) << c.what;

    EXPECT_EQ(pool.languages(), (std::vector<std::string>{"en", "tr"}));
    EXPECT_EQ(pool.countries(), (std::vector<std::string>{"GB", "TR", "US"}));
    EXPECT_EQ(pool.versions(), (std::vector<std::string>{"2.0", "2.1"}));
}

TEST(ReviewPool, SearchesWithEachAppsIndexAndFindsNothingWhereThereIsNone) {
    const QDate d(2025, 6, 1);
    ReviewFields a = rated("a", 5, d.addDays(2)).fields();
    a.text = "Çok güzel";
    ReviewFields b = rated("b", 2, d.addDays(1)).fields();
    b.text = "Güzel değil";
    const AppData first = appWith("one", StorePlatform::android, {a, b});
    ReviewFields c = rated("c", 4, d.addDays(3)).fields();
    c.text = "guzel";
    const AppData second = appWith("two", StorePlatform::android, {c});
    const ReviewPool pool({&first, &second});
    ReviewFilter f;
    f.query = QStringLiteral("GÜZEL");
    const auto one = std::make_shared<const ReviewIndex>(first.reviews.items());
    const auto two = std::make_shared<const ReviewIndex>(second.reviews.items());
    EXPECT_EQ(ids(pool, pool.select(f, {one, two})), (std::vector<std::string>{"c", "a", "b"}));
    f.stars = 2;
    EXPECT_EQ(ids(pool, pool.select(f, {one, two})), (std::vector<std::string>{"b"}));
    f.stars.reset();
    // An index not yet built, or built for other reviews, gives no hits rather than wrong ones.
    EXPECT_EQ(ids(pool, pool.select(f, {one, nullptr})), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(ids(pool, pool.select(f, {one, one})), (std::vector<std::string>{"a", "b"}));
}

TEST(ReviewIndexes, ARecordedReplyIsSearchedWithTheIndexBeforeUntilItsOwnIsBuilt) {
    ReviewIndexes indexes;
    const AppData before =
        appWith("p", StorePlatform::android, {said("a", "great app"), said("b", "slow sync")});
    indexes.prepare({&before});
    ASSERT_TRUE(waitUntil([&] { return indexes.find(before) != nullptr; }));
    const auto old = indexes.find(before);

    const AppData answered = appWith("p", StorePlatform::android,
                                     {said("a", "great app"), said("b", "slow sync", "", "Fixed in 2.1")});
    EXPECT_EQ(indexes.find(answered), nullptr);
    EXPECT_EQ(indexes.findOrPrevious(answered), old);
    // New reviews shift the positions: the old index would point at the wrong ones.
    const AppData grown = appWith("p", StorePlatform::android,
                                  {said("c", "new"), said("a", "great app"), said("b", "slow sync")});
    EXPECT_EQ(indexes.findOrPrevious(grown), nullptr);

    indexes.prepare({&answered});
    // Under way, unless a busy machine let the build end before the call returned: then it is there.
    EXPECT_TRUE(indexes.building() != (indexes.find(answered) != nullptr));
    ASSERT_TRUE(waitUntil([&] { return indexes.find(answered) != nullptr; }));
    EXPECT_FALSE(indexes.building());
    EXPECT_TRUE(indexes.find(answered)->matches(searchWords("fixed")).test(1));
    EXPECT_EQ(indexes.find(before), nullptr);
}
