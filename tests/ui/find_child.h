#pragma once
// Controls are found by their object names, as a user finds them by their captions.

#include <QObject>
#include <QString>
#include <stdexcept>
#include <string>

namespace testing_support {

// The child of `parent` named `name` and of type W. Throws when there is none, so a
// test (or a benchmark) stops at the lookup that failed and names it, instead of
// going on with a null pointer.
template <class W = QWidget>
W* child(const QObject& parent, const QString& name) {
    W* found = parent.findChild<W*>(name);
    if (found == nullptr)
        throw std::runtime_error("no " + std::string(W::staticMetaObject.className()) + " named " +
                                 name.toStdString() + " in " + parent.objectName().toStdString());
    return found;
}

}  // namespace testing_support
