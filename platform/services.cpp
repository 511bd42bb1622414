/*
 * Supplies the real beep, shell open and screen cursor services and keeps each one in its own
 * slot. A service can be replaced through its Set function and is read through its accessor.
 * MessageBeep and ShellOpen only forward to whichever service is installed.
 */
#include "platform/services.h"

#include "platform/screen.h"
#include "platform/serviceslot.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

namespace {
class RealBeep : public IBeepService {
public:
    void Beep(unsigned) override {
        // Beeps only when a QApplication exists; under a core-only application the call does
        // nothing. The Type argument is ignored.
        if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
    }
};

class RealShell : public IShellService {
public:
    bool OpenUrl(const QString& Url) override {
        return QDesktopServices::openUrl(QUrl::fromUserInput(Url));
    }
};

class RealCursor : public ICursorService {
public:
    void SetScreenCursor(int Cursor) override {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
        // crDefault pops every pushed override cursor, not just the top one, so each widget's own
        // cursor shows again. Any other cursor replaces the top override instead of stacking a new
        // one, so one crDefault always undoes it.
        if (Cursor == crDefault) {
            while (QGuiApplication::overrideCursor())
                QGuiApplication::restoreOverrideCursor();
        } else if (QGuiApplication::overrideCursor()) {
            QGuiApplication::changeOverrideCursor(QCursor(CursorShapeOf(Cursor)));
        } else {
            QGuiApplication::setOverrideCursor(QCursor(CursorShapeOf(Cursor)));
        }
    }
};

} // namespace

std::unique_ptr<IBeepService> SetBeepService(std::unique_ptr<IBeepService> s) {
    return TServiceSlot<IBeepService, RealBeep>::Set(std::move(s));
}
std::unique_ptr<IShellService> SetShellService(std::unique_ptr<IShellService> s) {
    return TServiceSlot<IShellService, RealShell>::Set(std::move(s));
}
std::unique_ptr<ICursorService> SetCursorService(std::unique_ptr<ICursorService> s) {
    return TServiceSlot<ICursorService, RealCursor>::Set(std::move(s));
}
IBeepService& BeepService() {
    return TServiceSlot<IBeepService, RealBeep>::Get();
}
IShellService& ShellService() {
    return TServiceSlot<IShellService, RealShell>::Get();
}
ICursorService& CursorService() {
    return TServiceSlot<ICursorService, RealCursor>::Get();
}

void MessageBeep(unsigned Type) {
    BeepService().Beep(Type);
}
bool ShellOpen(const QString& Url) {
    return ShellService().OpenUrl(Url);
}
