#pragma once

#include <QCoreApplication>
#include <QObject>
#include <stdexcept>
#include <string>
#include <vector>

// Widgets looked up by their object names. A widget that gives way to another is only deleted later, when
// the event loop comes round; the lookups let those deletions happen first, so they find what is current.

// The children of that name, in the order they were made.
template <class T> std::vector<T*> allNamed(const QObject& parent, const char* name) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QList<T*> found = parent.findChildren<T*>(QString::fromLatin1(name));
    return {found.begin(), found.end()};
}

// The one child of that name, or null.
template <class T> T* findNamed(const QObject& parent, const char* name) {
    const std::vector<T*> found = allNamed<T>(parent, name);
    if (found.size() > 1) throw std::logic_error(std::string("more than one child named ") + name);
    return found.empty() ? nullptr : found.front();
}

// The one child of that name; a test that asks for one that is not there fails.
template <class T> T* named(const QObject& parent, const char* name) {
    T* found = findNamed<T>(parent, name);
    if (!found)
        throw std::logic_error(std::string("no ") + T::staticMetaObject.className() + " named " + name);
    return found;
}
