#include "store/SavedWindow.h"

#include "core/JsonRead.h"
#include "core/JsonWriter.h"

using namespace JsonRead;

std::string SavedWindow::toJson() const {
    std::string out;
    JsonWriter w(out);
    w.beginObject();
    if (geometry) {
        w.key("geometry");
        w.beginObject();
        w.key("x");
        w.integer(geometry->x());
        w.key("y");
        w.integer(geometry->y());
        w.key("width");
        w.integer(geometry->width());
        w.key("height");
        w.integer(geometry->height());
        w.endObject();
    }
    w.key("maximized");
    w.boolean(maximized);
    w.key("view");
    w.string(cardsView ? "cards" : "table");
    w.key("period");
    w.integer(periodDays);
    w.key("collapsed");
    w.beginArray();
    for (AppStatus s : collapsed)
        w.string(appStatusName(s));
    w.endArray();
    w.endObject();
    return out;
}

namespace {
// The member, or none when it is missing or null.
std::optional<Element> member(Object o, std::string_view key) {
    Element e;
    if (o[key].get(e) || e.is_null()) return std::nullopt;
    return e;
}

int bounded(Element e, std::int64_t low, std::int64_t high) {
    const std::int64_t v = integer(e);
    if (v < low || v > high) invalid();
    return static_cast<int>(v);
}

int bounded(Object o, std::string_view key, std::int64_t low, std::int64_t high) {
    const auto e = member(o, key);
    if (!e) invalid();
    return bounded(*e, low, high);
}

bool flag(Element e) {
    bool b;
    if (e.get_bool().get(b)) invalid();
    return b;
}
} // namespace

std::optional<SavedWindow> SavedWindow::parse(std::string_view text) {
    simdjson::dom::parser parser;
    Object o;
    if (parser.parse(text.data(), text.size()).get_object().get(o)) return std::nullopt;
    SavedWindow w;
    try {
        if (const auto g = member(o, "geometry")) {
            const Object r = object(*g);
            w.geometry = QRect(bounded(r, "x", -kMaxCoordinate, kMaxCoordinate),
                               bounded(r, "y", -kMaxCoordinate, kMaxCoordinate),
                               bounded(r, "width", 1, kMaxSize), bounded(r, "height", 1, kMaxSize));
        }
        if (const auto m = member(o, "maximized")) w.maximized = flag(*m);
        if (const auto v = member(o, "view")) {
            const std::string_view view = textView(*v);
            if (view != "cards" && view != "table") invalid();
            w.cardsView = view == "cards";
        }
        if (const auto p = member(o, "period")) {
            w.periodDays = bounded(*p, 0, 1000);
            if (w.periodDays != 7 && w.periodDays != 28 && w.periodDays != 90) invalid();
        }
        if (const auto c = member(o, "collapsed")) {
            simdjson::dom::array names;
            if (c->get_array().get(names)) invalid();
            w.collapsed.clear();
            // A state a newer version knows is no damage: this one has no group for it.
            for (Element e : names)
                if (const auto status = appStatusFromName(textView(e))) w.collapsed.insert(*status);
        }
    } catch (const Invalid&) {
        return std::nullopt;
    }
    return w;
}
