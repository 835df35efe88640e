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
    auto* box = new QMessageBox(ToQt(icon), kAppName, ToDisplay(text), QMessageBox::Ok, owner_);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    ++open_;
    connect(box, &QObject::destroyed, this, [this] {
        if (--open_ == 0)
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
