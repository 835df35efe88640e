#include "platform/qt/qt_dialogs.h"

#include "core/version.h"
#include "platform/qt/qt_controls.h"

#include <QMessageBox>

namespace robotenv {

namespace {

QMessageBox::Icon ToQt(BoxIcon icon) {
    switch (icon) {
    case BoxIcon::Warning:
        return QMessageBox::Warning;
    case BoxIcon::Stop:
        return QMessageBox::Critical;
    case BoxIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

void QtDialogs::inform(std::string_view text, BoxIcon icon) {
    const QString shown = ToDisplay(text);
    // A failure that repeats (every send of a script after the bot left, say)
    // would stack up boxes the operator must close one by one.
    if (openTexts_.contains(shown))
        return;
    auto* box = new QMessageBox(ToQt(icon), kAppName, shown, QMessageBox::Ok, owner_);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    openTexts_.insert(shown);
    connect(box, &QObject::destroyed, this, [this, shown] {
        openTexts_.remove(shown);
        if (openTexts_.isEmpty())
            emit allBoxesClosed();
    });
    box->show();
}

bool QtDialogs::askYesNo(std::string_view text, BoxIcon icon) {
    QMessageBox box(ToQt(icon), kAppName, ToDisplay(text), QMessageBox::Yes | QMessageBox::No,
                    owner_);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

} // namespace robotenv
