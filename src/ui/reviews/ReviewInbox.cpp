/*
 * Keeps the filter controls and a ReviewList in step, with the list's filter as the one that
 * counts. A change of a control goes through chosen(), which reads the controls into a filter, and
 * choose(), which hands it to the list and has showChoices() write the result back. While code
 * fills or sets the combos and dates, filling_ is true, so that their signals do not start another
 * round. A new snapshot comes in by showMetrics(), which fills the apps at once and leaves
 * languages, countries and versions until one of those combos is used.
 */
#include "ui/reviews/ReviewInbox.h"

#include "present/format.h"
#include "ui/reviews/ReviewList.h"
#include "ui/reviews/ReviewModel.h"
#include "ui/reviews/ReviewViews.h"
#include "ui/reviews/StarChips.h"
#include "ui/theme/Text.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/FlowLayout.h"
#include "ui/widgets/SegmentedControl.h"

#include <QComboBox>
#include <QDateEdit>
#include <QVBoxLayout>

namespace {
// Lengths in days, today included. The same numbers are the combo's data, so chosen() and
// showChoices() work with them directly.
constexpr int kPresets[] = {7, 30, 90, 365};
// Negative, so it cannot be taken for a number of days or for the 0 of "any time".
constexpr int kCustom = -1;

// A combo box whose choices are made only once it is used: the reviews' languages, countries and versions
// take longer to gather than the rest of the inbox takes to show.
class LazyCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    // Runs before each popup, focus and wheel turn, so it has to be cheap when repeated;
    // fillChoices() returns at once when its work is done.
    std::function<void()> beforeUse;

    void showPopup() override {
        use();
        QComboBox::showPopup();
    }

protected:
    // The keyboard can change a combo without opening it, so the choices must be there as soon as
    // it has the focus.
    void focusInEvent(QFocusEvent* e) override {
        use();
        QComboBox::focusInEvent(e);
    }
    // The wheel may turn over a combo that was never focused or opened.
    void wheelEvent(QWheelEvent* e) override {
        use();
        QComboBox::wheelEvent(e);
    }

private:
    void use() {
        if (beforeUse) beforeUse();
    }
};

// Newest first: 2.10.0 before 2.9.1.
bool newerVersion(const std::string& a, const std::string& b) {
    const QList<QStringView> x = QStringView(qs(a)).split(u'.'), y = QStringView(qs(b)).split(u'.');
    for (qsizetype i = 0; i < std::min(x.size(), y.size()); ++i) {
        bool okX = false, okY = false;
        const long long nx = x[i].toLongLong(&okX), ny = y[i].toLongLong(&okY);
        if (okX && okY && nx != ny) return nx > ny;
        if (!(okX && okY) && x[i] != y[i]) return x[i].compare(y[i]) > 0;
    }
    return x.size() > y.size();
}

template <class Combo = QComboBox> Combo* combo(const QString& name, QWidget* parent) {
    auto* c = new Combo(parent);
    c->setAccessibleName(name);
    c->setToolTip(name);
    // The combo grows with its longest choice; the maximum below keeps a long app title from
    // taking over the row.
    c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    c->setMaximumWidth(240);
    return c;
}

QDateEdit* dateEdit(const QString& name, QWidget* parent) {
    auto* d = new QDateEdit(parent);
    d->setAccessibleName(name);
    d->setToolTip(name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return d;
}

// Sets the choice whose data is `value`, or the first ("all") when there is none.
void select(QComboBox* c, const QVariant& value) {
    const int at = c->findData(value);
    c->setCurrentIndex(at < 0 ? 0 : at);
}

// The chosen value, none for "all".
std::optional<std::string> chosenText(const QComboBox* c) {
    const QString v = c->currentData().toString();
    // The "all" entries made by refill() carry an empty string as their data.
    if (v.isEmpty()) return std::nullopt;
    return v.toStdString();
}
} // namespace

ReviewFilter ReviewInbox::defaults() {
    ReviewFilter f;
    f.answered = Answered::unanswered;
    return f;
}

ReviewInbox::ReviewInbox(DashboardController& controller, ReviewViews& views, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 0);
    column->setSpacing(12);

    auto* first = new QWidget(this);
    first->setObjectName(QStringLiteral("inboxStars"));
    auto* flow = new FlowLayout(8, 8, first);
    // chosen() does not read the star chips but carries over the stars of the list's filter, so
    // the new value is put in here.
    stars_.emplace(*flow, first, QStringLiteral("inboxStar"), [this](std::optional<int> stars) {
        ReviewFilter f = chosen();
        f.stars = stars;
        choose(f);
    });
    answered_ = new SegmentedControl(first);
    answered_->setObjectName(QStringLiteral("inboxAnswered"));
    answered_->setAccessibleName(tr2("Cevap durumu", "Answer"));
    // The order matters: chosen() and showChoices() know the segments by index, 0 for unanswered,
    // 1 for answered and 2 for both.
    answered_->addSegment(tr2("Cevaplanmamış", "Unanswered"));
    answered_->addSegment(tr2("Cevaplanmış", "Answered"));
    answered_->addSegment(tr2("Hepsi", "Both"));
    connect(answered_, &SegmentedControl::chosen, this, [this] { choose(chosen()); });
    flow->addWidget(answered_);
    column->addWidget(first);

    auto* second = new QWidget(this);
    second->setObjectName(QStringLiteral("inboxFilters"));
    auto* row = new FlowLayout(8, 8, second);
    app_ = combo(tr2("Uygulama", "App"), second);
    store_ = combo(tr2("Mağaza", "Store"), second);
    // The data 0, 1 and 2 are mapped to a store, and back, in chosen() and showChoices().
    store_->addItem(tr2("Tüm mağazalar", "All stores"), 0);
    store_->addItem(QStringLiteral("Google Play"), 1);
    store_->addItem(QStringLiteral("App Store"), 2);
    const auto lazy = [this, second](const QString& name, const char* objectName) {
        auto* c = combo<LazyCombo>(name, second);
        c->setObjectName(QString::fromLatin1(objectName));
        c->beforeUse = [this] { fillChoices(); };
        return c;
    };
    language_ = lazy(tr2("Dil", "Language"), "inboxLanguage");
    country_ = lazy(tr2("Ülke", "Country"), "inboxCountry");
    version_ = lazy(tr2("Sürüm", "Version"), "inboxVersion");
    period_ = combo(tr2("Tarih", "Date"), second);
    period_->addItem(tr2("Her zaman", "Any time"), 0);
    for (int days : kPresets)
        period_->addItem(tr2("Son %1 gün", "Last %1 days").arg(days), days);
    period_->addItem(tr2("Tarih aralığı…", "Date range…"), kCustom);
    from_ = dateEdit(tr2("Başlangıç günü", "First day"), second);
    to_ = dateEdit(tr2("Bitiş günü", "Last day"), second);
    sort_ = combo(tr2("Sıralama", "Order"), second);
    sort_->addItem(tr2("En yeni", "Newest"), static_cast<int>(ReviewSort::newest));
    sort_->addItem(tr2("En eski", "Oldest"), static_cast<int>(ReviewSort::oldest));
    sort_->addItem(tr2("En düşük puan", "Lowest rated"), static_cast<int>(ReviewSort::lowest));
    sort_->addItem(tr2("En yüksek puan", "Highest rated"), static_cast<int>(ReviewSort::highest));
    for (QComboBox* c : {app_, store_, language_, country_, version_, period_, sort_}) {
        // This signal also comes when code clears, fills or sets a combo. Without the check,
        // chosen() would read controls that are only half set and change the filter.
        connect(c, &QComboBox::currentIndexChanged, this, [this] {
            if (!filling_) choose(chosen());
        });
        row->addWidget(c);
    }
    for (QDateEdit* d : {from_, to_}) {
        connect(d, &QDateEdit::dateChanged, this, [this] {
            if (!filling_) choose(chosen());
        });
        row->addWidget(d);
    }
    // The period is chosen before the dates, the order before the list: the flow shows them so.
    row->removeWidget(sort_);
    row->addWidget(sort_);
    column->addWidget(second);

    // Made after the controls, since showChoices(), which answers its filterChanged signal,
    // touches all of them. The signal also comes when the search in the list changes the filter.
    list_ = new ReviewList(controller, views, ReviewViews::kInbox, true, defaults(), this);
    list_->setObjectName(QStringLiteral("inboxList"));
    connect(list_, &ReviewList::appRequested, this, &ReviewInbox::openApp);
    connect(list_, &ReviewList::messageRaised, this, &ReviewInbox::messageRaised);
    connect(list_, &ReviewList::filterChanged, this, &ReviewInbox::showChoices);
    column->addWidget(list_, 1);
}

// The metrics must not be null. The list gets its data first, because fillApps() reads the apps
// from the list's pool; the flag is cleared before showChoices(), which then puts just the current
// choice into the lazy combos.
void ReviewInbox::showMetrics(std::shared_ptr<const Metrics> metrics) {
    std::vector<const AppData*> apps;
    // The pointers lead into the snapshot, so they are handed over together with the shared
    // pointer to its metrics.
    for (const AppData& app : metrics->snapshot().apps)
        apps.push_back(&app);
    list_->show(std::move(metrics), std::move(apps));
    fillApps();
    choicesMade_ = false;
    showChoices();
}

namespace {
// The combo's choices: "all" and the given ones, the current choice kept when it is still there.
void refill(QComboBox* c, const QString& all, const std::vector<std::pair<QString, QString>>& items) {
    // Read before clear(), which loses it. Callers set filling_ first, as clearing and adding both
    // change the current index.
    const QVariant current = c->currentData();
    c->clear();
    c->addItem(all, QString());
    for (const auto& [label, value] : items)
        c->addItem(label, value);
    select(c, current);
}

QString allLanguages() {
    return tr2("Tüm diller", "All languages");
}
QString allCountries() {
    return tr2("Tüm ülkeler", "All countries");
}
QString allVersions() {
    return tr2("Tüm sürümler", "All versions");
}
} // namespace

void ReviewInbox::fillApps() {
    filling_ = true;
    std::vector<std::pair<QString, QString>> apps;
    // The mark in the label tells apart an app's entries for the two platforms when the titles are
    // the same; the filter gets the package name.
    for (const AppData* a : list_->model().pool().apps())
        apps.emplace_back(qs(a->app.title) +
                              (a->app.platform == StorePlatform::ios ? QStringLiteral(" (iOS)") : QString()),
                          qs(a->app.packageName));
    refill(app_, tr2("Tüm uygulamalar", "All apps"), apps);
    filling_ = false;
}

void ReviewInbox::fillChoices() {
    // Once per snapshot: showMetrics() clears the flag.
    if (choicesMade_) return;
    choicesMade_ = true;
    filling_ = true;
    const ReviewPool& pool = list_->model().pool();
    std::vector<std::pair<QString, QString>> languages, countries, versions;
    for (const std::string& l : pool.languages())
        languages.emplace_back(languageName(l), qs(l));
    for (const std::string& c : pool.countries())
        countries.emplace_back(countryName(c), qs(c));
    for (auto* list : {&languages, &countries})
        std::sort(list->begin(), list->end(), [](const auto& a, const auto& b) {
            // Sorted by the name shown, in the order of the user's locale, not by the code behind
            // it.
            return QString::localeAwareCompare(a.first, b.first) < 0;
        });
    std::vector<std::string> known = pool.versions();
    std::sort(known.begin(), known.end(), newerVersion);
    for (const std::string& v : known)
        versions.emplace_back(qs(v), qs(v));
    // Opening a combo does not change the filter: the current choice is found again among the full
    // set, and filling_ holds back the signals meanwhile.
    refill(language_, allLanguages(), languages);
    refill(country_, allCountries(), countries);
    refill(version_, allVersions(), versions);
    filling_ = false;
}

// Writes the list's filter into every control. A way out before the end would leave filling_ set,
// and the combos and dates would no longer change the filter.
void ReviewInbox::showChoices() {
    filling_ = true;
    const ReviewFilter& f = list_->filter();
    stars_->show(f.stars);
    answered_->setCurrent(f.answered == Answered::unanswered ? 0 : f.answered == Answered::answered ? 1 : 2);
    select(app_, f.app ? qs(*f.app) : QString());
    select(store_, !f.store ? 0 : *f.store == StorePlatform::ios ? 2 : 1);
    if (!choicesMade_) {
        // Until the choices are made, the current one alone stands for them.
        auto one = [](const std::optional<std::string>& v, QString label) {
            std::vector<std::pair<QString, QString>> items;
            if (v) items.emplace_back(std::move(label), qs(*v));
            return items;
        };
        refill(language_, allLanguages(),
               one(f.language, f.language ? languageName(*f.language) : QString()));
        refill(country_, allCountries(), one(f.country, f.country ? countryName(*f.country) : QString()));
        refill(version_, allVersions(), one(f.version, f.version ? qs(*f.version) : QString()));
    }
    select(language_, f.language ? qs(*f.language) : QString());
    select(country_, f.country ? qs(*f.country) : QString());
    select(version_, f.version ? qs(*f.version) : QString());
    const QDate today = QDate::currentDate();
    // A preset is known by having no last day and a first day that fits: on the 30th, "last 7
    // days" starts on the 24th. A range chosen by dates has a last day, even if that is today, so
    // it stays a custom one. The comparison is with the present day, so a start kept from an
    // earlier day shows as a range.
    int period = f.from || f.to ? kCustom : 0;
    for (int days : kPresets)
        if (!f.to && f.from == today.addDays(1 - days)) period = days;
    select(period_, period);
    const bool custom = period == kCustom;
    from_->setVisible(custom);
    to_->setVisible(custom);
    // Set even while hidden, as chosen() reads them the moment the date range is picked. Coming
    // from "any time" it starts with the last 30 days, coming from a preset with that preset's
    // days.
    from_->setDate(f.from.value_or(today.addDays(-29)));
    to_->setDate(f.to.value_or(today));
    select(sort_, static_cast<int>(f.sort));
    // The order is left out, as it cannot empty the list. So is the query, since the list has its
    // own text for a search without matches.
    const bool onlyUnanswered = f.answered == Answered::unanswered && !f.stars && !f.app && !f.store &&
                                !f.language && !f.country && !f.version && !f.from && !f.to;
    list_->setEmptyText(onlyUnanswered
                            ? tr2("Cevaplanmamış yorum yok: her yoruma cevap verilmiş.",
                                  "No unanswered reviews: every review has an answer.")
                            : tr2("Bu filtrelere uyan yorum yok.", "No reviews match these filters."));
    filling_ = false;
}

ReviewFilter ReviewInbox::chosen() const {
    // Starts from the list's filter, so that the stars and the query, which are not read from the
    // controls here, survive.
    ReviewFilter f = list_->filter();
    const int a = answered_->current();
    f.answered = a == 0 ? Answered::unanswered : a == 1 ? Answered::answered : Answered::all;
    f.app = chosenText(app_);
    const int store = store_->currentData().toInt();
    f.store =
        store == 0 ? std::nullopt : std::optional(store == 2 ? StorePlatform::ios : StorePlatform::android);
    f.language = chosenText(language_);
    f.country = chosenText(country_);
    f.version = chosenText(version_);
    const int period = period_->currentData().toInt();
    const QDate today = QDate::currentDate();
    // Cleared first, so that "any time" keeps neither day and a preset keeps no last day from an
    // earlier range.
    f.from.reset();
    f.to.reset();
    if (period == kCustom) {
        // Days given the wrong way round are swapped; showChoices() then shows them in order.
        f.from = std::min(from_->date(), to_->date());
        f.to = std::max(from_->date(), to_->date());
    } else if (period > 0) {
        // Today counts as one of the days, so the last 30 begin 29 days back.
        f.from = today.addDays(1 - period);
    }
    f.sort = static_cast<ReviewSort>(sort_->currentData().toInt());
    return f;
}

void ReviewInbox::choose(ReviewFilter filter) {
    // The list sends no signal when the filter stays the same, so the controls are brought back in
    // line here in any case.
    list_->setFilter(std::move(filter));
    showChoices();
}
